// The directional planes of the stair-step reduction: from the white-balanced mosaic a smooth
// luminance-like plane, high-boosted planes, and planes smoothed along each diagonal with their
// second differences across it; and from the demosaic stage's level plane the signed measure of
// which diagonal an edge follows, with the replacement weight that grows with it.
#pragma once

#include "extra/qlcJaggyBaseStages.h"

namespace ec223 {

class qlcJaggy_SWY_HV_FILProc_1 : public qlEC223ExtraStage {
public:
    qlcJaggy_SWY_HV_FILProc_1(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 5, layout, sampleSize, 3, kKindJaggy_SWY_HV_FIL_1)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcJaggy_SWY_HV_FILProc_2 : public qlEC223ExtraStage {
public:
    qlcJaggy_SWY_HV_FILProc_2(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 5, layout, sampleSize, 4, kKindJaggy_SWY_HV_FIL_2)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcJaggy_SWY_HV_FILProc_3 : public qlEC223ExtraStage {
public:
    qlcJaggy_SWY_HV_FILProc_3(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 3, layout, sampleSize, 4, kKindJaggy_SWY_HV_FIL_3)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcJaggy_SWY_HV_FILProc_4 : public qlEC223ExtraStage {
public:
    qlcJaggy_SWY_HV_FILProc_4(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 3, layout, sampleSize, 4, kKindJaggy_SWY_HV_FIL_4)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcJaggy_SWY_USE_DetProc_1 : public qlEC223ExtraStage {
public:
    qlcJaggy_SWY_USE_DetProc_1(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 3, layout, sampleSize, 2, kKindJaggy_SWY_USE_Det_1)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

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
