// The low-light evaluation: when too little of the picture fell into the zones, the blocks are
// moved onto the locus band, weighted by how far they had to move and by where they lie, and
// their gains are blended with the type's preset and the zone gains. One step per call.
#include <algorithm>
#include <cstdlib>

#include "awb/AWBadj.h"
#include "awb/AwbLibrary.h"

namespace {

// Spreads one evaluation over several calls, keeping its progress in the m_low members and the
// weights in the blocks. LowLightEvaluate first checks how much of the picture the zones hold and
// either finishes at once or runs LowLightStep once per call. Step 1 classifies the blocks, steps
// 2 and 3 weigh them, step 4 turns the weighted sums into gains and step 5 mixes in the preset.
// The caller must pass the same lists until the result is 1, since later steps read what earlier
// ones wrote there.
constexpr int kLastStep = 5;

}  // namespace

// Drops an evaluation in progress; the next LowLightEvaluate measures the share again and clears
// the old result and weight itself.
void AWBadj::ResetEvalState()
{
    m_lowRunning = false;
    m_lowStep = 1;
}

// Returns 1 once gains is written and 0 while steps remain. The first call also runs step 1, so a
// full evaluation takes five calls.
int AWBadj::LowLightEvaluate(int mode, const AwbGains& zoneGains, AwbLists& lists, uint32_t zoneWeight,
                             AwbGains* gains)
{
    if (!m_lowRunning) {
        const uint32_t pixels = GetPixelCount();
        // The share is in thousandths: a weight of 50 in 1000 pixels gives 50, stored in the
        // status as 5 percent. From 100 on, the zone gains are used as they are.
        m_lowShare = pixels == 0 ? 0 : uint16_t(uint64_t(zoneWeight) * 1000 / pixels);
        if (AwbStatus* s = EvalStatus())
            s->validShare = uint8_t(m_lowShare / 10);
        if (m_lowShare >= 100) {
            *gains = zoneGains;
            return 1;
        }
        m_lowRunning = true;
        m_lowStep = 1;
        m_lowResult = AwbGains{};
        m_lowWeight = 0;
    }
    LowLightStep(mode, lists, &m_lowResult);
    if (m_lowRunning)
        return 0;
    // The thousandths now serve as percent: a share of 50, a twentieth of the picture, gives the
    // zone gains half the say. The early return keeps this below 100.
    BlendGains(zoneGains, m_lowResult, m_lowShare, gains);
    return 1;
}

void AWBadj::LowLightStep(int mode, AwbLists& lists, AwbGains* result)
{
    const AwbAdjTable& t = AwbTableOf(m_eval);
    const AwbStatus& s = AwbStatusOf(m_eval);
    auto w = [&t](int word) { return t.w[size_t(word)]; };
    switch (m_lowStep) {
    case 1:
        m_library.play.ClassifyZones(mode, lists.blocks.data());
        break;
    case 2: {
        const bool plain = m_library.generation().switches.lowLightPlainDistances;
        const int16_t near = plain ? w(899) : ScaleY(w(899)), far = plain ? w(900) : ScaleY(w(900));
        for (AwbBlock& b : lists.blocks) {
            // The distance is the sum of both offsets, so 30 and 40 count as 70. It is capped
            // before the cast, which could otherwise turn a long way negative.
            const int moved = std::abs(b.point.x - b.bandPoint.x) + std::abs(b.point.y - b.bandPoint.y);
            b.distanceWeight = uint16_t(Interpolate(near, far, w(901), w(902), int16_t(std::min(moved, 32767)), 1024));
        }
        break;
    }
    case 3: {
        uint16_t q[8];
        for (int k = 0; k < 8; ++k) {
            const int p = 64 + 128 * k;
            // p is the middle of one of eight strips of 128. With a window scale of 512 the
            // weights are 128, 384, 640, 896 and then 1024; a scale of 0 gives 1024 throughout and
            // does not divide.
            q[k] = p < s.windowScale ? uint16_t(p * 1024 / s.windowScale) : 1024;
        }
        for (AwbBlock& b : lists.blocks) {
            const int row = b.number / 8, column = b.number % 8;
            const AwbGenerationSwitches& sw = m_library.generation().switches;
            if (sw.lowLightPlainDistances && !sw.lowLightPositionWeights)
                b.positionWeight = 1024;
            else if (s.orientation == 0)
                b.positionWeight = q[row];
            else if (s.orientation == 1)
                b.positionWeight = q[column];
            else if (s.orientation == 3)
                b.positionWeight = q[7 - column];
            else
                b.positionWeight = 0;
        }
        break;
    }
    case 4: {
        // 64-bit accumulation: a full block's level, count and weight overflow 32 bits.
        uint64_t sums[4] = {};
        uint64_t weight = 0;
        for (const AwbBlock& b : lists.blocks) {
            uint16_t levels[4];
            CoordsToLevels(b.bandPoint.x, b.bandPoint.y, b.level, levels);
            for (int c = 0; c < 4; ++c) {
                const int factor = w(892 + c);
                // Takes out the channel factor that SetupIntegration gave the driver, where 256 is
                // one: a factor of 512 turns 300 into 150. A factor of zero or less yields 0
                // instead of a division.
                const uint64_t level = factor > 0 ? uint64_t(levels[c]) * 256 / uint32_t(factor) : 0;
                sums[c] += (((level * b.count * b.distanceWeight) >> 10) * b.positionWeight) >> 10;
            }
            // The pixel count under the same weights: 100 pixels at distance weight 512 count 50,
            // and at position weight 512 only 25, unless the switch leaves the position out.
            const uint64_t counted = uint64_t(b.distanceWeight) * b.count / 1024;
            weight += m_library.generation().switches.lowLightPositionWeights ? counted
                                                                               : counted * b.positionWeight / 1024;
        }
        // All four sums are halved together, which keeps the ratios between the channels while
        // fitting them into 32 bits.
        while (std::any_of(sums, sums + 4, [](uint64_t v) { return v > 0xFFFFFFFFu; }))
            for (uint64_t& v : sums)
                v >>= 1;
        const AwbSums fitted{{uint32_t(sums[0]), uint32_t(sums[1]), uint32_t(sums[2]), uint32_t(sums[3])}};
        m_lowWeight = uint32_t(std::min<uint64_t>(weight, 0xFFFFFFFFu));
        AwbGains g;
        int16_t x = 0, y = 0;
        if (m_lowWeight != 0 && SumsToGains(fitted, m_lowWeight, &g) == 0 &&
            SumsToCoords(fitted.s[0], fitted.s[1], fitted.s[2], fitted.s[3], &x, &y) == 0) {
            const bool plain = m_library.generation().switches.lowLightPlainDistances;
            const int cap = plain ? int(uint16_t(w(857))) : ScaleY(w(857));
            // Limits how far the point may lie above the locus at its x; points below are left
            // alone.
            y = int16_t(std::min<int>(y, m_library.ctrl.LocusY(x) + cap));
            if (CalcGainsFromCoords(x, y, result) != 0)
                m_lowWeight = 0;
        } else {
            // A weight of zero tells step 5 that there is no usable result, and the preset then
            // takes the full share.
            m_lowWeight = 0;
        }
        break;
    }
    case kLastStep: {
        AwbGains preset;
        LookupPresetGains(s.type, 0, &preset);
        const uint32_t pixels = GetPixelCount();
        const uint64_t c = pixels == 0 ? 0 : uint64_t(m_lowWeight) * 1000 / pixels;
        // The less was counted, the more the preset weighs: c = 30 gives it 70 percent, c = 0 all
        // of it.
        if (c <= 99) {
            AwbGains blended;
            BlendGains(preset, *result, Interpolate(0, 100, 100, 0, int16_t(c), 1024), &blended);
            *result = blended;
        }
        // For type 0 the scene level adds a second helping of the preset, its share running from
        // the first value at word 856 to the second at word 855.
        if (s.type == 0) {
            AwbGains blended;
            const bool plain = m_library.generation().switches.lowLightPlainDistances;
            const int16_t from = plain ? 38 : w(469), to = plain ? 100 : w(470);
            BlendGains(preset, *result, Interpolate(w(856), w(855), from, to, s.sceneLevel, 1024), &blended);
            *result = blended;
        }
        // This is what lets LowLightEvaluate go on to the final blend in the same call.
        m_lowRunning = false;
        break;
    }
    default:
        m_lowRunning = false;
        return;
    }
    ++m_lowStep;
}
