// The colour stages as the pipelines build them. Each maker takes from the develop's geometry
// what the stage's constructor needs; most stages work on the processing layout with 32-bit
// samples, the output stage on the processing layout with its width word tripled, 16-bit samples
// for output kind 7 and 8-bit ones otherwise, writing the columns of the output layout. A stage
// id answered with null here is not built, and a develop that needs it answers 7.
#include "colour/qlcCSupProc.h"
#include "colour/qlcColorProcs.h"
#include "colour/qlcMatrixProc.h"
#include "colour/qlcRamen2YMixProcs.h"
#include "colour/qlcTintsetProc.h"
#include "colour/qlcWBProc.h"
#include "colour/qlcYApcGainProcs.h"
#include "colour/qlcYCompProcs.h"
#include "colour/qlcYMainProcs.h"
#include "colour/qlcYuv2RgbOutProc.h"
#include "develop/qlStageMakers.h"

namespace {

constexpr int32_t kSamples = 4;
constexpr uint8_t k16BitRgb = 7;

template <typename Stage>
std::unique_ptr<qlcImgProc> onProcessing(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kSamples);
}

template <typename Stage>
std::unique_ptr<qlcImgProc> withOption(const qlStageBuild& b)
{
    return std::make_unique<Stage>("", b.processing, kSamples, 0);
}

std::unique_ptr<qlcImgProc> suppression(const qlStageBuild& b)
{
    return std::make_unique<qlcCSupProc>("", b.processing);
}

std::unique_ptr<qlcImgProc> output(const qlStageBuild& b)
{
    qlcImgLayout interleaved = b.processing;
    interleaved.width = uint16_t(3 * b.processing.width);
    return std::make_unique<qlcYuv2RgbOutProc>("", interleaved, b.outputKind == k16BitRgb ? 2 : 1, &b.output);
}

}  // namespace

qlStageMaker qlColourStageMaker(qlStageId id)
{
    switch (id) {
    case kWB:
        return &onProcessing<qlcWBProc>;
    case kMatrix:
        return &onProcessing<qlcMatrixProc>;
    case kCSup:
        return &suppression;
    case kColor:
        return &onProcessing<qlcColorProcs>;
    case kTintset:
        return &onProcessing<qlcTintsetProc>;
    case kRamen2YMix:
        return &withOption<qlcRamen2YMixProcs>;
    case kYApcGain:
        return &withOption<qlcYApcGainProcs>;
    case kYMain:
        return &withOption<qlcYMainProcs>;
    case kYComp:
        return &withOption<qlcYCompProcs>;
    case kYuv2RgbOut:
        return &output;
    default:
        return nullptr;
    }
}
