/*
 * Overrides the hooks through which the framework's stages ask for their input kinds and kernels,
 * answering with constants or with words of the file's tuning.
 */
#include "qlP02Stages.h"

#include "qlP02Tuning.h"

namespace p02 {

int32_t qlcAFilterHokanHorProc::MosaicKind() const
{
    return kWhiteBalanceKind;
}

int32_t qlcAFilterHokanHorProc::KernelChoice(uint16_t* choice) const
{
    int16_t code = 0;
    // A failed lookup returns before choice is written.
    if (const int32_t s = qlTuningWord(*this, kTuningHorizontalKernel, &code))
        return s;
    *choice = uint16_t(code);
    return 0;
}

int32_t qlcVerLpfForAFilterProc::KernelSetting(int16_t* setting) const
{
    return qlTuningWord(*this, kTuningVerticalKernel, setting);
}

// Its plane 0 and plane 3 hold the two colour differences.
qlcCrCbMedianProc::ChromaSource qlcCrCbMedianProc::Source() const
{
    return {kDemosaicKind, {0, 3}};
}

}  // namespace p02
