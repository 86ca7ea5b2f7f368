// The framework's stages as this module has them: on the full-size path they read the mosaic of
// the module's own white-balance stage and choose their kernels by the develop's sharpness from
// the file's tuning, and the chroma median filters the colour differences of the module's own
// demosaicing stage.
#pragma once

#include "stages/qlcGreenStages.h"
#include "stages/qlcMedianProc.h"

namespace p02 {

// The kinds of the module's white-balance and demosaicing stages that these read.
enum : int32_t { kWhiteBalanceKind = 60, kDemosaicKind = 63 };

class qlcAFilterHokanHorProc : public ::qlcAFilterHokanHorProc {
public:
    using ::qlcAFilterHokanHorProc::qlcAFilterHokanHorProc;

protected:
    int32_t MosaicKind() const override;
    int32_t KernelChoice(uint16_t* choice) const override;
};

class qlcVerLpfForAFilterProc : public ::qlcVerLpfForAFilterProc {
public:
    using ::qlcVerLpfForAFilterProc::qlcVerLpfForAFilterProc;

protected:
    int32_t KernelSetting(int16_t* setting) const override;
};

class qlcCrCbMedianProc : public ::qlcCrCbMedianProc {
public:
    using ::qlcCrCbMedianProc::qlcCrCbMedianProc;

protected:
    ChromaSource Source() const override;
};

}  // namespace p02
