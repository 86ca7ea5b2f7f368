// The develop values that steer the module's own detectors, noise reductions and wide chroma
// filters, by name. The graph builder fills one record from the develop context and hands it to
// every such stage it makes; a stage built without one runs on the neutral record below (every
// switch off, every curve zero).
#pragma once

#include <stdint.h>

namespace ec223 {

// A (slope, start) pair of the five-segment curves of the luminance noise reduction.
struct qlSlopeStart {
    int32_t slope;
    int32_t start;
};

// A knee curve of the sparse sigma filter: seven knees, the strength polynomial, the variant
// gain and the shift selector.
struct qlKneeCurve {
    int32_t x[7];
    int32_t y[7];
    int32_t q2, q1, q0;
    int32_t qv;
    int32_t z;
};

struct qlEC223ExtraParams {
    // Sharpening boost from false colour, relative saturation and the two hue windows.
    int32_t skColourShiftSel, skWeightShiftSel, skFdetScaleSel, skFdetFullSum;
    int32_t skRelSel[3], skRelThreshold[3];
    int32_t skSkewAPos, skSkewANeg, skSkewBPos, skSkewBNeg;
    int32_t skGainCheckSel, skSatThreshold, skBandLow, skSatGainSel, skBandHigh;
    int32_t skBoostMaskRel, skBoostMaskHue2, skBoostMaskHue1;

    // Sharpening gain.
    int32_t lgGainStart0, lgGainStart1, lgGainStart2, lgGainStart3;
    int32_t lgGainSlope0, lgGainSlope1, lgGainSlope2, lgGainSlope3;
    int32_t lgGainScale, lgBoostEnable, lgBoostGain, lgBoostFactor, lgBoostLevelLimit;
    int32_t lgGainSplit, lgGainSlope1b, lgGainStart1b;
    int32_t lgColourSlopeSel1, lgColourKnee1, lgColourSlopeSel2, lgColourKnee2, lgColourSlopeSel3, lgColourKnee3;
    int32_t lgEdgeBandGain, lgEdgeBandEnable, lgColourBlendMode, lgEdgeBandHigh, lgEdgeBandLow;

    // Chroma noise reduction.
    int32_t cnrEnable;
    int32_t cnrCurveStart[5];
    int32_t cnrCurveSlope[5];
    int32_t cnrCurveGain, cnrThresholdGain;

    // Luminance noise reduction.
    int32_t ynrEnable;
    int32_t ynrLevelGainR, ynrLevelGainG, ynrLevelGainB;
    qlSlopeStart ynrCoringCurve[5];
    int32_t ynrCoringScaleR[3], ynrCoringScaleG[3], ynrCoringScaleB[3];  // multiplier, divisor, numerator
    qlSlopeStart ynrEdgeCurve[5];
    int32_t ynrEdgeAddMode, ynrEdgeGainSel, ynrEdgeGain;
    int32_t ynrEdgeThresholdGain, ynrBlendDivSel, ynrBlendSlope;

    // Stair-step reduction.
    int32_t jagEnable;
    int32_t jagDiagShift, jagDet4Shift, jagDet2Shift, jagVHDiffShift;
    int32_t jagLapWeightV, jagLapWeightH;
    int32_t jagSwyShift, jagRateDiffShift, jagRateDirShift, jagRateBaseShift;
    int32_t jagYShift, jagVFilterSel, jagHFilterSel;
    int32_t jagYBlackR, jagYBlackB, jagYBlackG;
    int32_t jagRateBaseOffset, jagRateDirOffset, jagRateDiffOffset;
    int32_t jagBlackR, jagBlackG, jagBlackB;
    int32_t jagLevelCurve[11];
    int32_t jagSwyNegSlope, jagSwyNegOffset, jagSwyGain, jagSwyPosSlope, jagSwyPosThreshold;
    int32_t jagDet1DiagWeight, jagDet1Slope, jagDet1Threshold, jagDet2Slope, jagDet2Threshold;
    int32_t jagDet3Slope, jagDet3Threshold, jagDet4Slope, jagDet4Threshold, jagDet4Weight;
    int32_t jagCoringGain, jagCoringCurve[10], jagPosGainCurve[11], jagNegGainCurve[11], jagGainSel, jagGain;
    int32_t jagBaseCurve[47], jagDetailCurve[13], jagRateCurve[13], jagBaseWeights[3];
    // From the develop parameter block: the exposure (1/32 stops) and its first body word.
    int32_t exposureSetting;
    int16_t bodyWord0;

    // Sparse sigma filter of the luminance.
    int32_t vk2YnrStrength;
    qlKneeCurve vk2YnrVCurve, vk2YnrHCurve;

    // Wide random-sample chroma filters.
    int32_t ponyEnable, ponyThreshold, ponyCurveMode, ponyCurveOffset;
    int16_t isoCode;
    int16_t reducedDevelop;

    // From the develop information: the sum of its four marker values, and its variant.
    int32_t markerSum;
    int32_t developVariant;
};

// The sum of the marker values at which the noise reductions raise their levels.
constexpr int32_t kRaisedMarkerSum = 795;
// The ISO code of ISO 1600, at which the wide chroma filters keep their threshold.
constexpr int16_t kIso1600Code = 17984;

}  // namespace ec223
