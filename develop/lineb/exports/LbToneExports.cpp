/*
 * Exposes the tone curve conversions and spline tables; every export answers 0, since the
 * functions called give no status that is looked at here.
 */
#include "LbToneTables.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"
#include "tonecurve/qlToneCurve.h"

using namespace devlibb;

PANOQUILT_EXPORT int32_t QLDevelopNormalTblToLogTbl(const int16_t* normal, int16_t* log)
{
    // The casts change only the signedness, not the bits: an entry of -1 is read as 65535.
    qlNormalTblToLogTbl(reinterpret_cast<const uint16_t*>(normal), reinterpret_cast<uint16_t*>(log));
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopNomalPosToLogPos(uint16_t position, int16_t* out)
{
    *out = int16_t(qlNormalPosToLogPos(position));
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopLogPosToNormalPos(uint16_t position, int16_t* out)
{
    *out = int16_t(qlLogPosToNormalPos(position));
    return 0;
}

// As a parameter, the table is just a pointer, so the 4096 is not enforced and the caller must
// supply that many entries.
PANOQUILT_EXPORT int32_t QLDevelopGetSplineArray(const qlDevT_Point points[4], uint16_t table[4096])
{
    qlGetSplineArray(points, reinterpret_cast<int16_t*>(table));
    return 0;
}

PANOQUILT_EXPORT int32_t QLDevelopGetSplineArrayEx(const qlDevT_Point* points, uint16_t count, uint16_t* table,
                                                   uint16_t length, uint16_t limit)
{
    SplineTableFollowingPoints(points, count, table, length, limit);
    return 0;
}
