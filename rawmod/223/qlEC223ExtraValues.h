// Where the module's own detectors, noise reductions and wide chroma filters find their develop
// values: the elements of the computed develop parameters (the sensitivity column, the colour
// block, the constant tone tables), the user's parameter block, the shooting data and the two
// sigma-filter curves of the sensitivity tuning, gathered into the record the stages take.
#pragma once

#include "extra/qlEC223ExtraParams.h"

namespace ec223 {

struct qlEC223Context;
struct qlVK2developInfo;

// Elements of developParams that open a run of the record's values, in the record's order.
enum qlEC223ExtraElement : int32_t {
    kLgGainRun = 22,           // lgGainStart1 ... lgBoostLevelLimit (lgGainScale at 30)
    kLgSplitRun = 126,         // lgGainSplit, lgGainSlope1b, lgGainStart1b, skColourShiftSel, the
                               // colour knees and the edge band
    kSkRun = 176,              // skWeightShiftSel ... skBoostMaskHue1
    kCnrRun = 197,             // cnrCurveStart ... cnrThresholdGain
    kCnrEnable = 209,
    kYnrEnable = 210,
    kYnrLevelGainRun = 222,    // the channels' reciprocal gains, then the coring curve
    kYnrCoringScaleRun = 235,  // the channels' level codes, then the edge curve ... ynrBlendSlope
    kJagEnable = 260,
    kJagRun = 265,             // jagDiagShift ... jagGain
    kPonyThreshold = 351,
    kPonyCurveMode = 361,
    kPonyCurveOffset = 362,
    kPonyEnable = 382,
    kJagBaseCurve = 391,       // the luminance mix's tone curve
    kJagDetailCurve = 606,
    kJagRateCurve = 619,
};

// The luminance-mix weights of the colour block, which weigh the stair-step base as well.
constexpr int32_t kJagBaseWeights = 23;
// The two curves of the sigma filter: words of the sensitivity tuning past its last table of
// interpolated offsets, vertical then horizontal.
constexpr uint32_t kVk2VCurveWord = 2471;
constexpr uint32_t kVk2HCurveWord = kVk2VCurveWord + 19;

// The record for the develop whose context and information these are.
qlEC223ExtraParams qlEC223ExtraParamsOf(const qlEC223Context& context, const qlVK2developInfo& info);

}  // namespace ec223
