// Tone-curve axes and splines over the shared tone-curve helpers.
#include <algorithm>

#include "bundle/BundleExport.h"
#include "devlibA.h"
#include "tonecurve/qlToneCurve.h"

namespace {

// The two end points and up to ten given points.
constexpr uint16_t kListPoints = 12;

}  // namespace

// Both tables must be there; a missing one gives 98 before the shared helper runs.
PANOQUILT_EXPORT int32_t QLDevelopNormalTblToLogTbl(const uint16_t* normal, uint16_t* log)
{
    if (normal == nullptr || log == nullptr)
        return 98;
    qlNormalTblToLogTbl(normal, log);
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopNomalPosToLogPos(uint16_t code, uint16_t* out)
{
    if (out == nullptr)
        return 98;
    *out = qlNormalPosToLogPos(code);
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopLogPosToNormalPos(uint16_t code, uint16_t* out)
{
    if (out == nullptr)
        return 98;
    *out = qlLogPosToNormalPos(code);
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopGetSplineArray(const void* points, int16_t* table)
{
    if (points == nullptr || table == nullptr)
        return 98;
    return qlGetSplineArray(static_cast<const qlDevT_Point*>(points), table);
}

PANOQUILT_EXPORT int32_t QLDevelopGetSplineArrayEx(const void* points, uint16_t count, int16_t* table,
                                                   uint16_t xRange, uint16_t yRange)
{
    // points may be null only when count is 0; the list then holds just the two end points. A zero
    // range is refused because the last point is computed as range minus one.
    if (table == nullptr || xRange == 0 || yRange == 0 || (points == nullptr && count != 0))
        return 98;
    const auto* given = static_cast<const qlDevT_Point*>(points);
    qlDevT_Point list[kListPoints];
    uint16_t n = 0;
    list[n++] = {0, 0};
    // The loop stops at eleven entries to keep the last slot for the far end point, so with count
    // 15 and no skipped points the first ten are used and the other five dropped.
    for (uint16_t i = 0; i < count && n < kListPoints - 1; ++i) {
        // The fixed end points own the first and last x, so a given point there would put the same
        // x in the list twice.
        if (given[i].x != 0 && given[i].x != xRange - 1)
            list[n++] = given[i];
    }
    list[n++] = {static_cast<uint16_t>(xRange - 1), static_cast<uint16_t>(yRange - 1)};
    return qlGetSplineArrayEx(list, n, table, xRange, yRange);
}
