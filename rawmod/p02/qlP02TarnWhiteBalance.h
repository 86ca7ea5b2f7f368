// The white balance of the module's own stage family: each sensor sample times the gain of its
// place in the 2 x 2 cell (256 = 1.0), in integers, on a pedestal of 128 and without a limit,
// so that the stages behind it see the sensor's whole range.
#pragma once

#include "stages/qlcImgProc.h"

namespace p02 {

class qlcWBProcTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 60;
    qlcWBProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 96 without white-balance gains, 98 when the first input is not the source reader.
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace p02
