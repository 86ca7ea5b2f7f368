// The levels behind the final gains: the weighted block level, the gain level of a set against
// the type's preset, the brightness gain, the final scaling and the handing over of a set.
#include <numeric>

#include "awb/AWBadj.h"
#include "awb/AwbLibrary.h"

namespace {

// Compares measured blocks and gain sets with what is expected of them, and turns the result into
// a limited correction. CalcBrightnessGain has the block weights filled in, averages the blocks
// through WeightedBlockLevel and sets that against a target from the exponential table;
// CalcGainLevel compares a set with the preset. ScaleGains applies a brightness-to-level ratio,
// and the two apply methods pass a finished set to the driver. Gains and factors count 1024 as
// one, and results also go into the status bound to m_level, if there is one.
constexpr int kBlocks = 64;

}  // namespace

uint16_t AWBadj::WeightedBlockLevel(int type, std::array<uint8_t, 64>& weights, const AwbBlock* blocks,
                                    int floor) const
{
    AwbGains g;
    GetPresetGains(type, 1, &g);
    // With no weight at all, each block gets one, which gives the plain mean instead of 0. This
    // changes the caller's array, so CalcBrightnessGain leaves the ones in the status.
    if (std::accumulate(weights.begin(), weights.end(), 0) == 0)
        weights.fill(1);
    uint64_t total = 0, weightSum = 0;
    int walked = 0;
    // The count of 64 ends the walk even if the links form a ring; a null list gives 0.
    for (const AwbBlock* b = blocks; b && walked < kBlocks; b = b->next, ++walked) {
        auto part = [&](int c) { return (uint32_t(b->averages[size_t(c)]) * g.g[size_t(c)]) >> 10; };
        // The channels weigh 3, 3, 1 and 3 tenths: parts of 100, 200, 50 and 100 give 1250 / 10 =
        // 125.
        uint32_t c = (3 * part(0) + 3 * part(1) + part(2) + 3 * part(3)) / 10;
        if (floor && c < 2)
            c = 2;
        const uint8_t weight = weights[size_t(b->number % kBlocks)];
        total += uint64_t(c) * weight;
        weightSum += weight;
    }
    return weightSum == 0 ? 0 : uint16_t(total / weightSum);
}

uint16_t AWBadj::CalcGainLevel(const AwbGains& gains, int noClamp) const
{
    AwbGains g = gains, preset;
    GetPresetGains(AwbStatusOf(m_level).type, 1, &preset);
    // Both sets are brought to the same mean first, so the comparison sees their colour balance
    // and not their overall size.
    ScaleGainsToMean(1280, &g);
    ScaleGainsToMean(1280, &preset);
    uint16_t level = 1024;
    // A preset with a zero channel has no level to compare with: the set counts as neutral.
    if (preset.g[0] && preset.g[1] && preset.g[2] && preset.g[3]) {
        // The same 3, 3, 1, 3 weights, times 1024. Equal sets give 10240, and (10240 + 5) / 10 is
        // 1024, the neutral level.
        const uint16_t sum = uint16_t(3072u * g.g[0] / preset.g[0] + 3072u * g.g[1] / preset.g[1] +
                                      1024u * g.g[2] / preset.g[2] + 3072u * g.g[3] / preset.g[3]);
        level = uint16_t((uint32_t(sum) + 5) / 10);
    }
    if (!noClamp) {
        if (level >= 1024)
            level = 1024;
        else if (level <= 870)
            level = 870;
    }
    if (m_level.status)
        m_level.status->gainLevel = int16_t(level);
    return level;
}

uint16_t AWBadj::CalcBrightnessGain(const AwbBlock* blocks) const
{
    AwbStatus scratch;
    AwbStatus& s = m_level.status ? *m_level.status : scratch;
    const bool flash = s.flashFired == 1;
    // Levels count 32 to a doubling and ExpLevel answers in hundredths. A flash shot uses level 0,
    // so b is 100 and t 133; a brightness level of 32 gives 50 and 66.
    const uint32_t b = ExpLevel(flash ? 0 : int16_t(-s.brightnessLevel));
    const uint32_t t = b * 133 / 100;
    const WbVkfPlay& play = m_library.play;
    if (flash && s.shotKind != 4)
        play.GetBlockWeightsAlt(s.blockWeights.data());
    else
        play.GetBlockWeights(s.blockWeights.data());
    const uint16_t c = WeightedBlockLevel(s.type, s.blockWeights, blocks, 0);
    // A target of 133 over a block level of 120 gives 1134, which a flash shot keeps but the
    // narrower limits without flash cut to 1126. A black picture counts as neutral and avoids the
    // division by zero.
    uint32_t gain = c == 0 ? 1024 : t * 1024 / c;
    if (flash) {
        if (gain > 1228)
            gain = 1229;
        else if (gain <= 853)
            gain = 853;
    } else {
        if (gain > 1125)
            gain = 1126;
        else if (gain <= 922)
            gain = 922;
    }
    s.brightnessGain = int16_t(gain);
    return uint16_t(gain);
}

// Returns 1 with the gains untouched when either input is zero. The ratio is held between 1024 and
// 1229, so it can raise the set but not lower it.
int AWBadj::ScaleGains(uint16_t level, uint16_t brightness, AwbGains* gains)
{
    if (level == 0 || brightness == 0)
        return 1;
    uint16_t e = uint16_t(uint32_t(brightness) * 1024 / level);
    if (e > 1228)
        e = 1229;
    else if (e <= 1024)
        e = 1024;
    ScaleGainsToMean(1024, gains);
    // The last factor is 5/4: a gain of 1024 with e at 1229 becomes 1229, then 1536.
    for (uint16_t& g : gains->g)
        g = uint16_t((((uint32_t(e) * g) >> 10) * 5) >> 2);
    return 0;
}

void AWBadj::SetGainsToDriver(const AwbGains& gains, int flag)
{
    int16_t x = 0, y = 0;
    if (GainsToCoords(gains, &x, &y) == 0)
        if (AwbStatus* s = EvalStatus()) {
            const bool positions = m_library.generation().switches.statusLocusPositions;
            s->gainX = positions ? XToLocusPos(x) : x;
            s->gainY = positions ? YToLocusPos(x, y) : y;
        }
    // Cleared before its address goes to the control unit, so that a completion reported during
    // the call is not lost.
    m_gainsDone = 0;
    m_library.ctrl.SetGains(nullptr, &m_gainsDone, 0, flag, gains.g[0], gains.g[1], gains.g[2], gains.g[3]);
}

int AWBadj::ApplyGains(const AwbGains& gains, int flag)
{
    RaiseEvent(6);
    SetGainsToDriver(gains, flag);
    return SetColorToDriver(gains);
}

int AWBadj::ApplyResultGains(const AwbGains& gains, const uint16_t*, int flag)
{
    RaiseEvent(7);
    SetGainsToDriver(gains, flag);
    return SetColorToDriver(gains);
}
