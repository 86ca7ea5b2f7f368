/*
 * Chooses the maker for each stage id: this module's table is searched first, so its entries win
 * over the compact generation's.
 */
#include "qlP04Stages.h"

#include "develop/qlStageMakers.h"
#include "qlCompactStageMakers.h"
#include "qlCompactCSupProc.h"
#include "qlP04MatrixProc.h"
#include "qlP04YCompProcs.h"
#include "qlP04YMixProcs.h"

namespace p04 {

namespace {

// A function of its own, as the constructor takes two values beyond the layout and sample size;
// the last, the output sample bytes, becomes the stage's m_outputMode.
std::unique_ptr<qlcImgProc> luminanceMix(const qlStageBuild& b)
{
    return std::make_unique<qlP04YMixProcs>("", b.processing, kStageSamples, 0, qlOutputSampleBytes(b));
}

std::unique_ptr<qlcImgProc> luminanceComposition(const qlStageBuild& b)
{
    return std::make_unique<qlP04YCompProcs>("", b.processing, kStageSamples, 0, qlOutputSampleBytes(b));
}

constexpr qlStageMakerEntry kMakers[] = {
    {kMatrix, &qlOnProcessing<qlP04MatrixProc>},
    {kCSup, &qlSuppression<compact::qlCompactCSupProc>},
    {kRamen2YMix, &luminanceMix},
    {kYComp, &luminanceComposition},
};

}  // namespace

qlStageMaker qlP04StageMaker(qlStageId id)
{
    if (qlStageMaker make = qlFindStageMaker(kMakers, id))
        return make;
    return qlCompactStageMaker(id);
}

}  // namespace p04
