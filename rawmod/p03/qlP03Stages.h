// The stages of the EC119_121 module that are classes of their own: the chroma median with this
// generation's routine, the colour matrix with the camera table's effect-4 block, and the makers
// of its graph.
#pragma once

#include "colour/qlcMatrixProc.h"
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

class qlP03MatrixProc : public qlcMatrixProc {
public:
    using qlcMatrixProc::qlcMatrixProc;

    // The active table's block at byte 0x113C (zeros before the develop's first table check).
    static constexpr uint32_t kLuminanceOnlyOffset = 0x113C;

protected:
    void LuminanceOnlyBlock(int16_t out[kWords]) const override;
};

// The makers of the stages above and of the generation's sharpening front end, by stage id;
// null for the framework's.
qlStageMaker qlP03StageMaker(qlStageId id);

}  // namespace p03
