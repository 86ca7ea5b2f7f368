// The colour matrix of the module's own stage family: luminance and two colour differences from
// the demosaiced planes by the twelve coefficients of the white-balance result, or from the
// median-filtered colour differences in the matrix's colour-difference form.
#pragma once

#include "stages/qlcImgProc.h"

namespace p02 {

class qlcMatrixProcTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 64;
    qlcMatrixProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 98 on the full path without the interpolation or the median, 96 on the reduced path
    // without its white balance.
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace p02
