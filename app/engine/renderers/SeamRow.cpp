#include "renderers/SeamRow.h"

#include "renderers/CylinderTerms.h"
#include "renderers/WideSample.h"
#include "renderers/PixelBlend.h"

namespace {

// Channel k of four target pixels, whose twelve bytes are at `bytes`.
QL_AVX2 inline __m128i TargetChannel(__m128i bytes, int k)
{
    const __m128i spread = _mm_setr_epi8(char(k), -1, -1, -1, char(3 + k), -1, -1, -1,
                                         char(6 + k), -1, -1, -1, char(9 + k), -1, -1, -1);
    return _mm_shuffle_epi8(bytes, spread);
}

// Four pixels at a time, each lane the plain run's operations in its order. Returns
// where the run stopped: at its first pixel outside the source, or the first pixel not
// drawn, fewer than four before stop.
QL_AVX2 int SeamFours(const SeamRow& row, int nearLimit, int pos, int stop, const double* cx,
                      const double* cy, unsigned char* target)
{
    const int b = row.half;
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), nearV = _mm_set1_epi32(nearLimit),
                  bV = _mm_set1_epi32(b), minusB = _mm_set1_epi32(-b),
                  empty = _mm_set1_epi32(255);
    const __m256d one = _mm256_set1_pd(1.0), twoB = _mm256_set1_pd(2.0 * b),
                  midpoint = _mm256_set1_pd(0.5);
    int x = pos;
    for (; x + 4 <= stop; x += 4, cx += 4, cy += 4, target += 12) {
        const FourSamples s = SampleFour(*row.source, cx, cy);
        // The run ends at its first pixel outside.
        const int run = s.inside == 0xF ? 4 : __builtin_ctz(unsigned(~s.inside) & 0xFu);
        if (run == 0)
            return x;
        // SwitchCorrect.
        __m128i out[3];
        for (int k = 0; k < 3; ++k)
            out[k] = row.correct ? LookUpFour(row.table + 256 * k, s.value[k]) : s.value[k];
        // SeamRampRise of d = x - nearLimit.
        const __m128i d = _mm_sub_epi32(_mm_add_epi32(_mm_set1_epi32(x), lanes), nearV);
        const __m256d ramp =
            b > 0 ? _mm256_div_pd(_mm256_cvtepi32_pd(_mm_add_epi32(d, bV)), twoB) : midpoint;
        const __m256d below = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(minusB, d)));
        const __m256d past = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(d, bV)));
        const __m256d w = _mm256_andnot_pd(below, _mm256_blendv_pd(ramp, one, past));
        const __m256d keep = _mm256_sub_pd(one, w);

        // The twelve bytes straight into the register, the last four zero.
        int last;
        std::memcpy(&last, target + 8, 4);
        const __m128i held = _mm_insert_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(target)), last, 2);
        const __m128i isEmpty = _mm_cmpeq_epi32(TargetChannel(held, 0), empty);
        __m128i result[3];
        for (int k = 0; k < 3; ++k) {
            // WriteBlend over a written pixel, WritePlain over an empty one.
            const __m128i old = TargetChannel(held, k);
            const __m128i blended = _mm_add_epi32(
                _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(old), keep)),
                _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(out[k]), w)));
            result[k] = CapFour(_mm_blendv_epi8(blended, out[k], isEmpty), k);
        }
        StoreFour(target, result, (1 << run) - 1);
        if (run < 4)
            return x + run;
    }
    return x;
}

}  // namespace

int DrawSeamRowPlain(const SeamRow& row, int nearLimit, int pos, int stop, const double* cx,
                     const double* cy, unsigned char* target)
{
    const int first = pos;
    return CylinderSeamRun(row.table, row.correct, row.half, nearLimit, pos, stop,
                           [&](int x, unsigned char** t, SourceSample* s) {
                               *t = target + 3 * size_t(x - first);
                               return SampleSource(*row.source, cx[x - first], cy[x - first],
                                                   s);
                           });
}

int DrawSeamRow(const SeamRow& row, int nearLimit, int pos, int stop, const double* cx,
                const double* cy, unsigned char* target)
{
    if (!ProcessorHasAvx2() || stop - pos < 4)
        return DrawSeamRowPlain(row, nearLimit, pos, stop, cx, cy, target);
    // Where the wide run stopped at a pixel outside, the plain run stops at once.
    const int done = SeamFours(row, nearLimit, pos, stop, cx, cy, target);
    const int drawn = done - pos;
    return DrawSeamRowPlain(row, nearLimit, done, stop, cx + drawn, cy + drawn,
                            target + 3 * size_t(drawn));
}
