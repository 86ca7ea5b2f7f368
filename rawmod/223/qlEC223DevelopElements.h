// Where each value the stages and passes read lies in the 636-element develop-parameter block:
// one map in block order, so that a stage and the pass that fills its element name it alike. A
// value inside a record that the layout pass copies in is named from that record's start.
#pragma once

#include <stdint.h>

namespace ec223 {

enum { QL_EC223_DEVELOP_PARAMS = 636 };

enum : int32_t {
    // Demosaicing and filter stages.
    kAfLevelOff = 0,
    kAfGainShift0 = 1,
    kAfGainThreshold0 = 2,
    kHokanLevelOff = 3,
    kHokanBlendShift = 4,
    kHokanBlendStart = 5,
    kAfGainShift1 = 7,
    kAfGainThreshold1 = 8,
    kVhSwapThreshold = 9,
    kVerLpfSelect = 15,
    kVerLpf2Select = 16,
    kAfHokanSelect = 18,
    // Luminance prefilter and the reduced path's brightness gain curve.
    kRamenCutGain = 19,
    kRamenAddGain = 20,
    kBrightnessCurve = 22,
    kLgGainLevel = 30,
    // Aperture correction.
    kRapcBlend = 43,
    kRapcVerMode = 44,
    kRapcHorMode = 45,
    kRapcSmoothMode = 46,
    kHapcCurve0 = 47,
    kHapcCurve1 = 58,
    kVapcCurve = 69,
    kRapcCurve = 80,
    kAapcCurve = 91,
    // Sharpening gain.
    kYApcGainPos = 102,
    kYApcGainNeg = 113,
    kApcGainUnity = 124,
    kApcGainScale = 125,
    // Switches of the sensitivity column.
    kColorSmoothSelect = 171,
    kCnrOn = 209,
    kYnrOn = 210,
    kJaggyOn = 260,
    kPonyLevel = 351,
    kPonyOn = 382,
    // The effect records and what the colour chain, the mix and the composition read in them.
    kEffectLevels = 383,
    kColorGainCurve = kEffectLevels,
    kColorCbGain = kEffectLevels + 7,
    kLumaMixParams = 391,
    kMixCurve = kLumaMixParams,
    kEffectParamsB = 438,
    kYCompCb = kEffectParamsB,
    kYCompCr = kEffectParamsB + 6,
    kEffectParamsC = 450,
    kColorCurve = kEffectParamsC,
    kEffectParamsD = 510,
    kColorOffsetR = kEffectParamsD,
    kMixOffsetG = kEffectParamsD + 3,
    kMixOffsetR = kEffectParamsD + 4,
    kMixOffsetB = kEffectParamsD + 5,
    // The fixed record and the chroma suppression's codes, curves and offsets in it.
    kFixedParamsE = 516,
    kCsupLowCode = kFixedParamsE,
    kCsupSlope2Code = kFixedParamsE + 1,
    kCsupSlope1Code = kFixedParamsE + 2,
    kCsupSlope3 = kFixedParamsE + 3,
    kCsupDiffCurve1 = kFixedParamsE + 4,
    kCsupOffsetR = kFixedParamsE + 26,
    kCsupOffsetY = kFixedParamsE + 27,
    kCsupOffsetB = kFixedParamsE + 28,
    kCsupMinMode = kFixedParamsE + 29,
    // The tuning record's run, headed by the reduced path's coring curve, and the picks after it.
    kTuningBHead = 550,
    kCoringCurve = kTuningBHead,
    kTuningBPicks = 561,
    // The constant tables and the last switches.
    kConstTableA = 606,
    kConstTableB = 619,
    kVhSwapOn = 633,
    kCsupKnee1Plain = 635,
};

}  // namespace ec223
