// The framework's stages as the pipelines build them: on the processing layout with 32-bit
// samples, the source reader and the reduced path's interpolation on the sensor record.
#include "develop/qlStageMakers.h"
#include "stages/qlcAFilterProc.h"
#include "stages/qlcCashImgProc.h"
#include "stages/qlcGreenStages.h"
#include "stages/qlcHokanProc.h"
#include "stages/qlcHokan_VH.h"
#include "stages/qlcHorFilterProc.h"
#include "stages/qlcMakeVHDiffProc.h"
#include "stages/qlcMedianProc.h"
#include "stages/qlcPreHokanVHProcs.h"
#include "stages/qlcSrcStrmReader.h"

namespace {

// The stream comes from the build and not from shared state, because each band thread builds its
// pipeline on its own view of the plane.
std::unique_ptr<qlcImgProc> sourceReader(const qlStageBuild& b)
{
    return std::make_unique<qlcSrcStrmReader>(b.plane, b.sensor, 2, 0, int32_t(b.sensor.height) - 1);
}

// The isotropic green low-pass: [1 2 1] without division over the vertical low-pass.
std::unique_ptr<qlcImgProc> horizontalFilter(const qlStageBuild& b)
{
    auto f = std::make_unique<qlcHorFilterProc>("", 3, b.processing, kStageSamples, 1);
    static constexpr int32_t kTaps[] = {1, 2, 1};
    f->SetTaps(kTaps, 1);
    return f;
}

std::unique_ptr<qlcImgProc> reducedInterpolation(const qlStageBuild& b)
{
    return std::make_unique<qlcPreHokanVHProcs>("", b.sensor, kStageSamples);
}

constexpr qlStageMakerEntry kMakers[] = {
    {kSrcStrmReader, &sourceReader},
    {kHokan_VH, &qlOnProcessing<qlcHokan_VH>},
    {kMakeVHDiff, &qlOnProcessing<qlcMakeVHDiffProc>},
    {kHokan, &qlOnProcessing<qlcHokanProc>},
    {kCrCbMedian, &qlChromaMedian<qlcCrCbMedianProc>},
    {kVerLpfForAFilter, &qlOnProcessing<qlcVerLpfForAFilterProc>},
    {kVerLpfForAFilter2, &qlOnProcessing<qlcVerLpfForAFilterProc2>},
    {kHorFilter, &horizontalFilter},
    {kAFilterHokanHor, &qlOnProcessing<qlcAFilterHokanHorProc>},
    {kHpaiNotch, &qlOnProcessing<qlcHpaiNotch>},
    {kAFilter, &qlOnProcessing<qlcAFilterProc>},
    {kPreMabiki, &qlDecimation<qlcPreMabikiProcs>},
    {kPreHokanVH, &reducedInterpolation},
};

}  // namespace

qlStageMaker qlFrameworkStageMaker(qlStageId id)
{
    return qlFindStageMaker(kMakers, id);
}
