/*
 * Weakens the two colour differences of a line by one factor per column, the smallest of five
 * table entries picked from the levels of red, green and blue and the gaps between them. column
 * holds the arithmetic and columns feeds it red and blue; columnEights repeats both in AVX2.
 * qlSuppressChromaLine gives the middle to the eights and the rest to columns. A change to the
 * arithmetic belongs in both forms, or the result would depend on the processor.
 */
#include "colour/qlCSupLine.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "colour/qlColourStage.h"
#include "colour/qlcCSupProc.h"
#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace {

using qlwide::divideByPowerOfTwo;
using qlwide::allWithin;
using qlwide::load;
using qlwide::truncatedProduct;

constexpr int32_t kLast = qlcCSupProc::kEntries - 1;

int32_t tableIndex(int32_t v)
{
    return qlClamp(v, 0, kLast);
}

// The factor and the outputs of one column from its smoothed red and blue (times four).
void column(const qlCSupLine& m, int32_t x, int32_t r4, int32_t b4)
{
    const double e = m.exposure;
    // Red and blue arrive with a total weight of four, so the reduced develop multiplies green by
    // four to match; otherwise green enters as stored.
    const int32_t g = m.reduced ? 4 * m.green[x] : m.green[x];
    const int32_t rl = (r4 - m.offsetR) / 64;
    const int32_t gd = g - m.offsetG;
    m.outG[x] = gd;
    const int32_t gl = gd / 64;
    const int32_t bl = (b4 - m.offsetB) / 64;
    const int32_t t = qlTruncate((gl - rl) * e);
    // The exposure enters i1 once and i2 twice, as i2 starts from the already scaled t. With gl -
    // rl = -100 and e = 1.5, t is -150, i1 clamps to 0 and i2 is 225.
    const int32_t i1 = tableIndex(t);
    const int32_t i2 = tableIndex(qlTruncate(-t * e));
    const int32_t i3 = tableIndex(qlTruncate((gl - bl) * e));
    const int32_t iY = tableIndex((rl + gl + 2 * bl) / 4);
    int32_t i4 = iY;
    if (m.minChannel) {
        qlcCSupProc::MinChannelLevel(&i4, rl, m.rawGreenLevel ? m.green[x] : gl, bl, m.levelR, m.levelG, m.levelB, 32);
        i4 = tableIndex(i4);
    }
    const int64_t s = std::min({m.highlight[i4], m.dark[iY], m.greenOverRed[i1], m.redOverGreen[i2], m.greenOverBlue[i3]});
    // A zero difference takes the negative gain, which changes nothing as its product is 0. Factor
    // and gain of 128 each leave a difference as it is, since 128 * 128 = 16384.
    const int64_t gr = m.cr[x] > 0 ? m.posRed : m.negRed;
    const int64_t gb = m.cb[x] > 0 ? m.posBlue : m.negBlue;
    m.outCr[x] = int32_t(s * gr * m.cr[x] / 16384);
    m.outCb[x] = int32_t(s * gb * m.cb[x] / 16384);
}

void columns(const qlCSupLine& m, int32_t left, int32_t right, int32_t from, int32_t to)
{
    // left and right are the edges of the area, from and to the stretch to work on, so an inner
    // stretch keeps its true neighbours. An output line sharing storage with red or blue would
    // spoil p[x - 1], which is read after that column was written.
    for (int32_t x = from; x <= to; ++x) {
        const auto smooth = [&](const int32_t* p) {
            if (m.reduced)
                return 4 * p[x];
            if (x == left)
                return 2 * (p[x] + p[x + 1]);
            if (x == right)
                return 2 * (p[x - 1] + p[x]);
            return p[x - 1] + 2 * p[x] + p[x + 1];
        };
        column(m, x, smooth(m.red), smooth(m.blue));
    }
}

QL_AVX2 inline __m256i tableIndexes(__m256i v)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(kLast));
}

QL_AVX2 inline __m256i looked(const int32_t* table, __m256i index)
{
    return _mm256_i32gather_epi32(table, index, 4);
}

// The smallest-channel level of one channel: the product wrapped to 32 bits, then divided.
QL_AVX2 inline __m256i channelLevel(__m256i v, int32_t k)
{
    // The shift by 5 is the 32 that column passes to MinChannelLevel. A weight of 1024 keeps the
    // level: 512 * 1024 * 32 / 32768 = 512.
    return divideByPowerOfTwo(_mm256_slli_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(k)), 5), 15);
}

QL_AVX2 inline __m256i smoothed(const qlCSupLine& m, const int32_t* p, int32_t x)
{
    if (m.reduced)
        return _mm256_slli_epi32(load(p + x), 2);
    return _mm256_add_epi32(_mm256_add_epi32(load(p + x - 1), _mm256_slli_epi32(load(p + x), 1)), load(p + x + 1));
}

// The low word of (p + (p < 0 ? 16383 : 0)) >> 14 for four 64-bit products: the product divided
// by 16384 toward zero, then cut to 32 bits.
QL_AVX2 inline __m256i quarterOf16384(__m256i p)
{
    // The bias turns the rounding down of a shift into rounding toward zero: -20000 becomes -3617,
    // which shifts to -1, where the bare shift would give -2.
    const __m256i bias = _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), p), _mm256_set1_epi64x(16383));
    // AVX2 has no arithmetic 64-bit right shift. The logical one differs only in the top 14 bits,
    // which scaledByFactor drops.
    return _mm256_srli_epi64(_mm256_add_epi64(p, bias), 14);
}

// int32(f * g * v / 16384) in 64 bits for eight columns whose f * g fits 32 bits.
QL_AVX2 inline __m256i scaledByFactor(__m256i f, __m256i g, __m256i v)
{
    // _mm256_mul_epi32 reads only the low signed half of each 64-bit lane, so odd columns are
    // shifted down first, and f * g must fit that half for the second product.
    const __m256i even = quarterOf16384(_mm256_mul_epi32(_mm256_mul_epi32(f, g), v));
    const __m256i odd = quarterOf16384(_mm256_mul_epi32(
        _mm256_mul_epi32(_mm256_srli_epi64(f, 32), _mm256_srli_epi64(g, 32)), _mm256_srli_epi64(v, 32)));
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// Columns from on, eight at a time while a whole eight ends at or before to, none of them the
// area's first or last outside the reduced develop; returns the first column it left. Where the
// factors stay below 2^16 and the gains below 2^15, f * g fits 32 bits and the 64-bit products
// come four at a time; otherwise each column's one at a time.
QL_AVX2 int32_t columnEights(const qlCSupLine& m, int32_t from, int32_t to)
{
    const __m256d e = _mm256_set1_pd(m.exposure);
    const __m256i oR = _mm256_set1_epi32(m.offsetR), oG = _mm256_set1_epi32(m.offsetG),
                  oB = _mm256_set1_epi32(m.offsetB);
    const auto narrow = [](int32_t g) { return g > -32768 && g < 32768; };
    const bool narrowGains = narrow(m.posRed) && narrow(m.negRed) && narrow(m.posBlue) && narrow(m.negBlue);
    int32_t x = from;
    for (; x + 7 <= to; x += 8) {
        const __m256i g = m.reduced ? _mm256_slli_epi32(load(m.green + x), 2) : load(m.green + x);
        const __m256i rl = divideByPowerOfTwo(_mm256_sub_epi32(smoothed(m, m.red, x), oR), 6);
        const __m256i gd = _mm256_sub_epi32(g, oG);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.outG + x), gd);
        const __m256i gl = divideByPowerOfTwo(gd, 6);
        const __m256i bl = divideByPowerOfTwo(_mm256_sub_epi32(smoothed(m, m.blue, x), oB), 6);
        const __m256i t = truncatedProduct(_mm256_sub_epi32(gl, rl), e);
        const __m256i i1 = tableIndexes(t);
        const __m256i i2 = tableIndexes(truncatedProduct(_mm256_sub_epi32(_mm256_setzero_si256(), t), e));
        const __m256i i3 = tableIndexes(truncatedProduct(_mm256_sub_epi32(gl, bl), e));
        const __m256i iY = tableIndexes(
            divideByPowerOfTwo(_mm256_add_epi32(_mm256_add_epi32(rl, gl), _mm256_slli_epi32(bl, 1)), 2));
        __m256i i4 = iY;
        if (m.minChannel)
            i4 = tableIndexes(_mm256_min_epi32(_mm256_min_epi32(channelLevel(rl, m.levelR), channelLevel(m.rawGreenLevel ? load(m.green + x) : gl, m.levelG)),
                                               channelLevel(bl, m.levelB)));
        const __m256i s = _mm256_min_epi32(
            _mm256_min_epi32(_mm256_min_epi32(looked(m.highlight, i4), looked(m.dark, iY)),
                             _mm256_min_epi32(looked(m.greenOverRed, i1), looked(m.redOverGreen, i2))),
            looked(m.greenOverBlue, i3));
        const __m256i cr = load(m.cr + x), cb = load(m.cb + x);
        // 65535 * 32767 is still below 2^31, so the product of factor and gain survives the cut to
        // 32 bits.
        if (narrowGains && allWithin(1 << 16, s)) {
            const __m256i zero = _mm256_setzero_si256();
            const __m256i gr = _mm256_blendv_epi8(_mm256_set1_epi32(m.negRed), _mm256_set1_epi32(m.posRed),
                                                  _mm256_cmpgt_epi32(cr, zero));
            const __m256i gb = _mm256_blendv_epi8(_mm256_set1_epi32(m.negBlue), _mm256_set1_epi32(m.posBlue),
                                                  _mm256_cmpgt_epi32(cb, zero));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.outCr + x), scaledByFactor(s, gr, cr));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.outCb + x), scaledByFactor(s, gb, cb));
            continue;
        }
        alignas(32) int32_t factor[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(factor), s);
        for (int k = 0; k < 8; ++k) {
            const int64_t f = factor[k];
            const int32_t cr = m.cr[x + k], cb = m.cb[x + k];
            const int64_t gr = cr > 0 ? m.posRed : m.negRed;
            const int64_t gb = cb > 0 ? m.posBlue : m.negBlue;
            m.outCr[x + k] = int32_t(f * gr * cr / 16384);
            m.outCb[x + k] = int32_t(f * gb * cb / 16384);
        }
    }
    return x;
}

}  // namespace

void qlSuppressChromaLinePlain(const qlCSupLine& line, int32_t left, int32_t right)
{
    columns(line, left, right, left, right);
}

void qlSuppressChromaLine(const qlCSupLine& line, int32_t left, int32_t right)
{
    // A NaN or infinite exposure stays in the plain loop, where qlTruncate settles the result.
    // Below ten columns, what remains without the first and last is shorter than eight.
    if (!ProcessorHasAvx2() || !std::isfinite(line.exposure) || right - left < 9) {
        columns(line, left, right, left, right);
        return;
    }
    const int32_t from = line.reduced ? left : left + 1, to = line.reduced ? right : right - 1;
    // Empty in the reduced develop, which treats no column as an edge. For 0 ... 20 otherwise,
    // column 0 goes first, the eights take 1 ... 16, and the last call finishes 17 ... 20.
    columns(line, left, right, left, from - 1);
    const int32_t x = columnEights(line, from, to);
    columns(line, left, right, x, right);
}
