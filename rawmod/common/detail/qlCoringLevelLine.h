// The coring level of the luminance detail along one line: the brightness gain of each column,
// reduced where the detail around it is strong and the brightness within the bound.
#pragma once

#include <stdint.h>

// One column's level from its gain E, its detail sum D and its brightness sample y.
inline int32_t qlCoringLevel(int64_t E, int64_t D, int32_t y, int64_t bound, int64_t K, int64_t M)
{
    const bool strong = D / 4 > ((E * K) >> 3) && (y >> 6) <= bound;
    return int32_t(strong ? (E * M) >> 3 : E);
}

struct qlCoringLevelLine {
    const int32_t* y;  // the brightness samples
    const int32_t* p;  // the detail, of which each column sums itself, the one before and two after
    int32_t* out;
    // The gain table of entries + 1 words: the last one only pads the wide loop's two-byte reads.
    const int16_t* gains;
    int32_t entries;
    int32_t scale;  // of a table entry
    int64_t bound, K, M;
};

// Columns from ... to, whose sums lie within the line; eight columns at a time where the
// processor has AVX2.
void qlCoringLevelLineApply(const qlCoringLevelLine& line, int32_t from, int32_t to);
// The same one column at a time whatever the processor: the wide loop's plain twin.
void qlCoringLevelLinePlain(const qlCoringLevelLine& line, int32_t from, int32_t to);
