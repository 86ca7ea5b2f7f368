// The luminance of the module's own stage family: on the full path the horizontally filtered
// mosaic plus the A-filter (the sharpened green, plane 1) with part of it taken out again, mixed
// with the interpolated red and blue; on the reduced path the three colour planes of the reduced
// white balance. The weights are the white-balance result's, the offset the file's tuning.
#pragma once

#include "stages/qlcImgProc.h"

namespace p02 {

class qlcRamen2YMixProcsTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 70;
    qlcRamen2YMixProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 96 for a missing full-path input or a sharpness outside -1 ... 1, 98 without the reduced
    // white balance.
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    int32_t SharpenGreen(int32_t first, int32_t last);
    int32_t MixLuminance(int32_t first, int32_t last, bool reduced);
};

}  // namespace p02
