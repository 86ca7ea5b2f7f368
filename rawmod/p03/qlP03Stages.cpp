/*
 * Supplies the stage objects of the module's graph by stage id. The ids handled here are those the
 * pipeline lists as replaced; others go on to the compact maker. A maker constructs its stage on
 * the processing layout and hands ownership to the caller. Two stages override a framework hook:
 * the matrix takes a block from the active table, and the median passes its three rows to a shared
 * line routine.
 */
#include "qlP03Stages.h"

#include "develop/qlStageMakers.h"
#include <cstring>

#include "qlCompactStageMakers.h"
#include "qlMedianLine3x5.h"
#include "qlCompactCSupProc.h"
#include "qlP03ColorProcs.h"
#include "qlP03YCompProcs.h"
#include "qlCompactYMixProcs.h"
#include "colour/qlcYMainProcs.h"
#include "qlCompactDevelopTables.h"

namespace p03 {

namespace {

std::unique_ptr<qlcImgProc> chromaMedian(const qlStageBuild& b)
{
    return std::make_unique<qlP03CrCbMedianProc>("", b.processing, int16_t(1));
}

std::unique_ptr<qlcImgProc> colourMatrix(const qlStageBuild& b)
{
    return std::make_unique<qlP03MatrixProc>("", b.processing, 4);
}

std::unique_ptr<qlcImgProc> chromaSuppression(const qlStageBuild& b)
{
    return std::make_unique<compact::qlCompactCSupProc>("", b.processing);
}

std::unique_ptr<qlcImgProc> colourProcessing(const qlStageBuild& b)
{
    return std::make_unique<qlP03ColorProcs>("", b.processing, 4);
}

std::unique_ptr<qlcImgProc> luminanceMix(const qlStageBuild& b)
{
    return std::make_unique<compact::qlCompactYMixProcs>("", b.processing, 4, 0);
}

// 8-bit develops add the sharpening signal in whole 8-bit steps.
std::unique_ptr<qlcImgProc> luminanceMain(const qlStageBuild& b)
{
    auto s = std::make_unique<qlcYMainProcs>("", b.processing, 4, 0);
    // As a bit mask, ~255 clears the low eight bits: 300 becomes 256 and -1 becomes -256, so
    // negative values move down, not toward zero.
    if (qlCompactOutputSampleSize(b) == 1)
        s->SetSignalMask(~255);
    return s;
}

// The option is 0 here, so only the block's skip value can select the stage's plain path.
std::unique_ptr<qlcImgProc> luminanceCompensation(const qlStageBuild& b)
{
    return std::make_unique<qlP03YCompProcs>("", b.processing, 4, 0, qlCompactOutputSampleSize(b));
}

}  // namespace

// The output is filled in both cases, so the caller never sees unset words when there is no active
// table yet.
void qlP03MatrixProc::LuminanceOnlyBlock(int16_t out[kWords]) const
{
    const uint8_t* table = m_raw ? compact::qlActiveTable(*m_raw) : nullptr;
    if (table)
        std::memcpy(out, table + kLuminanceOnlyOffset, kWords * sizeof(int16_t));
    else
        std::memset(out, 0, kWords * sizeof(int16_t));
}

void qlP03CrCbMedianProc::MedianRow(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n,
                                    int32_t* out) const
{
    qlcMedianLine3x5(above, centre, below, n, out);
}

qlStageMaker qlP03StageMaker(qlStageId id)
{
    switch (id) {
    case kCrCbMedian:
        return &chromaMedian;
    case kMatrix:
        return &colourMatrix;
    case kCSup:
        return &chromaSuppression;
    case kColor:
        return &colourProcessing;
    case kRamen2YMix:
        return &luminanceMix;
    case kYMain:
        return &luminanceMain;
    case kYComp:
        return &luminanceCompensation;
    default:
        return qlCompactStageMaker(id);
    }
}

}  // namespace p03
