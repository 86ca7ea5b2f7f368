// The kind ids of this module's stages that its detectors, noise reductions and wide chroma
// filters read or are read by. The ids are this module's own; other modules number differently.
#pragma once

#include <stdint.h>

namespace ec223 {

enum qlEC223Kind : int32_t {
    kKindHokan = 2,
    kKindMakeVHDiff = 4,
    kKindCSup = 13,
    kKindColor = 15,
    kKindCrCbMedian = 16,
    kKindY2BC_BcGain = 24,
    kKindYApcGain = 25,
    kKindYMain = 29,
    kKindWB = 30,
    kKindRamen2YMix = 34,
    kKindYComp = 51,
    kKindCNR = 54,
    kKindOnlyRamen = 55,
    kKindYNRedgeSig = 56,
    kKindYNRhFil = 57,
    kKindYNRmixKDet = 58,
    kKindJaggy = 59,
    kKindJaggy_DC_BASW_OG = 60,
    kKindJaggy_SWY_HV_FIL_1 = 61,
    kKindJaggy_SWY_HV_FIL_2 = 62,
    kKindJaggy_SWY_HV_FIL_3 = 63,
    kKindJaggy_SWY_HV_FIL_4 = 64,
    kKindJaggy_SWY_USE_Det_1 = 65,
    kKindJaggy_SWY_USE_Det_2 = 66,
    kKindJaggy_SWY_OG_Rate_APC = 67,
    kKindJaggy_OG_USE_Det_1_1 = 77,
    kKindJaggy_OG_USE_Det_1_2 = 79,
    kKindJaggy_OG_USE_Det_2 = 80,
    kKindJaggy_OG_USE_Det_3_1 = 81,
    kKindJaggy_OG_USE_Det_3_2 = 82,
    kKindJaggy_OG_USE_Det_3_3 = 83,
    kKindJaggy_OG_USE_Det_4 = 84,
    kKindJaggy_OG_USE_Det = 85,
    kKindVK2YNR_V = 86,
    kKindVK2YNR_H = 87,
    kKindLG_F_DET1 = 88,
    kKindLG_F_DET2 = 89,
    kKindLG_F_DET3 = 90,
    kKindLG_C_DET = 91,
    kKindLG_BC_GAIN = 92,
    kKindSK_BC_Fdet11 = 93,
    kKindSK_BC_Fdet12 = 94,
    kKindSK_BC_Fdet2 = 95,
    kKindSK_BC_Fdet3 = 96,
    kKindSK_BC1 = 97,
    kKindSK_BC2 = 98,
    kKindPonyH = 99,
    kKindPonyV = 100,
};

}  // namespace ec223
