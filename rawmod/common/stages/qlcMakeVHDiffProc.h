// The direction map: vertical minus horizontal gradient at every pixel. D > 0 means the image
// changes more along the vertical (interpolate horizontally), D < 0 the reverse.
#pragma once

#include "stages/qlcImgProc.h"

class qlcMakeVHDiffProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 4;
    qlcMakeVHDiffProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeDiff(int32_t first, int32_t last);
};
