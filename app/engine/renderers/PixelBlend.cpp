/*
 * Builds the byte-to-double lookup table from constant expressions, so it needs no filling at run
 * time.
 */
#include "renderers/PixelBlend.h"

// External linkage comes from the header's extern declaration; without it this const would be
// local to the file. Last entry: 224 + 24 + 7 = 255.
const double kByteValue[256] = {
#define QL_BYTE_ROW(r) r, r + 1, r + 2, r + 3, r + 4, r + 5, r + 6, r + 7
#define QL_BYTE_ROWS(r) QL_BYTE_ROW(r), QL_BYTE_ROW(r + 8), QL_BYTE_ROW(r + 16), QL_BYTE_ROW(r + 24)
    QL_BYTE_ROWS(0),   QL_BYTE_ROWS(32),  QL_BYTE_ROWS(64),  QL_BYTE_ROWS(96),
    QL_BYTE_ROWS(128), QL_BYTE_ROWS(160), QL_BYTE_ROWS(192), QL_BYTE_ROWS(224),
#undef QL_BYTE_ROWS
#undef QL_BYTE_ROW
};
