/*
 * Picks the blocks near the white locus, weighs them by the light source and averages them into a
 * gain set. AWBsys_ClassifyBlocks drives this: it takes the tolerances for the estimate's
 * condition, tests a block's raw x and y, then weighs it by its normalised x through the
 * trapezoid. The caller fills in the condition beforehand; results go into the nodes and the
 * estimate, and no state is kept between calls.
 */
#include "AWBsys.h"

namespace p01 {

namespace {

enum : size_t {
    kWeightAutoDark = 442,
    kWeightAutoBright = 450,
    kWeightPreset1 = 458,
    kWeightPreset5 = 490,
    kWeightLevelLo01 = 522,
    kWeightLevelHi01 = 524,
    kWeightLevelLo23 = 526,
    kWeightLevelHi23 = 528
};

// The scene-level points of the corners give no unit of their own: the engine's usual 1024.
constexpr int16_t kCornerUnit = 1024;

AwbTrapezoid at(const AwbAdjustTable& t, size_t offset)
{
    return {{t.at(offset), t.at(offset + 2), t.at(offset + 4), t.at(offset + 6)}};
}

}  // namespace

AwbTrapezoid AwbTrapezoidOf(const AwbAdjustTable& t, uint8_t type, uint8_t flash, int16_t level)
{
    // Flash is tested first and so overrides the type.
    if (flash)
        return at(t, kWeightPreset5);
    if (type >= 1 && type <= 5)
        return at(t, kWeightPreset1 + 8 * size_t(type - 1));
    const AwbTrapezoid dark = at(t, kWeightAutoDark), bright = at(t, kWeightAutoBright);
    AwbTrapezoid w{};
    for (int i = 0; i < 4; ++i) {
        // Corners 0 and 1 move over one pair of scene levels, corners 2 and 3 over another, so the
        // two edges shift independently.
        const bool low = i < 2;
        w.w[i] = AwbByLevel(level, t.at(low ? kWeightLevelLo01 : kWeightLevelLo23),
                            t.at(low ? kWeightLevelHi01 : kWeightLevelHi23), dark.w[i], bright.w[i], kCornerUnit);
    }
    return w;
}

int32_t AWBsys_Weight(const AwbAdjustTable& t, const AwbEstimate& e, int32_t n)
{
    const AwbTrapezoid tr = AwbTrapezoidOf(t, e.condition.type, e.condition.flash, e.condition.sceneLevel);
    const int32_t w0 = tr.w[0], w1 = tr.w[1], w2 = tr.w[2], w3 = tr.w[3];
    if (n < w0)
        return 0;
    // The divisors cannot be 0: this edge is reached with w0 <= n < w1, the falling one with w2 <=
    // n < w3. Corners 0, 50, 150, 200 give 50 at n = 25 and at n = 175.
    if (n < w1)
        return (n - w0) * 100 / (w1 - w0);
    if (n < w2)
        return 100;
    if (n < w3)
        return 100 - (n - w2) * 100 / (w3 - w2);
    return 0;
}

void AWBsys_XLimits(const AwbAdjustTable& t, int16_t level, uint8_t type, uint8_t flash, int32_t* lower,
                    int32_t* upper)
{
    // Flash is passed as 0 to get the type's own corners; it replaces just the lower limit.
    const AwbTrapezoid tr = AwbTrapezoidOf(t, type, 0, level);
    *lower = flash ? at(t, kWeightPreset5).w[1] : tr.w[1];
    *upper = tr.w[2];
}

}  // namespace p01

namespace p01 {

namespace {

enum : size_t {
    kXRanges = 194,  // ten records of five words
    kYTolLowPreset4 = 316,
    kYTolHigh = 318,
    kYTolLow = 322,
    kYTolLevel = 376
};

}  // namespace

int16_t AWBsys_LowerTolerance(const AwbAdjustTable& t, uint8_t type, int16_t level)
{
    if (type == 4)
        return t.at(kYTolLowPreset4);
    const int16_t tol[3] = {t.at(kYTolLow), t.at(kYTolLow + 2), t.at(kYTolLow + 4)};
    // Presets other than 4 ignore the scene level.
    if (type != 0)
        return tol[0];
    const int16_t p[3] = {t.at(kYTolLevel), t.at(kYTolLevel + 2), t.at(kYTolLevel + 4)};
    if (level < p[0])
        return tol[0];
    if (level < p[1])
        return interp16(p[0], p[1], tol[0], tol[1], level, 1024);
    if (level < p[2])
        return interp16(p[1], p[2], tol[1], tol[2], level, 1024);
    return tol[2];
}

namespace {

// Whether x lies in one of the accepted ranges, walked by their next flags (at most ten).
bool inXRange(const AwbAdjustTable& t, int32_t x)
{
    for (int k = 0; k < 10; ++k) {
        const size_t r = kXRanges + 10 * size_t(k);
        // The range is tested before its flag, so the record holding -1 still counts.
        if (x <= t.at(r + 6) && x >= t.at(r + 8))
            return true;
        if (t.at(r) == -1)
            break;
    }
    return false;
}

}  // namespace

int32_t AWBsys_ClassifyBlocks(const AwbAdjustTable& t, AwbBlockNode* first, AwbEstimate* e)
{
    const AwbCondition& c = e->condition;
    e->lowerTolerance = AWBsys_LowerTolerance(t, c.type, c.sceneLevel);
    e->upperTolerance = t.at(kYTolHigh);
    // Blocks hold tens of thousands of pixels: the weighted sums need more than 32 bits.
    int64_t sums[4] = {};
    int64_t weight = 0;
    bool accepted = false;
    for (AwbBlockNode* b = first; b; b = b->next) {
        if (b->invalid)
            continue;
        const int32_t locus = locusY(t, b->x);
        if (!inXRange(t, b->x) || b->y < locus - e->lowerTolerance || b->y > locus + e->upperTolerance) {
            b->cls = kBlockRejected;
            continue;
        }
        b->cls = kBlockAccepted;
        b->normX = int16_t(normX(t, b->x));
        b->weight = uint8_t(AWBsys_Weight(t, *e, b->normX));
        accepted = true;
        for (int i = 0; i < 4; ++i)
            sums[i] += int64_t(b->means[i]) * b->count * b->weight / 100;
        weight += int64_t(b->weight) * b->count / 100;
    }
    // Integer division can leave a small block without weight (weight 50, count 1 gives 0), so an
    // accepted block does not rule out a zero divisor. Both returns of 1 leave the gains as they
    // were.
    if (!accepted || weight == 0)
        return 1;
    uint64_t m[4];
    for (int i = 0; i < 4; ++i) {
        m[i] = uint64_t(sums[i]) / uint64_t(weight);
        if (m[i] == 0)
            return 1;
    }
    // The average of the four means over the channel's own, 1024 = 1.0: means 100, 300, 200, 200
    // give 2048, 682, 1024, 1024.
    for (int i = 0; i < 4; ++i)
        e->gains.g[i] = int16_t(((m[0] + m[1] + m[2] + m[3]) * 1024 / m[i]) >> 2);
    return 0;
}

}  // namespace p01
