/*
 * Copies the plain flag and the four tone curves from the stage context into the caller's storage,
 * which must hold kCurves records.
 */
#include "qlEC223Output.h"

#include <cstring>

#include "qlEC223StageContext.h"

namespace ec223 {

int32_t qlEC223Yuv2RgbOutProc::DevelopCurves(bool* plain, qlDevT_ToneCurve curves[kCurves]) const
{
    const qlEC223UserParams u = qlStageContext(*this).userParams;
    static_assert(sizeof u.toneCurves == kCurves * sizeof(qlDevT_ToneCurve), "four curves");
    *plain = u.plainDevelop != 0;
    std::memcpy(curves, u.toneCurves, sizeof u.toneCurves);
    return 0;
}

}  // namespace ec223
