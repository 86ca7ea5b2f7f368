/*
 * Does the gain arithmetic the estimates build on. Four channel sums become gains by taking
 * reciprocals, so the ratios between channels decide the result. A blend turns two gain sets into
 * chromaticity points, mixes them relative to the white locus and moves the first set to the mixed
 * point. Normalising and moving put the table's default gains in place of a set with a zero gain.
 */
#include "AwbEstimate.h"

namespace p01 {

namespace {

enum : size_t {
    kAutoGainsDark = 50,
    kAutoGainsBright = 58,
    kPresetGains2 = 74,
    kAutoGainLevelLo = 340,
    kAutoGainLevelHi = 342
};

// Raw x and y of a set, each 0 when a gain of its pair is 0.
AwbXY pairXY(const AwbGainSet& g)
{
    const AwbXY xy = AwbGainsXY(g);
    return {g.g[0] && g.g[1] ? xy.x : 0, g.g[2] && g.g[3] ? xy.y : 0};
}

}  // namespace

int16_t AwbByLevel(int16_t level, int16_t lo, int16_t hi, int16_t v0, int16_t v1, int16_t unit)
{
    // Because both ends are tested first, the interpolation is reached only with lo < hi. Equal
    // limits act as a step from v0 to v1.
    if (level <= lo)
        return v0;
    if (level >= hi)
        return v1;
    return interp16(lo, hi, v0, v1, level, unit);
}

bool AwbSumsToGains(const int32_t sums[4], int32_t count, AwbGainSet* gains)
{
    if (count == 0)
        return false;
    int32_t m[4];
    for (int i = 0; i < 4; ++i) {
        m[i] = sums[i] / count;
        if (m[i] == 0)
            return false;
    }
    // Means of 400, 800, 800 and 400 give 600 << 10 = 614400, hence gains of 1536, 768, 768 and
    // 1536.
    const int32_t level = ((m[0] + m[1] + m[2] + m[3]) >> 2) << 10;
    for (int i = 0; i < 4; ++i)
        gains->g[i] = int16_t(level / m[i]);
    return true;
}

void AWBadj_NormalizeGains(AwbGainSet* gains, const AwbAdjustTable& table)
{
    if (AwbHasZeroGain(*gains)) {
        *gains = table.gainsAt(kAdjDefaultGains);
        return;
    }
    int16_t sum = 0;
    for (int16_t g : gains->g)
        sum = int16_t(sum + AwbChannelValue(g));
    const int32_t m = sum / 4;
    for (int16_t& g : gains->g)
        g = int16_t(g * m / 1024);
}

AwbGainSet AwbGainsAtPoint(int32_t x, int32_t y, const AwbGainSet& base, const AwbAdjustTable& table)
{
    if (AwbHasZeroGain(base))
        return table.gainsAt(kAdjDefaultGains);
    int32_t c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = AwbChannelValue(base.g[i]);
    const int32_t m = (c[0] + c[1] + c[2] + c[3]) / 4;
    const int32_t h = m * int16_t(c[1] - c[0] - x) / 2048;
    const int32_t k = m * int16_t(c[3] - c[2] - y) / 2048;
    // Each pair moves by opposite amounts, so its sum is kept. With m = 1024, c[0] = 900, c[1] =
    // 1100 and x = 100, h is 50 and the pair becomes 950 and 1050, now x apart.
    const int32_t moved[4] = {c[0] + h, c[1] - h, c[2] + k, c[3] - k};
    AwbGainSet out{};
    if (!AwbSumsToGains(moved, 1, &out))
        return AwbGainSet{};
    return out;
}

AwbGainSet AWBadj_BlendGains(const AwbGainSet& a, const AwbGainSet& b, int32_t p, const AwbAdjustTable& table)
{
    // Both ends return the set untouched, so a set with zero gains does no harm when its share is
    // 0.
    if (p == 0)
        return b;
    if (p == 100)
        return a;
    const AwbXY pa = pairXY(a), pb = pairXY(b);
    const int32_t x = (p * pa.x + (100 - p) * pb.x) / 100;
    // The distances from the locus are mixed, not y itself, so two points on the locus blend to a
    // point on the locus even where it curves.
    const int32_t y = locusY(table, x) +
                      (p * (pa.y - locusY(table, pa.x)) + (100 - p) * (pb.y - locusY(table, pb.x))) / 100;
    return AwbGainsAtPoint(x, y, a, table);
}

AwbGainSet AwbBlendIfLow(const AwbGainSet& a, const AwbGainSet& b, int32_t q, const AwbAdjustTable& table)
{
    return q < 10 ? AWBadj_BlendGains(a, b, 10 * q, table) : a;
}

AwbGainSet AwbBaseGains(const AwbAdjustTable& t, uint8_t type, int16_t level)
{
    if (type == 0) {
        AwbGainSet g{};
        for (int i = 0; i < 4; ++i)
            g.g[i] = AwbByLevel(level, t.at(kAutoGainLevelLo), t.at(kAutoGainLevelHi),
                                t.at(kAutoGainsDark + 2 * size_t(i)), t.at(kAutoGainsBright + 2 * size_t(i)), 32);
        return g;
    }
    if (type >= 2 && type <= 5)
        return t.gainsAt(kPresetGains2 + 8 * size_t(type - 2));
    return t.gainsAt(kAdjDefaultGains);
}

AwbGainSet AwbFlashGains(const AwbAdjustTable& t, int16_t code)
{
    switch (code) {
    case 1: return t.gainsAt(98);
    case 135: return t.gainsAt(106);
    case 139: return t.gainsAt(122);
    case 134: return t.gainsAt(130);
    default: return t.gainsAt(114);
    }
}

}  // namespace p01
