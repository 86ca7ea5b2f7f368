#include "renderers/InteriorRow.h"

#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "renderers/CylinderTerms.h"
#include "renderers/WideLoops.h"

namespace {

// Channel k of four pixels' words as doubles.
QL_AVX2 inline __m256d ChannelOf(__m128i words, int k)
{
    return _mm256_cvtepi32_pd(_mm_and_si128(
        _mm_srl_epi32(words, _mm_cvtsi32_si128(8 * (k + 1))), _mm_set1_epi32(255)));
}

// Four pixels at a time. Every step is the plain run's operation on four lanes in its
// order, without fused multiply-adds, so each lane's value is the plain run's bit for
// bit; pixels outside the source are left as they are. Returns the first pixel not
// drawn, fewer than four before stop.
QL_AVX2 int DrawFours(const InteriorRow& row, double from, double span, int pos, int stop,
                      const double* cx, const double* cy, unsigned char* target)
{
    const DibView& src = *row.source;
    const __m256d low = _mm256_set1_pd(-2147483649.0), high = _mm256_set1_pd(2147483648.0);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0),
                  half = _mm256_set1_pd(0.5);
    const __m128i lastColumn = _mm_set1_epi32(src.width - 1),
                  lastRow = _mm_set1_epi32(src.height - 1), none = _mm_set1_epi32(-1),
                  byte = _mm_set1_epi32(255), cap0 = _mm_set1_epi32(254),
                  lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m256d fromV = _mm256_set1_pd(from), spanV = _mm256_set1_pd(span),
                  share = _mm256_set1_pd(row.ratio / 100.0);
    const __m256d spanIsZero = _mm256_castsi256_pd(_mm256_set1_epi64x(span == 0 ? -1 : 0));
    // The 32-bit lanes 0, 2, 4, 6 of a mask of four doubles.
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    // Bytes 1, 2, 3 of each of four 32-bit lanes packed into twelve.
    const __m128i pack = _mm_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);

    int x = pos;
    for (; x + 4 <= stop; x += 4, cx += 4, cy += 4, target += 12) {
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
        const __m128i inside = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(c, none), _mm_cmpgt_epi32(lastColumn, c)),
            _mm_and_si128(_mm_cmpgt_epi32(r, none), _mm_cmpgt_epi32(lastRow, r)));
        const __m128i drawn = _mm_and_si128(finite32, inside);
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(drawn));
        if (mask == 0)
            continue;
        // Lanes outside sample pixel (0, 0) at (0, 0), which keeps every index they make
        // in range, and are not written.
        c = _mm_and_si128(c, drawn);
        r = _mm_and_si128(r, drawn);
        const __m256d drawn64 = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(drawn));
        const __m256d ex = _mm256_and_pd(_mm256_sub_pd(px, _mm256_cvtepi32_pd(c)), drawn64);
        const __m256d ey = _mm256_and_pd(_mm256_sub_pd(py, _mm256_cvtepi32_pd(r)), drawn64);
        const __m256d dx = _mm256_and_pd(ex, _mm256_cmp_pd(ex, zero, _CMP_GT_OQ));
        const __m256d dy = _mm256_and_pd(ey, _mm256_cmp_pd(ey, zero, _CMP_GT_OQ));
        const __m256d mx = _mm256_sub_pd(one, dx), my = _mm256_sub_pd(one, dy);
        const __m256d w00 = _mm256_mul_pd(mx, my), w10 = _mm256_mul_pd(dx, my),
                      w01 = _mm256_mul_pd(mx, dy), w11 = _mm256_mul_pd(dx, dy);

        // The four corners' words, a lane at a time, since gathers cost more than loads
        // here. A word holds the byte before the pixel too, which the DIB's header or the
        // pixel before holds, and so never reads past the block.
        alignas(16) int cs[4], rs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cs), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(rs), r);
        int32_t w[4][4];  // corner, lane
        for (int lane = 0; lane < 4; ++lane) {
            const unsigned char* top = src.row[rs[lane]] - 1;
            const unsigned char* bottom = src.row[rs[lane] + 1] - 1;
            const uint32_t c0 = src.column[cs[lane]], c1 = src.column[cs[lane] + 1];
            std::memcpy(&w[0][lane], top + c0, 4);
            std::memcpy(&w[1][lane], top + c1, 4);
            std::memcpy(&w[2][lane], bottom + c0, 4);
            std::memcpy(&w[3][lane], bottom + c1, 4);
        }
        const __m128i q00 = _mm_setr_epi32(w[0][0], w[0][1], w[0][2], w[0][3]),
                      q10 = _mm_setr_epi32(w[1][0], w[1][1], w[1][2], w[1][3]),
                      q01 = _mm_setr_epi32(w[2][0], w[2][1], w[2][2], w[2][3]),
                      q11 = _mm_setr_epi32(w[3][0], w[3][1], w[3][2], w[3][3]);

        __m256d fade = one;
        if (row.correct) {
            const __m256d num = _mm256_sub_pd(
                _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x), lanes)), fromV);
            __m256d q = _mm256_div_pd(num, spanV);
            q = _mm256_blendv_pd(q, one, _mm256_cmp_pd(q, one, _CMP_GT_OQ));
            const __m256d undefined =
                _mm256_and_pd(_mm256_cmp_pd(num, zero, _CMP_EQ_OQ), spanIsZero);
            q = _mm256_andnot_pd(undefined, q);
            const __m256d g = _mm256_mul_pd(q, share);
            fade = _mm256_and_pd(g, _mm256_cmp_pd(g, zero, _CMP_GT_OQ));
        }
        const __m256d keep = _mm256_sub_pd(one, fade);

        __m128i out[3];
        for (int k = 0; k < 3; ++k) {
            __m256d sum = _mm256_mul_pd(ChannelOf(q00, k), w00);
            sum = _mm256_add_pd(sum, _mm256_mul_pd(ChannelOf(q10, k), w10));
            sum = _mm256_add_pd(sum, _mm256_mul_pd(ChannelOf(q01, k), w01));
            sum = _mm256_add_pd(sum, _mm256_mul_pd(ChannelOf(q11, k), w11));
            const __m128i sample = _mm256_cvttpd_epi32(_mm256_add_pd(sum, half));
            // FadeCorrect: at g = 1 the table's term is zero and the sum the sample.
            alignas(16) int at[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(at), sample);
            const double* entries = row.values->value + 256 * k;
            const __m256d tabled =
                _mm256_setr_pd(entries[at[0]], entries[at[1]], entries[at[2]], entries[at[3]]);
            const __m256d faded = _mm256_add_pd(_mm256_mul_pd(tabled, keep),
                                                _mm256_mul_pd(_mm256_cvtepi32_pd(sample), fade));
            const __m128i v = _mm256_cvttpd_epi32(faded);
            out[k] = _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), k == 0 ? cap0 : byte);
        }
        // WritePlain, the three bytes of a pixel in bytes 1 to 3 of its lane.
        const __m128i pixels = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi32(out[0], 8), _mm_slli_epi32(out[1], 16)),
            _mm_slli_epi32(out[2], 24));
        const __m128i packed = _mm_shuffle_epi8(pixels, pack);
        if (mask == 0xF) {
            unsigned char bytes[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), packed);
            std::memcpy(target, bytes, 12);
            continue;
        }
        unsigned char bytes[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), packed);
        for (int lane = 0; lane < 4; ++lane)
            if (mask & (1 << lane))
                std::memcpy(target + 3 * lane, bytes + 3 * lane, 3);
    }
    return x;
}

}  // namespace

int DrawInteriorRowPlain(const InteriorRow& row, int nearLimit, int farLimit, int pos,
                         int stop, const double* cx, const double* cy, unsigned char* target)
{
    const int first = pos;
    return CylinderInteriorRun(row.table, row.correct, row.ratio, row.band, nearLimit, farLimit,
                               pos, stop,
                               [&](int x, unsigned char** t, SourceSample* s) {
                                   *t = target + 3 * size_t(x - first);
                                   return SampleSource(*row.source, cx[x - first],
                                                       cy[x - first], s);
                               });
}

int DrawInteriorRow(const InteriorRow& row, int nearLimit, int farLimit, int pos, int stop,
                    const double* cx, const double* cy, unsigned char* target)
{
    if (!ProcessorHasAvx2() || stop - pos < 4)
        return DrawInteriorRowPlain(row, nearLimit, farLimit, pos, stop, cx, cy, target);
    // CylinderInteriorRun's fade limits.
    const double from = double(nearLimit) + row.band;
    const double span = (double(farLimit) - row.band) - from;
    const int done = DrawFours(row, from, span, pos, stop, cx, cy, target);
    const int drawn = done - pos;
    return DrawInteriorRowPlain(row, nearLimit, farLimit, done, stop, cx + drawn, cy + drawn,
                                target + 3 * size_t(drawn));
}
