// Where the stair-step reduction may act: four detectors each turn one local property into a
// weight 0 ... 128 by a falling ramp (the stronger the property, the lower the weight) and the
// last multiplies them into the area weight. Direction contrast: how much the two diagonals
// and the two axes differ in activity; green imbalance between the two green planes; the
// strength of the Laplacian of a low-pass of the mosaic; colour-difference strength.
#pragma once

#include "extra/qlcJaggyBaseStages.h"

namespace ec223 {

using qlcJaggy_OG_USE_Det_1_Proc_1 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_OG_USE_Det_1_1, 3, 2>;
template <>
int32_t qlcJaggy_OG_USE_Det_1_Proc_1::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_OG_USE_Det_1_Proc_2 = qlEC223KernelStage<qlJaggyLevelStage, kKindJaggy_OG_USE_Det_1_2, 3, 1>;
template <>
int32_t qlcJaggy_OG_USE_Det_1_Proc_2::ProcessLines(int32_t first, int32_t last);

// A detector of two demosaic planes: a value of each sample pair, its 3 x 3 maximum, shifted,
// weighted by the level, shifted down and held to 0 ... limit, then the falling ramp.
class qlJaggyPairDetector : public qlJaggyLevelStage {
public:
    using qlJaggyLevelStage::qlJaggyLevelStage;

protected:
    struct Measure {
        int planeA, planeB;
        int64_t (*value)(int64_t a, int64_t b, const qlEC223ExtraParams& p);
        int32_t shift, levelShift;
        int64_t limit;
        int32_t threshold, slope;
    };
    int32_t Detect(int32_t first, int32_t last, const Measure& measure);
};

using qlcJaggy_OG_USE_Det_2_Proc = qlEC223KernelStage<qlJaggyPairDetector, kKindJaggy_OG_USE_Det_2, 3, 1>;
template <>
int32_t qlcJaggy_OG_USE_Det_2_Proc::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_OG_USE_Det_3_Proc_1 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_OG_USE_Det_3_1, 3, 2>;
template <>
int32_t qlcJaggy_OG_USE_Det_3_Proc_1::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_OG_USE_Det_3_Proc_2 = qlEC223KernelStage<qlJaggyLevelStage, kKindJaggy_OG_USE_Det_3_2, 3, 3>;
template <>
int32_t qlcJaggy_OG_USE_Det_3_Proc_2::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_OG_USE_Det_3_Proc_3 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_OG_USE_Det_3_3, 3, 1>;
template <>
int32_t qlcJaggy_OG_USE_Det_3_Proc_3::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_OG_USE_Det_4_Proc = qlEC223KernelStage<qlJaggyPairDetector, kKindJaggy_OG_USE_Det_4, 3, 1>;
template <>
int32_t qlcJaggy_OG_USE_Det_4_Proc::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_OG_USE_DetProc = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_OG_USE_Det, 1, 1>;
template <>
int32_t qlcJaggy_OG_USE_DetProc::ProcessLines(int32_t first, int32_t last);

// a x b / 128, held to 0 ... 128.
inline int32_t qlWeightProduct(int32_t a, int32_t b)
{
    const int64_t p = int64_t(a) * b / 128;
    return p < 0 ? 0 : p > 128 ? 128 : int32_t(p);
}

}  // namespace ec223
