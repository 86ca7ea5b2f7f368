/*
 * Turns luminance and colour differences into tone-mapped colour freed of the black level, that
 * colour back into clamped differences, and those through a chroma gain and hue crossing. The
 * steps overwrite their own input lines, so a column must go through a step just once. In each
 * step an AVX2 loop takes groups of eight columns and returns the first column it left, from which
 * the plain loop finishes the line. Both loops must give identical values, so a change to the
 * arithmetic of one belongs in the other as well.
 */
#include "qlP02TarnColourLines.h"

#include <algorithm>
#include <cstdlib>

#include "colour/qlWideArithmetic.h"
#include "cpu/ProcessorFeatures.h"

namespace p02 {

namespace {

// A tone index is the clamped value plus 512, so these limits span 8191 + 512 + 1 = 8704 entries;
// widening them needs a longer tone table.
constexpr int32_t kBlack = 256, kLowest = -512, kHighest = 8191, kChromaLimit = 4095;
// Differences below this size index the first 256 entries of the chroma gain table.
constexpr int32_t kGainReach = 1 << 13;

// Green is solved from luminance = (307 r + 604 g + 113 b) / 1024. With luminance 1000 and
// differences 200 and -100, red is 1200, blue 900 and green 553900 / 604 = 917; less the black
// level they become 944, 644 and 661.
void rgbOnes(const qlTarnRgbLine& t, int32_t x, int32_t to)
{
    for (; x <= to; ++x) {
        // The results are complete before the first store, because p[0] holds the luminance until
        // red replaces it.
        const int32_t y = t.p[0][x], r = y + t.p[1][x], b = y + t.p[2][x];
        const int32_t g = (1024 * y - 307 * r - 113 * b) / 604;
        const int32_t rgb[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const int32_t v = std::clamp(rgb[c] - kBlack, kLowest, kHighest);
            t.p[c][x] = t.tone ? t.tone[v - kLowest] : v;
        }
    }
}

// v / d truncated toward zero, as the plain division: the quotient of two whole numbers below
// 2^31 in double precision never rounds across a whole number.
QL_AVX2 __m256i divideExactly(__m256i v, __m256d d)
{
    // A register holds four doubles, so the eight whole numbers are divided in two halves and
    // joined again in column order.
    const __m256d lo = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), d);
    const __m256d hi = _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)), d);
    return _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo));
}

QL_AVX2 __m256i toned(__m256i c, const int32_t* tone)
{
    const __m256i v = qlwide::clamped(_mm256_sub_epi32(c, _mm256_set1_epi32(kBlack)), kLowest, kHighest);
    return tone ? _mm256_i32gather_epi32(tone, _mm256_sub_epi32(v, _mm256_set1_epi32(kLowest)), 4) : v;
}

// The sums in 32 bits as the plain loop's. Returns the first column it left.
QL_AVX2 int32_t rgbEights(const qlTarnRgbLine& t, int32_t x, int32_t to)
{
    const __m256d d = _mm256_set1_pd(604.0);
    for (; x + 7 <= to; x += 8) {
        const __m256i y = qlwide::load(t.p[0] + x), dr = qlwide::load(t.p[1] + x), db = qlwide::load(t.p[2] + x);
        const __m256i r = _mm256_add_epi32(y, dr), b = _mm256_add_epi32(y, db);
        const __m256i sum = _mm256_sub_epi32(
            _mm256_sub_epi32(_mm256_slli_epi32(y, 10), _mm256_mullo_epi32(r, _mm256_set1_epi32(307))),
            _mm256_mullo_epi32(b, _mm256_set1_epi32(113)));
        const __m256i g = divideExactly(sum, d);
        qlwide::store(t.p[0] + x, toned(r, t.tone));
        qlwide::store(t.p[1] + x, toned(g, t.tone));
        qlwide::store(t.p[2] + x, toned(b, t.tone));
    }
    return x;
}

// The weights of either difference sum to zero, so a grey gives 0 and 0. The divisor 8192 is 1024
// * 8, which makes k = 8 the neutral blue scale: red 1000, green 600, blue 400 then give 221400 /
// 1024 = 216 and -171200 * 8 / 8192 = -167.
void chromaOnes(const qlTarnChromaLine& t, int32_t x, int32_t to)
{
    for (; x <= to; ++x) {
        const int32_t cr = (512 * t.r[x] - 429 * t.g[x] - 83 * t.b[x]) / 1024;
        const int32_t cb = (512 * t.b[x] - 172 * t.r[x] - 340 * t.g[x]) * t.k / 8192;
        t.g[x] = std::clamp(cr, -kChromaLimit - 1, kChromaLimit);
        t.b[x] = std::clamp(cb, -kChromaLimit - 1, kChromaLimit);
    }
}

// The sums and products in 32 bits as the plain loop's. Returns the first column it left.
QL_AVX2 int32_t chromaEights(const qlTarnChromaLine& t, int32_t x, int32_t to)
{
    const __m256i k = _mm256_set1_epi32(t.k);
    for (; x + 7 <= to; x += 8) {
        const __m256i r = qlwide::load(t.r + x), g = qlwide::load(t.g + x), b = qlwide::load(t.b + x);
        const __m256i cr = _mm256_sub_epi32(
            _mm256_sub_epi32(_mm256_slli_epi32(r, 9), _mm256_mullo_epi32(g, _mm256_set1_epi32(429))),
            _mm256_mullo_epi32(b, _mm256_set1_epi32(83)));
        const __m256i cb = _mm256_sub_epi32(
            _mm256_sub_epi32(_mm256_slli_epi32(b, 9), _mm256_mullo_epi32(r, _mm256_set1_epi32(172))),
            _mm256_mullo_epi32(g, _mm256_set1_epi32(340)));
        // The division has to truncate toward zero like the plain loop's: a bare arithmetic shift
        // would turn -1 / 1024 into -1 instead of 0.
        qlwide::store(t.g + x, qlwide::clamped(qlwide::divideByPowerOfTwo(cr, 10), -kChromaLimit - 1, kChromaLimit));
        qlwide::store(t.b + x, qlwide::clamped(qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cb, k), 13),
                                               -kChromaLimit - 1, kChromaLimit));
    }
    return x;
}

// A weight of 128 leaves the differences as they are. For cr = -640 and cb = 320 the index is 640
// / 32 = 20; with a weight of 64 there they become -320 and 160, and with a19 = 16 and the other
// factors 0, cr ends at -320 + 160 * 128 / 1024 = -300.
void gainOnes(const qlTarnChromaGainLine& t, int32_t x, int32_t to)
{
    for (; x <= to; ++x) {
        const int32_t w = t.gain[size_t(std::max(std::abs(t.cr[x]), std::abs(t.cb[x])) / 32)];
        const int32_t cr = t.cr[x] * w / 128, cb = t.cb[x] * w / 128;
        const int32_t kr = 8 * t.a19 + (cb < 0 ? 8 * t.a17 : 0);
        const int32_t kb = 8 * t.a18 + (cr < 0 ? 8 * t.a16 : 0);
        // Both crossings start from the scaled values; feeding the new cr into cb would change the
        // hue and part from the AVX2 loop.
        t.cr[x] = cr + cb * kr / 1024;
        t.cb[x] = cb + cr * kb / 1024;
    }
}

// The products in 32 bits as the plain loop's. An eight with a difference past the gain table's
// reach (one not from the clamp) goes one column at a time. Returns the first column it left.
QL_AVX2 int32_t gainEights(const qlTarnChromaGainLine& t, int32_t x, int32_t to)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i r19 = _mm256_set1_epi32(8 * t.a19), r17 = _mm256_set1_epi32(8 * t.a17);
    const __m256i b18 = _mm256_set1_epi32(8 * t.a18), b16 = _mm256_set1_epi32(8 * t.a16);
    for (; x + 7 <= to; x += 8) {
        const __m256i cr0 = qlwide::load(t.cr + x), cb0 = qlwide::load(t.cb + x);
        if (!qlwide::allWithin(kGainReach, cr0, cb0)) {
            gainOnes(t, x, x + 7);
            continue;
        }
        // The magnitudes are not negative here, so a logical shift by 5 equals the division by 32.
        const __m256i index = _mm256_srli_epi32(_mm256_max_epi32(_mm256_abs_epi32(cr0), _mm256_abs_epi32(cb0)), 5);
        const __m256i w = _mm256_i32gather_epi32(t.gain, index, 4);
        const __m256i cr = qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cr0, w), 7);
        const __m256i cb = qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cb0, w), 7);
        // The comparison gives all ones where cb is negative, so the mask adds either the second
        // factor or 0 without a branch.
        const __m256i kr = _mm256_add_epi32(r19, _mm256_and_si256(_mm256_cmpgt_epi32(zero, cb), r17));
        const __m256i kb = _mm256_add_epi32(b18, _mm256_and_si256(_mm256_cmpgt_epi32(zero, cr), b16));
        qlwide::store(t.cr + x, _mm256_add_epi32(cr, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cb, kr), 10)));
        qlwide::store(t.cb + x, _mm256_add_epi32(cb, qlwide::divideByPowerOfTwo(_mm256_mullo_epi32(cr, kb), 10)));
    }
    return x;
}

}  // namespace

void qlTarnRgbLinePlain(const qlTarnRgbLine& line, int32_t from, int32_t to)
{
    rgbOnes(line, from, to);
}

// The argument is evaluated before the call, so the eights are done when the plain loop starts.
// For columns 0 to 20 they cover 0 to 15 and the plain loop 16 to 20; without AVX2 it covers them
// all.
void qlTarnRgbLineApply(const qlTarnRgbLine& line, int32_t from, int32_t to)
{
    rgbOnes(line, ProcessorHasAvx2() ? rgbEights(line, from, to) : from, to);
}

void qlTarnChromaLinePlain(const qlTarnChromaLine& line, int32_t from, int32_t to)
{
    chromaOnes(line, from, to);
}

void qlTarnChromaLineApply(const qlTarnChromaLine& line, int32_t from, int32_t to)
{
    chromaOnes(line, ProcessorHasAvx2() ? chromaEights(line, from, to) : from, to);
}

void qlTarnChromaGainLinePlain(const qlTarnChromaGainLine& line, int32_t from, int32_t to)
{
    gainOnes(line, from, to);
}

void qlTarnChromaGainLineApply(const qlTarnChromaGainLine& line, int32_t from, int32_t to)
{
    gainOnes(line, ProcessorHasAvx2() ? gainEights(line, from, to) : from, to);
}

}  // namespace p02
