#include "colour/qlApcCurveLine.h"

#include <cstdlib>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

// log2 of v when v is a power of two from 1 to 2^16, else -1.
int exactLog2(int64_t v)
{
    for (int k = 0; k <= 16; ++k)
        if (v == (int64_t(1) << k))
            return k;
    return -1;
}

// What the wide loop needs of a line: both divisions toward zero by powers of two folded into
// one shift each (a quotient of a quotient toward zero is the quotient by the product), and the
// largest level whose coring product still fits 32 bits.
struct WideShape {
    bool fits = false;
    int detailShift = 0;  // r = d / 2^detailShift, or d x 2^-detailShift where negative
    int coringShift = 0;  // of the product coring x v (fromProduct), 8 - log2 m
    int coringScale = 0;  // log2 (4 m), the other way
    int32_t levelLimit = 0;
};

WideShape shapeOf(const qlApcCurveLine& line)
{
    WideShape w;
    const int ka = exactLog2(line.scale), kd = exactLog2(line.divisor), km = exactLog2(line.m);
    if (ka < 0 || kd < 0 || km < 0 || km > 7)
        return w;
    w.detailShift = 5 + kd - ka;
    if (w.detailShift < -1)
        return w;
    w.coringShift = 8 - km;
    w.coringScale = km + 2;
    w.levelLimit = line.coring == 0 ? INT32_MAX : int32_t(INT32_MAX / std::abs(int32_t(line.coring)));
    w.fits = true;
    return w;
}

void curveOnes(const qlApcCurveLine& line, const int32_t* d, const int32_t* v, int32_t* out, int32_t x, int32_t to)
{
    const int32_t a = line.scale, m = line.m, divisor = line.divisor;
    const int16_t coring = line.coring;
    const int32_t* table = line.table;
    for (; x <= to; ++x) {
        const int64_t r = ((int64_t(a) * d[x]) / 32) / divisor;
        const int32_t sign = r < 0 ? -1 : 1;
        const int64_t magnitude = r < 0 ? (-r > 65536 ? 65536 : -r) : (r > 65535 ? 65535 : r);
        const int64_t t = line.fromProduct ? ((int64_t(coring) * v[x] * m) / 32) / 8
                                           : int64_t(m) * ((int64_t(coring) * (v[x] / 16)) / 64) * 4;
        const int64_t index = magnitude - t;
        out[x] = sign * table[index < 0 ? 0 : index > 65535 ? 65535 : index];
    }
}

QL_AVX2 inline __m256i clampTo(__m256i v, int32_t low, int32_t high)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_set1_epi32(low)), _mm256_set1_epi32(high));
}

// Columns from on, eight at a time while a whole eight ends at or before to; an eight with a
// level too large for 32-bit coring products goes one column at a time. Returns the first column
// it left. Clamping a value early is exact wherever the plain loop would clamp it later anyway:
// a detail past 2^20, or a coring term past 2^26, saturates the table index the same way.
QL_AVX2 int32_t curveEights(const qlApcCurveLine& line, const WideShape& w, const int32_t* d, const int32_t* v,
                            int32_t* out, int32_t x, int32_t to)
{
    const __m256i coring = _mm256_set1_epi32(line.coring);
    const __m256i limit = _mm256_set1_epi32(w.levelLimit), negativeLimit = _mm256_set1_epi32(-w.levelLimit);
    const __m128i scaleCount = _mm_cvtsi32_si128(w.coringScale);
    for (; x + 7 <= to; x += 8) {
        const __m256i level = qlwide::load(v + x);
        const __m256i outside =
            _mm256_or_si256(_mm256_cmpgt_epi32(level, limit), _mm256_cmpgt_epi32(negativeLimit, level));
        if (!_mm256_testz_si256(outside, outside)) {
            curveOnes(line, d, v, out, x, x + 7);
            continue;
        }
        const __m256i detail = qlwide::load(d + x);
        __m256i r;
        if (w.detailShift > 0)
            r = qlwide::divideByPowerOfTwo(detail, w.detailShift);
        else if (w.detailShift < 0)
            r = _mm256_slli_epi32(clampTo(detail, -(1 << 20), 1 << 20), 1);
        else
            r = detail;
        const __m256i negative = _mm256_cmpgt_epi32(_mm256_setzero_si256(), r);
        const __m256i magnitude = _mm256_abs_epi32(clampTo(r, -65536, 65535));
        __m256i t;
        if (line.fromProduct) {
            t = qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(coring, level), w.coringShift);
        } else {
            const __m256i q = qlwide::divideByPowerOfTwo(
                _mm256_mullo_epi32(coring, qlwide::divideByPowerOfTwo(level, 4)), 6);
            t = _mm256_sll_epi32(clampTo(q, -(1 << 17), 1 << 17), scaleCount);
        }
        const __m256i index = clampTo(_mm256_sub_epi32(magnitude, t), 0, 65535);
        const __m256i looked = _mm256_i32gather_epi32(line.table, index, 4);
        const __m256i signedLooked =
            _mm256_blendv_epi8(looked, _mm256_sub_epi32(_mm256_setzero_si256(), looked), negative);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), signedLooked);
    }
    return x;
}

}  // namespace

void qlApcCurveLinePlain(const qlApcCurveLine& line, const int32_t* d, const int32_t* v, int32_t* out, int32_t from,
                         int32_t to)
{
    curveOnes(line, d, v, out, from, to);
}

void qlApcCurveLineApply(const qlApcCurveLine& line, const int32_t* d, const int32_t* v, int32_t* out, int32_t from,
                         int32_t to)
{
    int32_t x = from;
    if (ProcessorHasAvx2()) {
        const WideShape w = shapeOf(line);
        if (w.fits)
            x = curveEights(line, w, d, v, out, x, to);
    }
    curveOnes(line, d, v, out, x, to);
}
