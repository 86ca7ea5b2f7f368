/*
 * Maps stage ids to functions that create the stages. Four ids get makers from here, and any other
 * id is passed on to the generation's lookup, whose null answer is handed through unchanged.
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

std::unique_ptr<qlcImgProc> colourMatrix(const qlStageBuild& b)
{
    return std::make_unique<qlP04MatrixProc>("", b.processing, 4);
}

// The suppression tables of this generation's stage are this module's too.
std::unique_ptr<qlcImgProc> chromaSuppression(const qlStageBuild& b)
{
    return std::make_unique<compact::qlCompactCSupProc>("", b.processing);
}

// Unlike the matrix stage, the two luminance stages are also told the sample size of the output,
// which the composition uses to choose how finely it scales luminance.
std::unique_ptr<qlcImgProc> luminanceMix(const qlStageBuild& b)
{
    return std::make_unique<qlP04YMixProcs>("", b.processing, 4, 0, qlCompactOutputSampleSize(b));
}

std::unique_ptr<qlcImgProc> luminanceComposition(const qlStageBuild& b)
{
    return std::make_unique<qlP04YCompProcs>("", b.processing, 4, 0, qlCompactOutputSampleSize(b));
}

}  // namespace

qlStageMaker qlP04StageMaker(qlStageId id)
{
    switch (id) {
    case kMatrix:
        return &colourMatrix;
    case kCSup:
        return &chromaSuppression;
    case kRamen2YMix:
        return &luminanceMix;
    case kYComp:
        return &luminanceComposition;
    default:
        return qlCompactStageMaker(id);
    }
}

}  // namespace p04
