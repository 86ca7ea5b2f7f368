#include "renderers/InteriorRow.h"

#include <vector>

#include "renderers/CylinderTerms.h"
#include "renderers/WideSample.h"
#include "renderers/PixelBlend.h"

namespace {

// RatioFade of pixels x .. x + 3: the plain run's operations on four lanes in its order.
QL_AVX2 inline __m256d FadeFour(int x, __m256d from, __m256d span, __m256d spanIsZero,
                                __m256d share)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d num = _mm256_sub_pd(
        _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3))), from);
    __m256d q = _mm256_div_pd(num, span);
    q = _mm256_blendv_pd(q, one, _mm256_cmp_pd(q, one, _CMP_GT_OQ));
    const __m256d undefined = _mm256_and_pd(_mm256_cmp_pd(num, zero, _CMP_EQ_OQ), spanIsZero);
    q = _mm256_andnot_pd(undefined, q);
    const __m256d g = _mm256_mul_pd(q, share);
    return _mm256_and_pd(g, _mm256_cmp_pd(g, zero, _CMP_GT_OQ));
}

// The fades of a run of pixels, kept from row to row on each drawing thread: the rows of
// a photo mostly share their limits, and with them every pixel's fade, which then costs a
// load in place of a division.
class FadeRow {
public:
    // Fade of pixel x at fades[x - pos], for x from pos to stop rounded up to four.
    QL_AVX2 const double* For(double from, double span, double share, int pos, int stop)
    {
        const int count = (stop - pos + 3) / 4 * 4;
        if (from != m_from || span != m_span || share != m_share || pos < m_first ||
            pos + count > m_first + int(m_fades.size()) || m_fades.empty()) {
            // A row starting a little earlier or reaching a little further still finds
            // its fades.
            const int margin = 32;
            m_from = from, m_span = span, m_share = share;
            m_first = pos - margin;
            m_fades.resize(size_t(count + 2 * margin));
            const __m256d fromV = _mm256_set1_pd(from), spanV = _mm256_set1_pd(span),
                          shareV = _mm256_set1_pd(share);
            const __m256d spanIsZero =
                _mm256_castsi256_pd(_mm256_set1_epi64x(span == 0 ? -1 : 0));
            for (size_t i = 0; i < m_fades.size(); i += 4)
                _mm256_storeu_pd(&m_fades[i], FadeFour(m_first + int(i), fromV, spanV,
                                                        spanIsZero, shareV));
        }
        return m_fades.data() + (pos - m_first);
    }

private:
    double m_from = 0, m_span = 0, m_share = 0;
    int m_first = 0;
    std::vector<double> m_fades;  // pixel m_first + i
};

// Four pixels at a time. Every step is the plain run's operations on four lanes in its
// order, without fused multiply-adds, so each lane's value is the plain run's bit for
// bit; pixels outside the source are left as they are. Where the fade of all four is 0
// or 1 the sum is one of its terms exactly (the table's byte, or the sample), which is
// written without the arithmetic. Returns the first pixel not drawn, fewer than four
// before stop.
QL_AVX2 int DrawFours(const InteriorRow& row, double from, double span, int pos, int stop,
                      const double* cx, const double* cy, unsigned char* target)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const double share = row.ratio / 100.0;
    // Without correction every fade is 1; with a share of 0 every one is 0, since a
    // fraction times 0 is 0 or not a number, which counts as 0.
    const bool sampleOnly = !row.correct, tableOnly = row.correct && share == 0;
    thread_local FadeRow fadeRow;
    const double* fades =
        sampleOnly || tableOnly ? nullptr : fadeRow.For(from, span, share, pos, stop);

    int x = pos;
    for (; x + 4 <= stop; x += 4, cx += 4, cy += 4, target += 12) {
        const FourSamples s = SampleFour(*row.source, cx, cy);
        if (s.inside == 0)
            continue;
        __m128i out[3];
        const __m256d fade = sampleOnly ? one : fades ? _mm256_loadu_pd(fades + (x - pos)) : zero;
        const int faded = _mm256_movemask_pd(_mm256_cmp_pd(fade, zero, _CMP_NEQ_OQ));
        if (faded == 0) {
            for (int k = 0; k < 3; ++k)
                out[k] = CapFour(LookUpFour(row.table + 256 * k, s.value[k]), k);
        } else if (_mm256_movemask_pd(_mm256_cmp_pd(fade, one, _CMP_EQ_OQ)) == 0xF) {
            for (int k = 0; k < 3; ++k)
                out[k] = CapFour(s.value[k], k);
        } else {
            // FadeCorrect.
            const __m256d keep = _mm256_sub_pd(one, fade);
            for (int k = 0; k < 3; ++k) {
                const __m256d tabled = LookUpFour(row.values->value + 256 * k, s.value[k]);
                const __m256d sum =
                    _mm256_add_pd(_mm256_mul_pd(tabled, keep),
                                  _mm256_mul_pd(_mm256_cvtepi32_pd(s.value[k]), fade));
                out[k] = CapFour(_mm256_cvttpd_epi32(sum), k);
            }
        }
        StoreFour(target, out, s.inside);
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
