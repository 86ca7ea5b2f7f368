// The module's RGB output stage: the framework's, reading the plain flag and the four tone
// curves from the develop's user block, with kernels that truncate instead of rounding.
#pragma once

#include "colour/qlcYuv2RgbOutProc.h"

namespace ec223 {

class qlEC223Yuv2RgbOutProc : public ::qlcYuv2RgbOutProc {
public:
    using ::qlcYuv2RgbOutProc::qlcYuv2RgbOutProc;

protected:
    // The user block's curves; a count beyond the twelve points of a record uses the twelve, as
    // the framework's table build does for every module.
    int32_t DevelopCurves(bool* plain, qlDevT_ToneCurve curves[kCurves]) const override;
    bool TruncatingKernels() const override { return true; }
};

}  // namespace ec223
