/*
 * Computes two steps of the luminance path, the lift and reduction by the detail and the mix of
 * three colours, each as a plain loop with an AVX2 twin. In the mix the outermost columns follow a
 * different formula from the inner ones, so the wide loop is given inner columns only and the
 * plain loop does both ends. The pre-mix has one formula throughout and can start wide at the
 * first column. Each wide loop returns the first column it left, which the plain loop takes up.
 */
#include "colour/qlLuminanceMixLine.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "colour/qlColourStage.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

using qlwide::divideByPowerOfTwo;
using qlwide::load;
using qlwide::truncatedProduct;

// Works on columns from ... to, while left and right serve only to recognise the area's two edge
// columns. Callers that split a line must pass the area's true bounds with every piece, or a
// piece's own ends would get the edge formula.
void mixColumns(const qlLuminanceMixLine& m, int32_t left, int32_t right, int32_t from, int32_t to)
{
    const double f = m.exposure;
    for (int32_t x = from; x <= to; ++x) {
        const int32_t r = qlTruncate((m.red[x] / 2 - m.offsetR) * f);
        const int32_t b = qlTruncate((m.blue[x] / 2 - m.offsetB) * f);
        const int32_t gs = m.reduced ? m.green[x] / 2 : m.green[x] / 8;
        const int32_t g = qlTruncate((gs - m.offsetG) * f);
        const bool edge = x == left || x == right;
        // The factors add up to 64, so both forms give an eighth of the weighted mean. The inner
        // form drops the low three bits of each sample first: r = b = 7 and g = 15 give 752 / 512
        // = 1 at an edge but 38 >> 6 = 0 inside.
        m.linear[x] = edge ? (19 * r + 7 * b + 38 * g) / 512 : (19 * (r >> 3) + 7 * (b >> 3) + 38 * (g >> 3)) >> 6;
        // The clamp must come before the table, as it keeps the indices within 0 ... entries - 1.
        int32_t rc = qlClamp(r, 0, m.entries - 1), gc = qlClamp(g, 0, m.entries - 1), bc = qlClamp(b, 0, m.entries - 1);
        // Red is kept clamped but before the table replaces it.
        m.keptRed[x] = rc;
        if (m.table) {
            rc = m.table[rc];
            gc = m.table[gc];
            bc = m.table[bc];
        }
        // Both forms have the scale of a division by 32, but the inner one comes out in multiples
        // of 256. Three samples of 1000 with weights 77, 151 and 28 give 256000 / 32 = 8000 at an
        // edge; inside, the terms 73 + 37 + 13 = 123 become 30 and then 30 * 256 = 7680.
        m.mixed[x] = edge ? (gc * m.weightG + rc * m.weightR + bc * m.weightB) / 32
                          : (((((gc >> 5) * m.weightG) >> 6) + (((rc >> 5) * m.weightR) >> 6) +
                              (((bc >> 5) * m.weightB) >> 6)) >> 2) << 8;
    }
}

// ((v >> 5) * w) >> 6, one term of the mixed luminance.
QL_AVX2 inline __m256i weighted(__m256i v, __m256i w)
{
    return _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 5), w), 6);
}

// Single loads read exactly one 16-bit entry each, so this table needs no padding word, and the
// entries widen without a sign. The indices must already be clamped.
QL_AVX2 inline __m256i looked(const uint16_t* table, __m256i index)
{
    alignas(32) int32_t i[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
    return _mm256_setr_epi32(table[i[0]], table[i[1]], table[i[2]], table[i[3]], table[i[4]], table[i[5]],
                             table[i[6]], table[i[7]]);
}

// The inner columns from on, eight at a time while a whole eight ends at or before to; returns
// the first column it left.
QL_AVX2 int32_t mixEights(const qlLuminanceMixLine& m, int32_t from, int32_t to)
{
    const __m256d f = _mm256_set1_pd(m.exposure);
    const __m256i oR = _mm256_set1_epi32(m.offsetR), oB = _mm256_set1_epi32(m.offsetB),
                  oG = _mm256_set1_epi32(m.offsetG);
    const __m256i wR = _mm256_set1_epi32(m.weightR), wG = _mm256_set1_epi32(m.weightG),
                  wB = _mm256_set1_epi32(m.weightB);
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(m.entries - 1);
    const __m256i k19 = _mm256_set1_epi32(19), k7 = _mm256_set1_epi32(7), k38 = _mm256_set1_epi32(38);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i r = truncatedProduct(_mm256_sub_epi32(divideByPowerOfTwo(load(m.red + x), 1), oR), f);
        const __m256i b = truncatedProduct(_mm256_sub_epi32(divideByPowerOfTwo(load(m.blue + x), 1), oB), f);
        // Green is loaded before the mixed line is stored further down, which is what lets the two
        // be the same line.
        const __m256i gs = divideByPowerOfTwo(load(m.green + x), m.reduced ? 1 : 3);
        const __m256i g = truncatedProduct(_mm256_sub_epi32(gs, oG), f);
        // Arithmetic shifts round negatives down exactly as the inner branch of mixColumns does.
        // The truncating division used for the inputs would differ here.
        const __m256i linear = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(k19, _mm256_srai_epi32(r, 3)),
                                              _mm256_mullo_epi32(k7, _mm256_srai_epi32(b, 3))),
                             _mm256_mullo_epi32(k38, _mm256_srai_epi32(g, 3))),
            6);
        __m256i rc = _mm256_min_epi32(_mm256_max_epi32(r, zero), top);
        __m256i gc = _mm256_min_epi32(_mm256_max_epi32(g, zero), top);
        __m256i bc = _mm256_min_epi32(_mm256_max_epi32(b, zero), top);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.linear + x), linear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.keptRed + x), rc);
        if (m.table) {
            rc = looked(m.table, rc);
            gc = looked(m.table, gc);
            bc = looked(m.table, bc);
        }
        const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(weighted(gc, wG), weighted(rc, wR)), weighted(bc, wB));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.mixed + x),
                            _mm256_slli_epi32(_mm256_srai_epi32(sum, 2), 8));
    }
    return x;
}

void preMixColumns(const qlPreMixLine& m, int32_t from, int32_t to)
{
    for (int32_t x = from; x <= to; ++x) {
        // The second step starts from the clamped value, so what the clamp cut off is not
        // restored. With gain 16, reduction 8 and detail 40, a luminance of 65500 rises by 80, is
        // cut to 65535, and then loses 40 to give 65495.
        const int64_t p1 = std::clamp<int64_t>(m.luminance[x] + int64_t(m.gain) * m.detail[x] / 8, 0, 65535);
        m.pre[x] = int32_t(p1);
        m.mixed[x] = int32_t(std::clamp<int64_t>(p1 - int64_t(m.reduction) * m.detail[x] / 8, -65535, 65534));
    }
}

// Eights whose detail lies within 2^15 and luminance within 2^27, where the products and sums
// keep to 32 bits; others column by column. Returns the first column left.
QL_AVX2 int32_t preMixEights(const qlPreMixLine& m, int32_t from, int32_t to)
{
    const __m256i gain = _mm256_set1_epi32(m.gain), reduction = _mm256_set1_epi32(m.reduction);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i y = qlwide::load(m.luminance + x), a = qlwide::load(m.detail + x);
        // A gain of 65535 times a detail of 32767 is 2147385345, just inside 32 bits. An eighth of
        // that plus a luminance under 2^27 stays below 2^29.
        if (!qlwide::allWithin(1 << 15, a) || !qlwide::allWithin(1 << 27, y)) {
            preMixColumns(m, x, x + 7);
            continue;
        }
        const __m256i pre =
            qlwide::clamped(_mm256_add_epi32(y, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(gain, a), 3)), 0, 65535);
        qlwide::store(m.pre + x, pre);
        qlwide::store(m.mixed + x, qlwide::clamped(_mm256_sub_epi32(pre, qlwide::divideByPowerOfTwo(
                                                                             _mm256_mullo_epi32(reduction, a), 3)),
                                                   -65535, 65534));
    }
    return x;
}

}  // namespace

void qlMixLuminanceLinePlain(const qlLuminanceMixLine& line, int32_t left, int32_t right)
{
    mixColumns(line, left, right, left, right);
}

void qlMixLuminanceLine(const qlLuminanceMixLine& line, int32_t left, int32_t right)
{
    // An area needs ten columns, right - left = 9, before eight inner ones exist. An exposure that
    // is not finite could make a product NaN, which the clamp in truncatedProduct does not allow
    // for, so it stays with the plain loop.
    if (!ProcessorHasAvx2() || !std::isfinite(line.exposure) || right - left < 9) {
        mixColumns(line, left, right, left, right);
        return;
    }
    // The left edge goes alone, then the inner eights, then the rest with the right edge. For
    // columns 0 ... 20 that is 0, then 1 ... 16, then 17 ... 20.
    mixColumns(line, left, right, left, left);
    const int32_t x = mixEights(line, left + 1, right - 1);
    mixColumns(line, left, right, x, right);
}

void qlPreMixLuminanceLinePlain(const qlPreMixLine& line, int32_t left, int32_t right)
{
    preMixColumns(line, left, right);
}

void qlPreMixLuminanceLine(const qlPreMixLine& line, int32_t left, int32_t right)
{
    // With no edge columns to set apart, the eights start at left and at most seven columns
    // remain.
    preMixColumns(line, ProcessorHasAvx2() ? preMixEights(line, left, right) : left, right);
}
