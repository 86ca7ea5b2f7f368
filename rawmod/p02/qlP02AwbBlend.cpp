/*
 * Turns gain sets into points, mixes or limits them there and turns the result back into gains.
 * AwbBlendGains is the common step: the preset, centre, low-light, flash and mixed-light paths
 * differ mainly in how they find the two sets and the share of the first. That share comes from
 * the scene level, from light shares or from how many pixels counted, so thin measurements lean on
 * a preset or another estimate. Where a set has no point or a point no gains, a fallback set is
 * returned.
 */
#include "qlP02AwbBlend.h"

#include <algorithm>

#include "qlP02AwbLimits.h"
#include "qlP02AwbSettings.h"

namespace p02 {

namespace {

AwbGains Words(const AwbTable& t, int first)
{
    AwbGains g;
    for (int i = 0; i < 4; ++i)
        g.g[size_t(i)] = uint16_t(t.W(first + i));
    return g;
}

// The share per mille of the window's pixels that a weight stands for; an empty window counts
// as fully covered, so nothing is blended in.
uint32_t PerMille(const AwbTable& t, const AwbConditions& c, uint32_t weight)
{
    // The product is formed in 64 bits so that it cannot overflow, and the result is cut to 16
    // bits.
    const uint32_t pixels = AwbPixelCountA(t, c);
    return pixels == 0 ? 1000 : uint16_t(uint64_t(weight) * 1000 / pixels);
}

}  // namespace

bool AwbLookupPresetGains(const AwbTable& t, const AwbConditions& c, int flag, AwbGains* out)
{
    // With flag 0 the types 0, 6 and 7 get past this test and blend table words 33-36 with 37-40.
    if (flag != 0 || (c.type >= 1 && c.type <= 5) || c.type > 7)
        return AwbLevelPreset(t, c, out);
    *out = AwbBlendGains(t, Words(t, 33), Words(t, 37), AwbInterpolate(t.W(410), t.W(411), 100, 0, c.sceneLevel));
    return true;
}

// Mixes x directly and y as its distance from the locus. With share 25, x of 400 and 200 gives
// 250; distances of 8 and -4 give -1, so y is the locus at 250 less 1.
AwbGains AwbBlendGains(const AwbTable& t, const AwbGains& a, const AwbGains& b, int share)
{
    int16_t xa, ya, xb, yb;
    if (AwbGainsToCoords(a, &xa, &ya) != 0)
        return b;
    if (AwbGainsToCoords(b, &xb, &yb) != 0)
        return a;
    const int32_t p = uint8_t(share);
    const int16_t x = int16_t((p * xa + (100 - p) * xb) / 100);
    const int32_t da = ya - AwbLocusY(t, kSecondLocus, xa), db = yb - AwbLocusY(t, kSecondLocus, xb);
    const int16_t y = int16_t(AwbLocusY(t, kSecondLocus, x) + (p * da + (100 - p) * db) / 100);
    AwbGains out;
    // A point without gains (a denominator that vanishes) keeps the first set.
    return AwbGainsFromCoords(x, y, &out) == 0 ? out : a;
}

AwbGains AwbCentreGains(const AwbTable& t, const AwbConditions& c, const AwbBlockRecord& centre)
{
    const AwbGains preset = Words(t, 41);
    const uint32_t pixels = t.W(0) != 0 ? AwbPixelCountB(t, c) : AwbPixelCountA(t, c);
    // Four blocks out of 64. For 6400 pixels that is 400, so a count of 3 gives share 0 and the
    // preset alone, 4 gives 1 percent, and 8 gives 2 and the measured gains unmixed.
    const uint32_t fourBlocks = pixels * 4 / 64;
    // Without a window the centre counts as fully covered.
    const uint32_t share = fourBlocks == 0 ? 100 : uint8_t(uint64_t(centre.count) * 100 / fourBlocks);
    uint32_t sums[4];
    for (int i = 0; i < 4; ++i)
        sums[i] = centre.sums[i] - uint32_t(centre.meanBlack) * centre.count;
    AwbGains gains;
    if (AwbSumsToGains(sums, centre.count, &gains) != 0)
        return preset;
    return share <= 1 ? AwbBlendGains(t, gains, preset, int(share)) : gains;
}

AwbGains AwbLowLightGains(const AwbTable& t, const AwbConditions& c, AwbBlockRecord* blocks)
{
    // Must come before the loop, which reads the class and points of each block.
    AwbClassifyBlocks(t, c, blocks);
    int64_t sx = 0, sy = 0, n = 0;
    for (const AwbBlockRecord* r = blocks; r; r = r->next) {
        const bool inside = r->bandClass == 1;
        sx += int64_t(r->count) * (inside ? r->x : r->bandX);
        sy += int64_t(r->count) * (inside ? r->y : r->bandY);
        n += r->count;
    }
    AwbGains gains;
    if (n == 0)
        return gains;
    const int16_t x = int16_t(sx / n);
    const int16_t y = std::min(int16_t(sy / n), AwbLocusY(t, kIntegrationLocus, x));
    if (AwbGainsFromCoords(x, y, &gains) != 0)
        return AwbGains{};
    if (c.type != 0)
        return gains;
    AwbGains preset;
    // The result needs no check: type 0 with flag 0 always has a preset.
    AwbLookupPresetGains(t, c, 0, &preset);
    return AwbBlendGains(t, preset, gains, AwbInterpolate(t.W(750), t.W(749), 50, 100, c.sceneLevel));
}

AwbGains AwbLowLightEvaluate(const AwbTable& t, const AwbConditions& c, const AwbGains& zoneGains,
                             AwbBlockRecord* blocks, uint32_t weight)
{
    const uint32_t share = PerMille(t, c, weight);
    if (share >= 100)
        return zoneGains;
    // The per mille value is used as a percentage: 40 per mille keeps 40 percent of the zone
    // gains, and the blend meets the unmixed gains at 100.
    return AwbBlendGains(t, zoneGains, AwbLowLightGains(t, c, blocks), int(share));
}

AwbGains AwbFlashGains(const AwbTable& t, const AwbConditions& c, std::array<AwbZone, kAwbZones>& zones)
{
    const AwbGains preset = AwbFlashPresetGains(t, c.lightCode);
    AwbGains gains;
    const uint32_t weight = AwbWeightZones(t, c, zones, 1, &gains);
    if (weight == 0)
        return preset;
    const uint32_t share = PerMille(t, c, weight);
    return share < 100 ? AwbBlendGains(t, gains, preset, int(share)) : gains;
}

AwbGains AwbMixFlashAmbient(const AwbTable& t, const AwbConditions& c, const AwbGains& ambient,
                            const AwbGains& flash)
{
    const int32_t both = int32_t(c.ambientShare) + c.flashShare;
    // Shares of 30 and 90 give 25 percent ambient; two zero shares give the flash gains alone.
    const int32_t share = both == 0 ? 0 : int32_t(c.ambientShare) * 100 / both;
    return AwbBlendGains(t, ambient, flash, share);
}

AwbGains AwbClampGains(const AwbTable& t, const AwbConditions& c, const AwbGains& gains, int flag)
{
    int16_t x, y;
    if (AwbGainsToCoords(gains, &x, &y) != 0) {
        AwbGains preset;
        return AwbLookupPresetGains(t, c, 0, &preset) ? preset : gains;
    }
    const int16_t x0 = x, y0 = y;
    AwbClampToLimits(t, c, AwbLimits::Gains, flag, &x, &y);
    AwbGains moved;
    // An unmoved point returns the gains given, sparing them the rounding of a conversion there
    // and back.
    if ((x == x0 && y == y0) || AwbGainsFromCoords(x, y, &moved) != 0)
        return gains;
    return moved;
}

}  // namespace p02
