// The decimation of the EC223 reduced-size develops: the framework's, with the plain road told by
// the user's plainDevelop 1 in place of the parameter body's first word, and its own windows.
#pragma once

#include "stages/qlcCashImgProc.h"

namespace ec223 {

class qlEC223PreMabikiProcs : public ::qlcPreMabikiProcs {
public:
    using ::qlcPreMabikiProcs::qlcPreMabikiProcs;

    // The window at a working scale; the smallest scales keep the window of three.
    static int32_t WindowForScale(int32_t scale);

protected:
    bool Plain() const override;
};

}  // namespace ec223
