// The directional planes of the stair-step reduction: from the white-balanced mosaic a smooth
// luminance-like plane, high-boosted planes, and planes smoothed along each diagonal with their
// second differences across it; and from the demosaic stage's level plane the signed measure of
// which diagonal an edge follows, with the replacement weight that grows with it.
#pragma once

#include "extra/qlcJaggyBaseStages.h"

namespace ec223 {

using qlcJaggy_SWY_HV_FILProc_1 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_SWY_HV_FIL_1, 5, 3>;
template <>
int32_t qlcJaggy_SWY_HV_FILProc_1::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_SWY_HV_FILProc_2 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_SWY_HV_FIL_2, 5, 4>;
template <>
int32_t qlcJaggy_SWY_HV_FILProc_2::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_SWY_HV_FILProc_3 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_SWY_HV_FIL_3, 3, 4>;
template <>
int32_t qlcJaggy_SWY_HV_FILProc_3::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_SWY_HV_FILProc_4 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_SWY_HV_FIL_4, 3, 4>;
template <>
int32_t qlcJaggy_SWY_HV_FILProc_4::ProcessLines(int32_t first, int32_t last);

using qlcJaggy_SWY_USE_DetProc_1 = qlEC223KernelStage<qlEC223ExtraStage, kKindJaggy_SWY_USE_Det_1, 3, 2>;
template <>
int32_t qlcJaggy_SWY_USE_DetProc_1::ProcessLines(int32_t first, int32_t last);

class qlcJaggy_SWY_USE_DetProc_2 : public qlJaggyLevelStage {
public:
    qlcJaggy_SWY_USE_DetProc_2(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlJaggyLevelStage(name, 3, layout, sampleSize, 2, kKindJaggy_SWY_USE_Det_2)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The replacement weight of a direction measure m.
    int32_t ReplacementWeight(int32_t m) const;
};

}  // namespace ec223
