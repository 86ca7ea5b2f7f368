/*
 * Keeps gain sets near the white locus in two ways. One rebuilds a set from a band tabulated over
 * normalised x, letting two of the gains deviate within margins. The other limits a set's x and
 * its distance from the locus, then moves the set to the limited point. Both take x limits from
 * the caller or from AWBsys_XLimits, and the margins or distances depend on light-source type and
 * scene level.
 */
#include <algorithm>

#include "AWBsys.h"
#include "AwbEstimate.h"

namespace p01 {

namespace {

enum : size_t {
    kBandG1Hi = 4,
    kBandG3Hi = 8,
    kBandG1Lo = 12,
    kBandG3Lo = 16,
    kBandX = 398,
    kBandA = 408,
    kBandB = 418,
    kBandC = 428,
    kMarginsDark = 506,
    kMarginsBright = 514,
    kWeightLevelLo23 = 526,
    kWeightLevelHi23 = 528,
    kLimitOuterLevelHi = 530,
    kLimitOuterLevelLo = 532,
    kLimitInnerLevelHi = 534,
    kLimitInnerLevelLo = 536,
    kLimitOuterAtLo = 538,
    kLimitOuterAtHi = 540,
    kLimitInnerAtLo = 542,
    kLimitInnerAtHi = 544,
    kLimitUpper = 546,
    kLimitX = 548,
    kLimitLowerPreset4 = 872
};

constexpr int32_t kOne = 1 << 20;

int32_t word(const AwbAdjustTable& t, size_t base, int i)
{
    return t.at(base + 2 * size_t(i));
}

}  // namespace

AwbGainSet AWBadj_ClampToBand(const AwbAdjustTable& t, const AwbCondition& c, int32_t lo, int32_t hi,
                              const AwbGainSet& g)
{
    // std::clamp needs ordered bounds, so min and max guard against limits that arrive in reverse
    // order.
    int32_t n = std::clamp(gainsNormX(t, g), std::min(lo, hi), std::max(lo, hi));
    n = std::clamp(n, std::min(word(t, kBandX, 0), word(t, kBandX, 4)), std::max(word(t, kBandX, 0), word(t, kBandX, 4)));
    // The last segment is the default because n equal to the final x entry fails every half-open
    // test.
    int k = 3;
    for (int s = 0; s < 4; ++s)
        if (word(t, kBandX, s) <= n && n < word(t, kBandX, s + 1)) {
            k = s;
            break;
        }
    const auto line = [&](size_t curve) {
        return interp(word(t, kBandX, k), word(t, kBandX, k + 1), word(t, curve, k), word(t, curve, k + 1), n, 1024);
    };
    // The curve value is a fraction in 1/256 between the low and high gain: 128 between 1000 and
    // 1400 gives 1200.
    const int32_t g3 = t.at(kBandG3Lo) + line(kBandB) * (t.at(kBandG3Hi) - t.at(kBandG3Lo)) / 256;
    const int32_t g1 = t.at(kBandG1Lo) + line(kBandC) * (t.at(kBandG1Hi) - t.at(kBandG1Lo)) / 256;
    // The band's gains come from the file's table: a zero where a divisor stands is no band, and
    // the table's default gains take the set's place.
    if (g3 == 0 || g1 == 0)
        return t.gainsAt(kAdjDefaultGains);
    // A gain and its channel value multiply to 2^20. With g3 = 1024 and a y of 24 the other
    // channel is 1024 - 24 = 1000, so g2 is 1048.
    const int32_t d2 = kOne / g3 - denormY(t, line(kBandA));
    const int32_t d0 = kOne / g1 - denormX(t, n);
    if (d2 == 0 || d0 == 0)
        return t.gainsAt(kAdjDefaultGains);
    const int32_t g2 = kOne / d2, g0 = kOne / d0;

    int32_t m[4];
    for (int i = 0; i < 4; ++i) {
        const int16_t dark = t.at(kMarginsDark + 2 * size_t(i)), bright = t.at(kMarginsBright + 2 * size_t(i));
        m[i] = c.type == 0 ? AwbByLevel(c.sceneLevel, t.at(kWeightLevelLo23), t.at(kWeightLevelHi23), dark, bright, 1024)
               : c.type == 4 ? dark
                             : bright;
    }
    // The lower margin is added, so it must be negative to reach below the centre.
    const auto within = [](int32_t given, int32_t centre, int32_t upper, int32_t lower) {
        return int16_t(given < centre + lower ? centre + lower : std::min(given, centre + upper));
    };
    // Gains 0 and 1 come wholly from the band; only gains 2 and 3 keep their given values, within
    // the margins.
    return {{int16_t(g0), int16_t(g1), within(g.g[2], g2, m[2], m[3]), within(g.g[3], g3, m[0], m[1])}};
}

void AWBadj_LimitGains(const AwbAdjustTable& t, uint8_t type, int16_t level, uint8_t flash, AwbGainSet* gains)
{
    int32_t lo = 0, hi = 0;
    AWBsys_XLimits(t, level, type, flash, &lo, &hi);
    const int32_t outer = AwbByLevel(level, t.at(kLimitOuterLevelLo), t.at(kLimitOuterLevelHi), t.at(kLimitOuterAtLo),
                                     t.at(kLimitOuterAtHi), 1024);
    const int32_t inner = AwbByLevel(level, t.at(kLimitInnerLevelLo), t.at(kLimitInnerLevelHi), t.at(kLimitInnerAtLo),
                                     t.at(kLimitInnerAtHi), 1024);
    const AwbGainSet& g = *gains;
    const AwbXY xy = AwbGainsXY(g);
    const int32_t rx = g.g[0] && g.g[1] ? xy.x : 0;
    const int32_t ry = g.g[2] && g.g[3] ? xy.y : 0;
    const int32_t n = normX(t, rx);
    const int32_t d = normY(t, ry) - normY(t, locusY(t, rx));
    const int32_t nc = std::clamp(n, std::min(lo, hi), std::max(lo, hi));
    // The distance d is carried over to the locus at the limited x, so a set pulled in along x
    // keeps its offset from the curve.
    const int32_t e = normY(t, locusY(t, denormX(t, nc)));
    int32_t lower;
    if (type == 4) {
        lower = -t.at(kLimitLowerPreset4);
    } else {
        // The allowed distance below the locus is inner between x1 and x2 and widens to outer at
        // x0 and x3. Midway from x0 to x1, with outer 40 and inner 20, the bound is -30.
        const int32_t x0 = word(t, kLimitX, 0), x1 = word(t, kLimitX, 1), x2 = word(t, kLimitX, 2), x3 = word(t, kLimitX, 3);
        if (nc < x0 || nc > x3)
            lower = -outer;
        else if (nc < x1)
            lower = interp(x0, x1, -outer, -inner, nc, 1024);
        else if (nc <= x2)
            lower = -inner;
        else
            lower = interp(x2, x3, -inner, -outer, nc, 1024);
    }
    const int32_t upper = t.at(kLimitUpper);
    const int32_t dl = std::clamp(d, std::min(lower, upper), std::max(lower, upper));
    *gains = AwbGainsAtPoint(denormX(t, nc), denormY(t, e + dl), g, t);
}

}  // namespace p01
