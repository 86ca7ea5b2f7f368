// Tone curves: positions and tables between the linear 12-bit code axis and the logarithmic one
// on which curves are edited, and lookup tables through control points by a natural cubic
// spline in single precision.
#pragma once

#include <stdint.h>

#include "qlImageRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 2)
// A curve of the develop parameters: a point count (0 = curve off) and up to twelve points.
typedef struct qlDevT_ToneCurve {
    uint16_t count;
    qlDevT_Point points[12];
} qlDevT_ToneCurve;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(qlDevT_ToneCurve) == 50, "qlDevT_ToneCurve is 50 bytes");
#endif

void qlNormalTblToLogTbl(const uint16_t source[4096], uint16_t destination[4096]);
uint16_t qlNormalPosToLogPos(uint16_t code);
uint16_t qlLogPosToNormalPos(uint16_t code);

// Fills table[0..m-1] through the points, which should rise in x; entries are clamped to
// 0..M-1. Fewer than two points, or x values that repeat or fall, give a linear table instead
// of a spline (see the source). Returns 0.
int qlMakeSplineTable(const qlDevT_Point* points, uint16_t n, int16_t* table, uint16_t m, uint16_t M);
// Sorts a copy of the points by x (equal x keep their order) and fills the table as above.
int qlGetSplineArrayEx(const qlDevT_Point* points, uint16_t n, int16_t* table, uint16_t m, uint16_t M);
// The curve through (0, 0), the four points as given, and (4095, 4095), over 4096 entries
// clamped to 0..4095.
int qlGetSplineArray(const qlDevT_Point points[4], int16_t table[4096]);

#ifdef __cplusplus
}

#include <cstddef>

namespace ql {
// The spline fill behind the entries above, for callers that need more than 65535 entries.
void fillSplineTable(const qlDevT_Point* points, size_t n, int16_t* table, size_t m, uint32_t maximum);
// The stable selection sort of the points by x.
void sortPointsByX(const qlDevT_Point* points, size_t n, qlDevT_Point* sorted);
}  // namespace ql
#endif
