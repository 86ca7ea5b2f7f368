/*
 * Builds a tone table from a spline, then corrects it in one pass; with fewer than two points the
 * plain spline stays.
 */
#include "LbToneTables.h"

#include "tonecurve/qlToneCurve.h"

namespace devlibb {

void SplineTableFollowingPoints(const qlDevT_Point* points, uint16_t count, uint16_t* table, uint16_t length,
                                uint16_t limit)
{
    if (table == nullptr || length == 0)
        return;
    qlMakeSplineTable(points, count, reinterpret_cast<int16_t*>(table), length, limit);
    if (length <= 1 || points == nullptr || count < 2)
        return;
    uint32_t t = 1;  // the second point
    for (uint32_t e = 1; e < length; ++e) {
        if (table[e] < table[e - 1])
            table[e] = table[e - 1];
        // The cap moves on two entries after a point: for x = 10, entry 11 still obeys that point
        // and entry 12 the next.
        if (points[t].x < int64_t(e) - 1 && t + 1 < count)
            ++t;
        if (table[e] > points[t].y)
            table[e] = points[t].y;
    }
}

}  // namespace devlibb
