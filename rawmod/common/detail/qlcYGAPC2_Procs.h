// Fifth stage of the luminance detail chain: the 3 x 3 maximum of the main sharpening magnitude.
#pragma once

#include "colour/qlColourStage.h"

class qlcYGAPC2_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 43;
    qlcYGAPC2_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
};
