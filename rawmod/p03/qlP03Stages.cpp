/*
 * Chooses a maker for each stage of the pipeline and supplies the two overrides its own median and
 * matrix classes need. The pipeline's table asks for a maker by stage id; the maker then builds
 * the stage from the develop's build record. The matrix override reads the camera table active at
 * the time of the call, so its block follows the table check.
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

// 8-bit develops add the sharpening signal in whole 8-bit steps.
std::unique_ptr<qlcImgProc> luminanceMain(const qlStageBuild& b)
{
    auto s = std::make_unique<qlcYMainProcs>("", b.processing, kStageSamples, 0);
    // The mask has its low eight bits clear: a signal of 300 keeps 256.
    if (qlOutputSampleBytes(b) == 1)
        s->SetSignalMask(~255);
    return s;
}

std::unique_ptr<qlcImgProc> luminanceCompensation(const qlStageBuild& b)
{
    return std::make_unique<qlP03YCompProcs>("", b.processing, kStageSamples, 0, qlOutputSampleBytes(b));
}

constexpr qlStageMakerEntry kMakers[] = {
    {kCrCbMedian, &qlChromaMedian<qlP03CrCbMedianProc>},
    {kMatrix, &qlOnProcessing<qlP03MatrixProc>},
    {kCSup, &qlSuppression<compact::qlCompactCSupProc>},
    {kColor, &qlOnProcessing<qlP03ColorProcs>},
    {kRamen2YMix, &qlWithOption<compact::qlCompactYMixProcs>},
    {kYMain, &luminanceMain},
    {kYComp, &luminanceCompensation},
};

}  // namespace

void qlP03MatrixProc::LuminanceOnlyBlock(int16_t out[kWords]) const
{
    // Without a raw object or an active table the block is all zeros, so out is always fully
    // written.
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
    // The local list is searched first, so its entries win over a shared maker for the same id.
    if (qlStageMaker make = qlFindStageMaker(kMakers, id))
        return make;
    return qlCompactStageMaker(id);
}

}  // namespace p03
