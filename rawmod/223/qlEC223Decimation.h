// The decimation of the EC223 reduced-size develops: the framework's, except that a plain
// develop (the user's plainDevelop 1) leaves the caches as they are instead of filling them.
#pragma once

#include "stages/qlcCashImgProc.h"

namespace ec223 {

class qlcPreMabikiProcs : public ::qlcPreMabikiProcs {
public:
    using ::qlcPreMabikiProcs::qlcPreMabikiProcs;
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

}  // namespace ec223
