// The white balance of the module's own stage family: the framework's, except that each sample
// times the gain of its place in the 2 x 2 cell counts in 256ths, in integers, on the pedestal of
// 128 and without a limit, so that the stages behind it see the sensor's whole range.
#pragma once

#include "colour/qlcWBProc.h"

namespace p02 {

class qlcWBProcTarn : public qlcWBProc {
public:
    static constexpr int32_t kKind = 60;
    qlcWBProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);

protected:
    void BalanceLine(const int32_t* source, int32_t* destination, int32_t from, int32_t to, const int32_t gains[2],
                     double f) const override;
};

}  // namespace p02
