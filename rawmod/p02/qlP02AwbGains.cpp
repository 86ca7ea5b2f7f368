/*
 * Converts white-balance data between channel averages, channel gains and points on the
 * chromaticity plane. AwbWeightZones takes zone averages through AwbZoneRange and AwbSumsToGains
 * to one gain set. AwbCorrectGainLevel compares gains with a preset scaled to a mean of 1280, so
 * its input should have passed AwbScaleGainsToMean first. No state is kept between calls, but zone
 * weights stay in the caller's zones. The arithmetic is integer throughout, so the order of
 * multiplying and dividing is part of the result.
 */
#include "qlP02AwbGains.h"

#include <algorithm>

#include "awb/AwbGeneration.h"

namespace p02 {

namespace {

// The weight of a zone of the automatic type by its chromaticity x: three linear segments
// through five reference-scale points, steeper or flatter with the scene level.
uint16_t AutomaticZoneWeight(const AwbTable& t, int16_t level, int16_t u)
{
    // The segments run from h to l, m to o and o to p. Between l and m the weight holds at d, and
    // at m it passes to e, so it can step there; outside h and p it holds at c and g.
    const int16_t h = AwbRefScaleX(t, t.W(426)), l = AwbRefScaleX(t, t.W(427)), m = AwbRefScaleX(t, t.W(428));
    const int16_t o = AwbRefScaleX(t, t.W(429)), p = AwbRefScaleX(t, t.W(430));
    // Only the weights c, f and g follow the scene level; d and e are fixed table words.
    const int16_t c = AwbInterpWords(t, 420, 421, 412, 413, level);
    const int16_t d = t.W(414), e = t.W(415);
    const int16_t f = AwbInterpWords(t, 422, 423, 416, 417, level);
    const int16_t g = AwbInterpWords(t, 424, 425, 418, 419, level);
    if (u < m)
        return uint16_t(AwbInterpolate(h, l, c, d, u));
    if (u < o)
        return uint16_t(AwbInterpolate(m, o, e, f, u));
    return uint16_t(AwbInterpolate(o, p, f, g, u));
}

// The light codes with a flash preset of their own, by the first of its four words.
constexpr AwbFlashPreset kFlashPresets[] = {{1, 61}, {135, 65}, {133, 69}, {134, 77}, {137, 81}, {138, 85}};
constexpr int kOtherFlashPreset = 73;

}  // namespace

int16_t AwbInterpolate(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x)
{
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    // x0 < x < x1 here, so the points differ in x.
    const int64_t m = (int64_t(y0) - y1) * 1024 / (int64_t(x0) - x1);
    // The two products are truncated separately, so a result can differ from the exact line.
    // Through (0, 0) and (3, 10), x = 1 has slope 3413 and gives 10 - 9 + 3 = 4, where the line
    // has 3.33.
    const int64_t v = y1 - int64_t(x1) * m / 1024 + int64_t(x) * m / 1024;
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

int16_t AwbInterpWords(const AwbTable& t, int x0, int x1, int y0, int y1, int16_t x)
{
    return AwbInterpolate(t.W(x0), t.W(x1), t.W(y0), t.W(y1), x);
}

int AwbSegmentOf(const int16_t points[6], int16_t v)
{
    // The outer points are not tested: a value below the first point gets segment 0 and one beyond
    // the last gets segment 4, so i + 1 stays a valid index for the callers.
    for (int i = 0; i < 4; ++i)
        if (v < points[i + 1])
            return i;
    return 4;
}

int16_t AwbCurve(const int16_t x[6], const int16_t y[6], int16_t v)
{
    const int i = AwbSegmentOf(x, v);
    return AwbInterpolate(x[i], x[i + 1], y[i], y[i + 1], v);
}

int AwbGainsFromCoords(int16_t x, int16_t y, AwbGains* out)
{
    // The denominators are scaled so that the point (0, 0) gives 1280 in each channel: 5242880 /
    // 4096 and 10485760 / 8192.
    const int32_t dg = 4096 - 5 * int32_t(y);
    const int32_t d1 = 8192 + 5 * int32_t(x) + 10 * int32_t(y);
    const int32_t d2 = 8192 + 10 * int32_t(y) - 5 * int32_t(x);
    // The test is on 16 bits, so a denominator that is a multiple of 65536 fails as well.
    if (uint16_t(5 * int32_t(y)) == 4096 || uint16_t(5 * int32_t(x) + 10 * int32_t(y)) == uint16_t(-8192) ||
        uint16_t(10 * int32_t(y) - 5 * int32_t(x)) == uint16_t(-8192))
        return 1;
    out->g[0] = out->g[3] = uint16_t(5242880 / dg);
    out->g[1] = uint16_t(10485760 / d1);
    out->g[2] = uint16_t(10485760 / d2);
    return 0;
}

int AwbAveragesToCoords(const int16_t c[4], int16_t* x, int16_t* y)
{
    // p and q are half the means of channels 1 and 2 and of channels 0 and 3. Their difference
    // gives y; channels 1 and 3 against 0 and 2 give x. Equal averages land on (0, 0).
    const int32_t p = (int32_t(c[1]) + c[2] + 2) / 4;
    const int32_t q = (int32_t(c[0]) + c[3] + 2) / 4;
    const int32_t d = ((int32_t(c[0]) + c[1] + c[2] + c[3] + p + q) * 10 + 2) / 4;
    if (d == 0)
        return 1;
    *x = int16_t((int32_t(c[1]) + c[3] - c[0] - c[2]) * 10240 / d);
    *y = int16_t((p - q) * 10240 / d);
    return 0;
}

int AwbGainsToCoords(const AwbGains& gains, int16_t* x, int16_t* y)
{
    int16_t v[4];
    for (int i = 0; i < 4; ++i) {
        if (gains.g[size_t(i)] == 0)
            return 1;
        // An average is inverse to its gain: a gain of 1280 stands for 819, so four such gains
        // give (0, 0), the point AwbGainsFromCoords turns back into 1280.
        v[i] = int16_t(1048576 / gains.g[size_t(i)]);
    }
    return AwbAveragesToCoords(v, x, y);
}

int AwbSumsToGains(const uint32_t sums[4], uint32_t count, AwbGains* out)
{
    *out = AwbGains{};
    if (count == 0)
        return 1;
    // Small sums keep two more decimal digits of their averages.
    const bool fine = std::all_of(sums, sums + 4, [](uint32_t s) { return s <= 4194303; });
    uint32_t a[4];
    for (int i = 0; i < 4; ++i)
        a[i] = fine ? (100 * sums[i] + count / 2) / count : (sums[i] + 2) / count;
    const uint32_t m = (a[0] + a[1] + a[2] + a[3] + 2) >> 2;
    // This must come before the divisions by a[i]; the gains already zeroed above are what the
    // caller then finds.
    if (std::find(a, a + 4, 0u) != a + 4)
        return 1;
    // Each gain lifts its channel to the common mean, with 1024 as one. Fine averages of 10000,
    // 20000, 20000 and 10000 have the mean 15000 and give 1536, 768, 768 and 1536.
    for (int i = 0; i < 4; ++i)
        out->g[size_t(i)] = uint16_t(fine ? (m * 1024 + a[i] / 2) / a[i] : m * 1024 / a[i]);
    return 0;
}

int16_t AwbRefScaleX(const AwbTable& t, int16_t v)
{
    // Position 0 is word 23, 1024 is word 21 and -1024 is word 25, with a straight line on each
    // side: 512 lies halfway from word 23 to word 21.
    const int32_t mid = t.W(23);
    if (v > 0)
        return int16_t(mid + int32_t(v) * (t.W(21) - mid) / 1024);
    return int16_t(mid - int32_t(v) * (t.W(25) - mid) / 1024);
}

bool AwbZoneRange(const AwbTable& t, const AwbConditions& c, int flag, int* first, int* last)
{
    int lo = 0, hi = 0;
    // Flag 1 takes its range from the light code and ignores the type, so it also works for types
    // above 5, which otherwise have none.
    if (flag == 1) {
        const int at = c.lightCode == 1 ? 745 : 747;
        lo = t.W(at) & 0xFF;
        hi = t.W(at + 1) & 0xFF;
    } else if (c.type <= 5) {
        lo = t.W(733 + 2 * c.type) & 0xFF;
        hi = t.W(734 + 2 * c.type) & 0xFF;
    } else {
        return false;
    }
    // The table's bytes reach 255, the zones only 7: a range is cut to the zones that exist.
    hi = std::min(hi, kAwbZones - 1);
    if (lo > hi)
        return false;
    *first = lo;
    *last = hi;
    return true;
}

uint32_t AwbWeightZones(const AwbTable& t, const AwbConditions& c, std::array<AwbZone, kAwbZones>& zones, int flag,
                        AwbGains* out)
{
    // Other flags use the weights the zones already hold, from an earlier call with flag 0 or the
    // default of 1024.
    if (flag == 0) {
        for (AwbZone& z : zones) {
            int16_t x = 0, y = 0;
            if (c.type != 0)
                z.weight = 1024;
            else
                z.weight = AwbAveragesToCoords(z.averages, &x, &y) == 0 ? AutomaticZoneWeight(t, c.sceneLevel, x)
                                                                         : AutomaticZoneWeight(t, c.sceneLevel, 0);
        }
    }
    int first = 0, last = 0;
    if (!AwbZoneRange(t, c, flag, &first, &last))
        return 0;
    uint32_t sums[4] = {};
    uint32_t total = 0;
    for (int z = first; z <= last; ++z) {
        const AwbZone& zone = zones[size_t(z)];
        // A zone counts by its cells times its weight in whole units: 10 cells at weight 512 count
        // as 5, a single one as 0.
        const uint32_t w = uint32_t(zone.weight) * zone.count / 1024;
        for (int i = 0; i < 4; ++i)
            sums[i] += w * uint32_t(zone.averages[i]);
        total += w;
    }
    if (AwbSumsToGains(sums, total, out) != 0)
        return 0;
    return total;
}

bool AwbLevelPreset(const AwbTable& t, const AwbConditions& c, AwbGains* out)
{
    if (c.type > 7)
        return false;
    // The presets of types 1 to 5 follow each other in steps of four words, from 41 to 57.
    const int at = (c.type >= 1 && c.type <= 5) ? 41 + 4 * (c.type - 1) : 41;
    for (int i = 0; i < 4; ++i)
        out->g[size_t(i)] = uint16_t(t.W(at + i));
    return true;
}

AwbGains AwbFlashPresetGains(const AwbTable& t, int16_t lightCode)
{
    int at = kOtherFlashPreset;
    for (const AwbFlashPreset& p : kFlashPresets)
        if (p.lightCode == lightCode)
            at = p.word;
    AwbGains g;
    for (int i = 0; i < 4; ++i)
        g.g[size_t(i)] = uint16_t(t.W(at + i));
    return g;
}

AwbGains AwbScaleGainsToMean(const AwbGains& g)
{
    const uint32_t m = (uint32_t(g.g[0]) + g.g[1] + g.g[2] + g.g[3]) >> 2;
    if (m == 0)
        return g;
    // The factor is 1280 / m in 1/1024: a mean of 1024 gives 1280, which takes a gain of 2048 to
    // 2560.
    const uint16_t d = uint16_t(1310720 / m);
    AwbGains out;
    for (size_t i = 0; i < 4; ++i)
        out.g[i] = uint16_t(uint32_t(g.g[i]) * d >> 10);
    return out;
}

AwbGains AwbCorrectGainLevel(const AwbTable& t, const AwbConditions& c, const AwbGains& g)
{
    AwbGains preset;
    if (!AwbLevelPreset(t, c, &preset))
        return g;
    const AwbGains p = AwbScaleGainsToMean(preset);
    // A preset with a zero gain gives no level: the gains stay as they are.
    if (std::find(p.g.begin(), p.g.end(), uint16_t(0)) != p.g.end())
        return g;
    // The weights add up to 10240, so after the division by 10 gains equal to the preset measure
    // 1024. Channel 2 counts a third as much as each of the others.
    static constexpr int32_t kWeight[4] = {3072, 3072, 1024, 3072};
    int32_t sum = 0;
    for (size_t i = 0; i < 4; ++i)
        sum += kWeight[i] * int32_t(g.g[i]) / int32_t(p.g[i]);
    uint16_t b = uint16_t(sum / 10);
    if (b > 1023)
        b = 1024;
    else if (b <= 870)
        b = 870;
    AwbGains out;
    // As b stays within 870 and 1024, gains are raised or kept, never lowered: at b = 870 a gain
    // of 1280 becomes 1506.
    for (size_t i = 0; i < 4; ++i)
        out.g[i] = uint16_t(uint32_t(g.g[i]) * 1024 / b);
    return out;
}

}  // namespace p02
