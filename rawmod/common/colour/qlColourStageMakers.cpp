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

constexpr qlStageMakerEntry kMakers[] = {
    {kWB, &qlOnProcessing<qlcWBProc>},
    {kMatrix, &qlOnProcessing<qlcMatrixProc>},
    {kCSup, &qlSuppression<qlcCSupProc>},
    {kColor, &qlOnProcessing<qlcColorProcs>},
    {kTintset, &qlOnProcessing<qlcTintsetProc>},
    {kRamen2YMix, &qlWithOption<qlcRamen2YMixProcs>},
    {kYApcGain, &qlWithOption<qlcYApcGainProcs>},
    {kYMain, &qlWithOption<qlcYMainProcs>},
    {kYComp, &qlWithOption<qlcYCompProcs>},
    {kYuv2RgbOut, &qlInterleavedOutput<qlcYuv2RgbOutProc>},
};

}  // namespace

qlStageMaker qlColourStageMaker(qlStageId id)
{
    return qlFindStageMaker(kMakers, id);
}
