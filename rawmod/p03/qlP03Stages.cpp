#include "qlP03Stages.h"

#include "develop/qlStageMakers.h"
#include "qlMedianLine3x5.h"

namespace p03 {

namespace {

std::unique_ptr<qlcImgProc> chromaMedian(const qlStageBuild& b)
{
    return std::make_unique<qlP03CrCbMedianProc>("", b.processing, int16_t(1));
}

}  // namespace

void qlP03CrCbMedianProc::MedianRow(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n,
                                    int32_t* out) const
{
    qlcMedianLine3x5(above, centre, below, n, out);
}

qlStageMaker qlP03StageMaker(qlStageId id)
{
    return id == kCrCbMedian ? &chromaMedian : nullptr;
}

}  // namespace p03
