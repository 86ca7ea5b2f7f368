// What the module's stages read of their develop: the develop context of the RAW object a stage
// is attached to (an empty one before it is attached), its computed parameter blocks by element,
// the user block and the develop information, and the exposure factor that several stages share.
#pragma once

#include <stdint.h>

#include "qlEC223Context.h"
#include "stages/qlcImgProc.h"

namespace ec223 {

// The context of the stage's RAW object; a stage that is not attached reads an all-zero one.
const qlEC223Context& qlStageContext(const qlcImgProc& stage);
// The develop information of the stage's RAW object; all zero when the stage is not attached.
const qlVK2developInfo& qlStageInfo(const qlcImgProc& stage);

// Element index of developParams and of developParams2, 0 outside the block.
int32_t qlDevelopParam(const qlcImgProc& stage, int32_t index);
int32_t qlColourParam(const qlcImgProc& stage, int32_t index);

// The brightness of an exposure step e (-64 ... 64): 2^(e / 32), held at 2 from e = 32 on; 96 for
// a step outside the range.
int32_t qlExposureFactor(int32_t exposure, double* factor);

// The first input of that kind among the first `slots` slots, or null.
qlcImgProc* qlFirstInputOfKind(const qlcImgProc& stage, int32_t kind, int slots = qlcImgProc::kSlots);

inline int32_t qlClip(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

inline int64_t qlClip64(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Truncation toward zero of a double that may lie outside 32 bits (held at the ends; 0 for NaN).
inline int32_t qlTrunc(double v)
{
    if (v != v)
        return 0;
    return int32_t(v < -2147483648.0 ? -2147483648.0 : v > 2147483647.0 ? 2147483647.0 : v);
}

// Window line `offset` of plane `plane` of a stage, null when it has none.
inline int32_t* qlLine(qlcImgProc* stage, int32_t offset, int32_t plane)
{
    return stage ? stage->GetLineData(offset, plane) : nullptr;
}

}  // namespace ec223
