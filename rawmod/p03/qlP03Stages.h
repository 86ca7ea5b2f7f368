// The stages of the EC119_121 module that are classes of their own: the chroma median with this
// generation's routine, and the makers of its graph.
#pragma once

#include "develop/qlPipelineTable.h"
#include "stages/qlcMedianProc.h"

namespace p03 {

class qlP03CrCbMedianProc : public qlcCrCbMedianProc {
public:
    using qlcCrCbMedianProc::qlcCrCbMedianProc;

protected:
    void MedianRow(const int32_t* above, const int32_t* centre, const int32_t* below, int32_t n,
                   int32_t* out) const override;
};

// The makers of the stages above, by stage id; null for the framework's.
qlStageMaker qlP03StageMaker(qlStageId id);

}  // namespace p03
