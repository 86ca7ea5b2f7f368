// The decimation of the EC223 reduced-size develops: the framework's, with the plain road told by
// the user's plainDevelop 1 in place of the parameter body's first word.
#pragma once

#include "stages/qlcCashImgProc.h"

namespace ec223 {

class qlEC223PreMabikiProcs : public ::qlcPreMabikiProcs {
public:
    using ::qlcPreMabikiProcs::qlcPreMabikiProcs;

protected:
    bool Plain() const override;
};

}  // namespace ec223
