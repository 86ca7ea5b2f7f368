#include "detail/qlMax3x3Line.h"

#include <immintrin.h>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"
#include "detail/qlDetailStage.h"

namespace {

// Columns x ... R - 1, which have both neighbours inside the area, eight at a time while a whole
// eight ends before R; returns the first column it left.
QL_AVX2 int32_t innerEights(const int32_t* const rows[3], int32_t x, int32_t R, int32_t* out)
{
    for (; x + 7 < R; x += 8) {
        __m256i m = qlwide::load(rows[0] + x);
        for (int r = 0; r < 3; ++r)
            for (int i = -1; i <= 1; ++i)
                m = _mm256_max_epi32(m, qlwide::load(rows[r] + x + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), m);
    }
    return x;
}

}  // namespace

void qlMax3x3LinePlain(const int32_t* const rows[3], int32_t L, int32_t R, int32_t* out)
{
    for (int32_t x = L; x <= R; ++x)
        out[x] = qlMax3x3(rows, x, L, R);
}

void qlMax3x3Line(const int32_t* const rows[3], int32_t L, int32_t R, int32_t* out)
{
    if (!ProcessorHasAvx2() || R - L < 9) {
        qlMax3x3LinePlain(rows, L, R, out);
        return;
    }
    out[L] = qlMax3x3(rows, L, L, R);
    const int32_t x = innerEights(rows, L + 1, R, out);
    for (int32_t i = x; i <= R; ++i)
        out[i] = qlMax3x3(rows, i, L, R);
}
