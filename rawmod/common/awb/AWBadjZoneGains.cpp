// Gains from the measured zones, from the centre of the grid, and the preset gain sets of
// every light-source type and flash light code.
#include <algorithm>

#include "awb/AWBadj.h"
#include "awb/AwbLibrary.h"

namespace {

constexpr int kZones = 12;
// Type 1's own record, also the fallback where a measurement gives no usable gains.
constexpr int kType1Preset = 56;

// Preset records of the light-source types: first word by type (0: none of its own).
constexpr int kPresetWord[12] = {0, 56, 60, 64, 68, 72, 0, 0, 0, 76, 80, 84};

constexpr int kOtherFlashPreset = 100;

AwbGains Record(const AwbAdjTable& t, int word)
{
    AwbGains g;
    for (int c = 0; c < 4; ++c)
        g.g[size_t(c)] = uint16_t(t.w[size_t(word + c)]);
    return g;
}

// Sums of 64 bits halved together until they fit the library's 32-bit sums.
AwbSums Fit(const uint64_t in[4])
{
    uint64_t s[4] = {in[0], in[1], in[2], in[3]};
    // The four sums are halved in the same pass, so their ratios hold: a largest sum of
    // 0x180000000 becomes 0xC0000000 and the other three are halved with it.
    while (std::any_of(s, s + 4, [](uint64_t v) { return v > 0xFFFFFFFFu; }))
        for (uint64_t& v : s)
            v >>= 1;
    return AwbSums{{uint32_t(s[0]), uint32_t(s[1]), uint32_t(s[2]), uint32_t(s[3])}};
}

}  // namespace

// The weight follows three straight pieces over x, parted at words 506 and 507. The levels c, f
// and g move with the scene level, d and e are fixed words. The first two pieces share no end
// point, so the curve may jump at 506; at 507 both neighbours use f.
int16_t AWBadj::ZoneWeight(int16_t x) const
{
    const AwbAdjTable& t = AwbTableOf(m_eval);
    const int16_t s = AwbStatusOf(m_eval).sceneLevel;
    auto w = [&t](int word) { return t.w[size_t(word)]; };
    auto X = [&](int word) { return RefToSensorX(w(word)); };
    const int16_t c = Interpolate(w(498), w(499), w(490), w(491), s, 1024);
    const int16_t d = w(492), e = w(493);
    const int16_t f = Interpolate(w(500), w(501), w(494), w(495), s, 1024);
    const int16_t g = Interpolate(w(502), w(503), w(496), w(497), s, 1024);
    int16_t v;
    if (x < X(506))
        v = Extrapolate(X(504), X(505), c, d, x, 1024);
    else if (x < X(507))
        v = Extrapolate(X(506), X(507), e, f, x, 1024);
    else
        v = Extrapolate(X(507), X(508), f, g, x, 1024);
    // With the switch a curve value of -5 counts as 1024; without it the clamp makes it 0.
    if (m_library.generation().switches.zoneWeightFullOutsideCurve && (v < 0 || v > 1024))
        return 1024;
    return std::clamp<int16_t>(v, 0, 1024);
}

// Flag 0 rewrites the zone weights first; another flag sums with the weights already stored, so
// those must be set beforehand. The result is the total weight, or 0 when the range is empty or
// the sums yield no gains.
uint32_t AWBadj::WeightZones(AwbLists& lists, int flag, AwbGains* gains)
{
    const AwbStatus& s = AwbStatusOf(m_eval);
    if (flag == 0)
        for (AwbZone& zone : lists.zones)
            zone.weight = s.type != 0 ? 1024 : uint16_t(ZoneWeight(zone.point.x));
    // Types without a range of their own keep the empty range.
    uint8_t first = 1, last = 0;
    m_library.ctrl.GetZoneRange(s.type, flag, &first, &last);
    uint64_t sums[4] = {};
    uint64_t total = 0;
    for (int z = first; z <= last && z < kZones; ++z) {
        const AwbZone& zone = lists.zones[size_t(z)];
        // A weight of 1024 is full: 300 pixels at weight 512 count as 150. The sums and the total
        // use this same rounded number, so they stay in step.
        const uint64_t effective = (uint64_t(zone.weight) * zone.count) >> 10;
        for (int c = 0; c < 4; ++c)
            sums[c] += zone.averages[size_t(c)] * effective;
        total += effective;
    }
    const uint32_t weight = uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu));
    if (first > last) {
        gains->g = {0, 0, 0, 0};
        return 0;
    }
    return SumsToGains(Fit(sums), weight, gains) == 0 ? weight : 0;
}

void AWBadj::CentreGains(const AwbBlock& centre, AwbGains* gains) const
{
    const AwbAdjTable& t = AwbTableOf(m_eval);
    // The share is a percentage of one sixteenth of the pixels: of 16000 pixels that is 1000, so a
    // count of 15 gives share 1 and the preset still dominates.
    const uint32_t sixteenth = (GetPixelCount() * 4) >> 6;
    const uint32_t n = centre.count;
    // An empty integration area has no share to speak of.
    const uint8_t share = sixteenth == 0 ? 0 : uint8_t(uint64_t(n) * 100 / sixteenth);
    AwbSums sums;
    // The offset is taken out once per counted pixel: a sum of 5000 over 100 pixels with offset 16
    // becomes 3400.
    for (int c = 0; c < 4; ++c)
        sums.s[size_t(c)] = uint32_t(centre.sums[size_t(c)] - uint32_t(int32_t(centre.offset) * int64_t(n)));
    AwbGains measured;
    if (SumsToGains(sums, n, &measured) != 0) {
        *gains = Record(t, kType1Preset);
        return;
    }
    if (share < 2)
        BlendGains(measured, Record(t, kType1Preset), share, gains);
    else
        *gains = measured;
}

// A type outside 0 to 11 matches no branch and leaves the caller's gains to be scaled, so they
// must be filled beforehand.
void AWBadj::LookupPresetGains(int type, int flag, AwbGains* gains) const
{
    const AwbAdjTable& t = AwbTableOf(m_eval);
    if (type >= 0 && type <= 11 && kPresetWord[type] != 0) {
        *gains = Record(t, kPresetWord[type]);
    } else if (type == 0 || (type >= 6 && type <= 8)) {
        if (flag == 0) {
            // The share of the record at word 48 runs from 100 to 0 percent as the scene level
            // goes from word 488 to word 489.
            const int16_t p = Interpolate(t.w[488], t.w[489], 100, 0, AwbStatusOf(m_eval).sceneLevel, 1024);
            BlendGains(Record(t, 48), Record(t, 52), p, gains);
        } else {
            *gains = Record(t, kType1Preset);
        }
    }
    ScaleGainsToMean(1024, gains);
}

// The list is searched to its end, so a later entry for the same light code wins.
void AWBadj::GetFlashPreset(AwbGains* gains) const
{
    const int code = AwbStatusOf(m_eval).lightCode;
    int word = kOtherFlashPreset;
    for (const AwbFlashPreset& p : m_library.generation().flashPresets)
        if (p.lightCode == code)
            word = p.word;
    *gains = Record(AwbTableOf(m_eval), word);
}

void AWBadj::FlashGains(AwbLists& lists, AwbGains* gains)
{
    AwbGains zoneGains;
    const uint32_t w = WeightZones(lists, 1, &zoneGains);
    AwbGains f;
    GetFlashPreset(&f);
    const AwbAdjTable& t = AwbTableOf(m_eval);
    const AwbStatus& s = AwbStatusOf(m_eval);
    auto word = [&t](int i) { return t.w[size_t(i)]; };
    int16_t x = 0, y = 0;
    if (s.lightCode == 1 && !m_library.generation().switches.flashWithoutTemperatureShift &&
        GainsToCoords(f, &x, &y) == 0) {
        const WbCtrl& ctrl = m_library.ctrl;
        // The distance from the locus is kept and added back after the shift, so the preset moves
        // along the locus without changing its tint.
        const int dy = y - ctrl.LocusY(x);
        const int16_t level = int16_t(s.flashLevel - word(914));
        int16_t shift = word(913);
        if (level < word(904)) {
            shift = word(909);
        } else {
            // Words 904 to 908 are the level points and 909 to 913 their shifts. A level at or
            // above the last point finds no segment and keeps word 913.
            for (int k = 0; k < 4; ++k)
                if (level < word(905 + k)) {
                    shift = Interpolate(word(904 + k), word(905 + k), word(909 + k), word(910 + k), level, 1024);
                    break;
                }
        }
        const WbVkfPlay& play = m_library.play;
        const int16_t moved = play.TemperatureToCoord(int16_t(play.CoordToTemperature(x) + shift));
        CalcGainsFromCoords(moved, int16_t(ctrl.LocusY(moved) + dy), &f);
    }
    if (w == 0) {
        *gains = f;
        return;
    }
    const uint32_t pixels = GetPixelCount();
    // This is in thousandths but used as a percentage, so the zones take over fully at a tenth of
    // the pixels: a weight of 5000 in 100000 pixels gives 50, an even blend.
    const uint64_t v = pixels == 0 ? 1000 : uint64_t(w) * 1000 / pixels;
    if (v <= 99)
        BlendGains(zoneGains, f, int(v), gains);
    else
        *gains = zoneGains;
}
