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

constexpr int32_t kSamples = 4;

// Gives one maker function for each stage type whose constructor takes a name, the processing
// layout and the sample size. A stage that needs other arguments gets a function of its own below.
template <typename Stage>
std::unique_ptr<qlcImgProc> onProcessing(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kSamples);
}

// The stream comes from the build and not from shared state, because each band thread builds its
// pipeline on its own view of the plane.
std::unique_ptr<qlcImgProc> sourceReader(const qlStageBuild& b)
{
    return std::make_unique<qlcSrcStrmReader>(b.plane, b.sensor, 2, 0, int32_t(b.sensor.height) - 1);
}

std::unique_ptr<qlcImgProc> chromaMedian(const qlStageBuild& b)
{
    return std::make_unique<qlcCrCbMedianProc>("", b.processing, int16_t(1));
}

// The isotropic green low-pass: [1 2 1] without division over the vertical low-pass.
std::unique_ptr<qlcImgProc> horizontalFilter(const qlStageBuild& b)
{
    auto f = std::make_unique<qlcHorFilterProc>("", 3, b.processing, kSamples, 1);
    // The taps add up to 4, so a flat run of 100 leaves as 400; changing them changes the level
    // the following stages receive. Being static, the array outlives this call.
    static constexpr int32_t kTaps[] = {1, 2, 1};
    f->SetTaps(kTaps, 1);
    return f;
}

// Window and step both derive from the working scale, which is 512 for thumbnails whatever the
// request says, so they must change together.
std::unique_ptr<qlcImgProc> decimation(const qlStageBuild& b)
{
    return std::make_unique<qlcPreMabikiProcs>("", b.processing, kSamples, qlcPreMabikiProcs::WindowForScale(b.scale),
                                               b.scale);
}

// For a kind-1 request the processing layout is already shrunk, so this stage needs the sensor
// record to work in unreduced columns and lines.
std::unique_ptr<qlcImgProc> reducedInterpolation(const qlStageBuild& b)
{
    return std::make_unique<qlcPreHokanVHProcs>("", b.sensor, kSamples);
}

}  // namespace

// Only looks up a maker; the stage is created when that is called, so one recipe can serve several
// pipelines. An id not listed gives nullptr, which the caller must check for.
qlStageMaker qlFrameworkStageMaker(qlStageId id)
{
    switch (id) {
    case kSrcStrmReader:
        return &sourceReader;
    case kHokan_VH:
        return &onProcessing<qlcHokan_VH>;
    case kMakeVHDiff:
        return &onProcessing<qlcMakeVHDiffProc>;
    case kHokan:
        return &onProcessing<qlcHokanProc>;
    case kCrCbMedian:
        return &chromaMedian;
    case kVerLpfForAFilter:
        return &onProcessing<qlcVerLpfForAFilterProc>;
    case kVerLpfForAFilter2:
        return &onProcessing<qlcVerLpfForAFilterProc2>;
    case kHorFilter:
        return &horizontalFilter;
    case kAFilterHokanHor:
        return &onProcessing<qlcAFilterHokanHorProc>;
    case kHpaiNotch:
        return &onProcessing<qlcHpaiNotch>;
    case kAFilter:
        return &onProcessing<qlcAFilterProc>;
    case kPreMabiki:
        return &decimation;
    case kPreHokanVH:
        return &reducedInterpolation;
    default:
        return nullptr;
    }
}
