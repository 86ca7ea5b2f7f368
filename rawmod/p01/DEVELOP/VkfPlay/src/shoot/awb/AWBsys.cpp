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
    if (flash)
        return at(t, kWeightPreset5);
    if (type >= 1 && type <= 5)
        return at(t, kWeightPreset1 + 8 * size_t(type - 1));
    const AwbTrapezoid dark = at(t, kWeightAutoDark), bright = at(t, kWeightAutoBright);
    AwbTrapezoid w{};
    for (int i = 0; i < 4; ++i) {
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
    const AwbTrapezoid tr = AwbTrapezoidOf(t, type, 0, level);
    *lower = flash ? at(t, kWeightPreset5).w[1] : tr.w[1];
    *upper = tr.w[2];
}

}  // namespace p01
