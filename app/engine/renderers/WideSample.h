// What the runs drawn four pixels at a time share: SampleSource of four positions and
// WritePlain of four pixels, each lane the plain code's operations in its order. Only for
// functions built for AVX2 (QL_AVX2), which the processor has been asked for.
#pragma once

#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "dib/DibPick.h"
#include "renderers/WideLoops.h"

// Four bilinear samples of the source: channel k of lane i in value[k], and bit i of
// `inside` set where SampleSource would have sampled (cx[i], cy[i]) rather than refused
// it. A lane outside samples pixel (0, 0) at (0, 0), which keeps every index it makes in
// range.
struct FourSamples {
    __m128i value[3];
    int inside;
};

// Channel k of four 32-bit words that each hold the byte before a pixel and its three.
QL_AVX2 inline __m256d ChannelOf(__m128i words, int k)
{
    return _mm256_cvtepi32_pd(_mm_and_si128(
        _mm_srl_epi32(words, _mm_cvtsi32_si128(8 * (k + 1))), _mm_set1_epi32(255)));
}

// The 32-bit words at rows[i] + columns[i] of the four lanes.
QL_AVX2 inline __m128i CornerWords(const unsigned char* const rows[4], const uint32_t columns[4])
{
    const auto word = [](const unsigned char* p) {
        int32_t w;
        std::memcpy(&w, p, 4);
        return w;
    };
    __m128i v = _mm_cvtsi32_si128(word(rows[0] + columns[0]));
    v = _mm_insert_epi32(v, word(rows[1] + columns[1]), 1);
    v = _mm_insert_epi32(v, word(rows[2] + columns[2]), 2);
    return _mm_insert_epi32(v, word(rows[3] + columns[3]), 3);
}

QL_AVX2 inline FourSamples SampleFour(const DibView& src, const double* cx, const double* cy)
{
    const __m256d low = _mm256_set1_pd(-2147483649.0), high = _mm256_set1_pd(2147483648.0);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0),
                  half = _mm256_set1_pd(0.5);
    const __m128i lastColumn = _mm_set1_epi32(src.width - 1),
                  lastRow = _mm_set1_epi32(src.height - 1), none = _mm_set1_epi32(-1);
    // The 32-bit lanes 0, 2, 4, 6 of a mask of four doubles.
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);

    const __m256d px = _mm256_loadu_pd(cx), py = _mm256_loadu_pd(cy);
    // SampleBase: the position finite and within 32 bits, then its base pixel inside.
    const __m256d finite =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(px, low, _CMP_GT_OQ),
                                    _mm256_cmp_pd(px, high, _CMP_LT_OQ)),
                      _mm256_and_pd(_mm256_cmp_pd(py, low, _CMP_GT_OQ),
                                    _mm256_cmp_pd(py, high, _CMP_LT_OQ)));
    const __m128i finite32 = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(finite), evens));
    __m128i c = _mm256_cvttpd_epi32(px), r = _mm256_cvttpd_epi32(py);
    const __m128i base = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(c, none), _mm_cmpgt_epi32(lastColumn, c)),
        _mm_and_si128(_mm_cmpgt_epi32(r, none), _mm_cmpgt_epi32(lastRow, r)));
    const __m128i inside = _mm_and_si128(finite32, base);
    FourSamples out;
    out.inside = _mm_movemask_ps(_mm_castsi128_ps(inside));
    if (out.inside == 0)
        return out;
    c = _mm_and_si128(c, inside);
    r = _mm_and_si128(r, inside);
    const __m256d inside64 = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(inside));
    const __m256d ex = _mm256_and_pd(_mm256_sub_pd(px, _mm256_cvtepi32_pd(c)), inside64);
    const __m256d ey = _mm256_and_pd(_mm256_sub_pd(py, _mm256_cvtepi32_pd(r)), inside64);
    const __m256d dx = _mm256_and_pd(ex, _mm256_cmp_pd(ex, zero, _CMP_GT_OQ));
    const __m256d dy = _mm256_and_pd(ey, _mm256_cmp_pd(ey, zero, _CMP_GT_OQ));
    const __m256d mx = _mm256_sub_pd(one, dx), my = _mm256_sub_pd(one, dy);
    const __m256d w00 = _mm256_mul_pd(mx, my), w10 = _mm256_mul_pd(dx, my),
                  w01 = _mm256_mul_pd(mx, dy), w11 = _mm256_mul_pd(dx, dy);

    // The four corners' words, a lane at a time, since gathers cost more than loads here.
    // A word holds the byte before the pixel too, which the DIB's header or the pixel
    // before holds, and so never reads past the block. Each word goes into its vector
    // straight from its load: a vector read back from four separate stores waits for all
    // of them to leave the store buffer.
    alignas(16) int cs[4], rs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cs), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(rs), r);
    const unsigned char* top[4];
    const unsigned char* bottom[4];
    uint32_t left[4], right[4];
    for (int lane = 0; lane < 4; ++lane) {
        top[lane] = src.row[rs[lane]] - 1;
        bottom[lane] = src.row[rs[lane] + 1] - 1;
        left[lane] = src.column[cs[lane]];
        right[lane] = src.column[cs[lane] + 1];
    }
    const __m128i q00 = CornerWords(top, left), q10 = CornerWords(top, right),
                  q01 = CornerWords(bottom, left), q11 = CornerWords(bottom, right);
    for (int k = 0; k < 3; ++k) {
        __m256d sum = _mm256_mul_pd(ChannelOf(q00, k), w00);
        sum = _mm256_add_pd(sum, _mm256_mul_pd(ChannelOf(q10, k), w10));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(ChannelOf(q01, k), w01));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(ChannelOf(q11, k), w11));
        out.value[k] = _mm256_cvttpd_epi32(_mm256_add_pd(sum, half));
    }
    return out;
}

// Entries table[v[i]] of four lanes of indices, as doubles.
QL_AVX2 inline __m256d LookUpFour(const double* table, __m128i v)
{
    alignas(16) int at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), v);
    return _mm256_setr_pd(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
}

// The same from a table of bytes, as four 32-bit lanes.
QL_AVX2 inline __m128i LookUpFour(const unsigned char* table, __m128i v)
{
    alignas(16) int at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), v);
    return _mm_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
}

// WritePlain's caps of four pixels' channels: 254 for channel 0, 255 for the others, and
// nothing below 0.
QL_AVX2 inline __m128i CapFour(__m128i v, int k)
{
    return _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(k == 0 ? 254 : 255));
}

// The four pixels' capped channels into the target, the pixels of `lanes` (bit i for
// pixel i) only.
QL_AVX2 inline void StoreFour(unsigned char* target, const __m128i channel[3], int lanes)
{
    // Bytes 1, 2, 3 of each of four 32-bit lanes packed into twelve.
    const __m128i pack =
        _mm_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
    const __m128i pixels = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi32(channel[0], 8), _mm_slli_epi32(channel[1], 16)),
        _mm_slli_epi32(channel[2], 24));
    unsigned char bytes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(pixels, pack));
    if (lanes == 0xF) {
        std::memcpy(target, bytes, 12);
        return;
    }
    for (int lane = 0; lane < 4; ++lane)
        if (lanes & (1 << lane))
            std::memcpy(target + 3 * lane, bytes + 3 * lane, 3);
}
