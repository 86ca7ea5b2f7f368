// What the runs drawn four pixels at a time share: SampleBase and SampleSource of four
// positions and WritePlain of four pixels, each lane the plain code's operations in its
// order. Only for functions built for AVX2 (QL_AVX2), which the processor has been asked for.
#pragma once

#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "dib/DibPick.h"
#include "renderers/WideLoops.h"
#include "renderers/PixelBlend.h"

// Four bilinear samples of the source: channel k of lane i in value[k], and bit i of
// `inside` set where SampleSource would have sampled (cx[i], cy[i]) rather than refused
// it. A lane outside samples pixel (0, 0) at (0, 0), which keeps every index it makes in
// range.
struct FourSamples {
    __m128i value[3];
    int inside;
};

// Which of four positions SampleBase takes, as a mask of 32-bit lanes, with their base
// pixels' columns and rows truncated into *c and *r. A position that is not a number or
// lies outside the 32-bit range, which SampleBase refuses before truncating, truncates
// here to the lowest int, whose pixel lies outside too.
QL_AVX2 inline __m128i InsideFour(const DibView& src, __m256d px, __m256d py, __m128i* c,
                                  __m128i* r)
{
    const __m128i lastColumn = _mm_set1_epi32(src.width - 1),
                  lastRow = _mm_set1_epi32(src.height - 1), none = _mm_set1_epi32(-1);
    *c = _mm256_cvttpd_epi32(px);
    *r = _mm256_cvttpd_epi32(py);
    return _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(*c, none), _mm_cmpgt_epi32(lastColumn, *c)),
        _mm_and_si128(_mm_cmpgt_epi32(*r, none), _mm_cmpgt_epi32(lastRow, *r)));
}

// Channel k of four 32-bit words that each hold the byte before a pixel and its three.
QL_AVX2 inline __m128i ChannelOf(__m128i words, int k)
{
    return _mm_and_si128(_mm_srl_epi32(words, _mm_cvtsi32_si128(8 * (k + 1))),
                         _mm_set1_epi32(255));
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

// SampleSource's sum of one channel of four lanes: corner[j] holds the channel of corner
// j (left-top, right-top, left-bottom, right-bottom) of each lane, w[j] its weight.
QL_AVX2 inline __m128i WeighCorners(const __m128i corner[4], const __m256d w[4])
{
    __m256d sum = _mm256_mul_pd(_mm256_cvtepi32_pd(corner[0]), w[0]);
    for (int j = 1; j < 4; ++j)
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_cvtepi32_pd(corner[j]), w[j]));
    return _mm256_cvttpd_epi32(_mm256_add_pd(sum, _mm256_set1_pd(0.5)));
}

// The samples of four lanes whose base pixels are (c[i], r[i]), with the corners read a
// lane at a time, since gathers cost more than loads here. A word holds the byte before
// the pixel too, which the DIB's header or the pixel before holds, and so never reads past
// the block. Each word goes into its vector straight from its load: a vector read back
// from four separate stores waits for all of them to leave the store buffer.
QL_AVX2 inline void SampleByLane(const DibView& src, __m128i c, __m128i r, const __m256d w[4],
                                 __m128i value[3])
{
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
    const __m128i words[4] = {CornerWords(top, left), CornerWords(top, right),
                              CornerWords(bottom, left), CornerWords(bottom, right)};
    for (int k = 0; k < 3; ++k) {
        const __m128i corner[4] = {ChannelOf(words[0], k), ChannelOf(words[1], k),
                                   ChannelOf(words[2], k), ChannelOf(words[3], k)};
        value[k] = WeighCorners(corner, w);
    }
}

// The lowest of four 32-bit lanes, in every lane.
QL_AVX2 inline __m128i LowestOf(__m128i v)
{
    v = _mm_min_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_min_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
}

// The same for lanes whose corners lie within five adjacent pixels of two or three
// adjacent source rows, as along a panorama row they mostly do: each source row's five
// pixels come in one 16-byte load (from the byte before them, which the DIB's header or
// the pixel before holds) and a byte shuffle picks every lane's channel out of it. False,
// with nothing done, where the lanes lie further apart.
QL_AVX2 inline bool SampleByWindow(const DibView& src, __m128i c, __m128i r, const __m256d w[4],
                                   __m128i value[3])
{
    const __m128i lowC = LowestOf(c), lowR = LowestOf(r);
    const __m128i d = _mm_sub_epi32(c, lowC), e = _mm_sub_epi32(r, lowR);
    const __m128i apart =
        _mm_or_si128(_mm_cmpgt_epi32(d, _mm_set1_epi32(3)), _mm_cmpgt_epi32(e, _mm_set1_epi32(1)));
    const int c0 = _mm_cvtsi128_si32(lowC), r0 = _mm_cvtsi128_si32(lowR);
    // The window's fifth pixel must lie in the view.
    if (!_mm_testz_si128(apart, apart) || c0 > src.width - 5)
        return false;
    const uint32_t* column = src.column + c0;
    if (!src.packed) {
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column));
        const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 1));
        const __m128i gap = _mm_xor_si128(_mm_sub_epi32(to, from), _mm_set1_epi32(3));
        if (!_mm_testz_si128(gap, gap))
            return false;
    }
    const auto window = [&](int j) {
        return _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(src.row[r0 + j] + column[0] - 1));
    };
    // Byte 1 + 3 d of a window is channel 0 of its pixel d, and channel k the same byte of
    // the window moved down by k; the other three bytes of each 32-bit lane are cleared.
    const __m128i left = _mm_or_si128(
        _mm_add_epi32(_mm_add_epi32(d, _mm_add_epi32(d, d)), _mm_set1_epi32(1)),
        _mm_set1_epi32(int(0x80808000u)));
    const __m128i right = _mm_add_epi32(left, _mm_set1_epi32(3));
    const __m128i upper = window(0), middle = window(1);
    const auto channel = [](__m128i bytes, int k) {
        return k == 0 ? bytes : k == 1 ? _mm_srli_si128(bytes, 1) : _mm_srli_si128(bytes, 2);
    };
    // A lane one row further down takes its top corners from the middle row and its
    // bottom ones from the lowest, which is only read when such a lane needs it.
    const __m128i down = _mm_cmpeq_epi32(e, _mm_set1_epi32(1));
    if (_mm_testz_si128(down, down)) {
        for (int k = 0; k < 3; ++k) {
            const __m128i top = channel(upper, k), bottom = channel(middle, k);
            const __m128i corner[4] = {
                _mm_shuffle_epi8(top, left), _mm_shuffle_epi8(top, right),
                _mm_shuffle_epi8(bottom, left), _mm_shuffle_epi8(bottom, right)};
            value[k] = WeighCorners(corner, w);
        }
        return true;
    }
    const __m128i lower = window(2);
    for (int k = 0; k < 3; ++k) {
        const __m128i top = channel(upper, k), mid = channel(middle, k),
                      bottom = channel(lower, k);
        __m128i corner[4];
        for (int side = 0; side < 2; ++side) {
            const __m128i at = side == 0 ? left : right;
            const __m128i m = _mm_shuffle_epi8(mid, at);
            corner[side] = _mm_blendv_epi8(_mm_shuffle_epi8(top, at), m, down);
            corner[2 + side] = _mm_blendv_epi8(m, _mm_shuffle_epi8(bottom, at), down);
        }
        value[k] = WeighCorners(corner, w);
    }
    return true;
}

QL_AVX2 inline FourSamples SampleFour(const DibView& src, const double* cx, const double* cy)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d px = _mm256_loadu_pd(cx), py = _mm256_loadu_pd(cy);
    __m128i c, r;
    const __m128i inside = InsideFour(src, px, py, &c, &r);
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
    const __m256d w[4] = {_mm256_mul_pd(mx, my), _mm256_mul_pd(dx, my), _mm256_mul_pd(mx, dy),
                          _mm256_mul_pd(dx, dy)};
    if (out.inside != 0xF || !SampleByWindow(src, c, r, w, out.value))
        SampleByLane(src, c, r, w, out.value);
    return out;
}

// The four lanes of v, which hold entries of a table (0 to 255), as indices: unsigned, so
// that they need no widening of their sign.
struct FourIndices {
    uint32_t at[4];

    QL_AVX2 explicit FourIndices(__m128i v)
        : at{uint32_t(_mm_cvtsi128_si32(v)), uint32_t(_mm_extract_epi32(v, 1)),
             uint32_t(_mm_extract_epi32(v, 2)), uint32_t(_mm_extract_epi32(v, 3))}
    {
    }
};

// Entries table[v[i]] of four lanes of indices, as doubles.
QL_AVX2 inline __m256d LookUpFour(const double* table, __m128i v)
{
    const FourIndices i(v);
    return _mm256_setr_pd(table[i.at[0]], table[i.at[1]], table[i.at[2]], table[i.at[3]]);
}

// The same from a table of bytes, as four 32-bit lanes.
QL_AVX2 inline __m128i LookUpFour(const unsigned char* table, __m128i v)
{
    const FourIndices i(v);
    return _mm_setr_epi32(table[i.at[0]], table[i.at[1]], table[i.at[2]], table[i.at[3]]);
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
    // The capped channels fit a byte, so packing them to bytes changes none: bytes 0-3
    // hold channel 0 of the four pixels, 4-7 channel 1, 8-11 channel 2, which a shuffle
    // puts in pixel order.
    const __m128i pack =
        _mm_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
    const __m128i narrow = _mm_packus_epi16(_mm_packus_epi32(channel[0], channel[1]),
                                            _mm_packus_epi32(channel[2], channel[2]));
    const __m128i packed = _mm_shuffle_epi8(narrow, pack);
    if (lanes == 0xF) {
        // Straight from the register: bytes read back from a copy on the stack wait for it.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target), packed);
        const int last = _mm_extract_epi32(packed, 2);
        std::memcpy(target + 8, &last, 4);
        return;
    }
    unsigned char bytes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), packed);
    for (int lane = 0; lane < 4; ++lane)
        if (lanes & (1 << lane))
            std::memcpy(target + 3 * lane, bytes + 3 * lane, 3);
}
