/*
 * Turns a run of columns of one panorama row into source positions, leaving only the height terms
 * and the divisions to work out per pixel. ProjectColumns gives the whole groups of four to
 * ProjectFours and the rest to ProjectColumnsPlain. Both read the same table and keep one order of
 * operations, so a position does not depend on which of them computed it.
 */
#include "renderers/ColumnProjection.h"

#include <immintrin.h>

#include "renderers/WideLoops.h"

namespace {

// a + b Y + c + d, added left to right.
QL_AVX2 inline __m256d Sum(__m256d a, __m256d b, __m256d Y, __m256d c, __m256d d)
{
    // Multiply and add stay separate: a fused one rounds once instead of twice and could differ
    // from the plain loop in the last bit.
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(a, _mm256_mul_pd(b, Y)), c), d);
}

// Four columns at a time, each lane the plain loop's operations in its order; returns
// the first column left, fewer than four before last.
QL_AVX2 int ProjectFours(const RenderGeometry& g, const ProjectionScale& s, double vy,
                         double c12, const double* terms, int count, int first, int last,
                         double* cx, double* cy)
{
    // The rows lie count apart, the table's full width, however short the run is.
    const double *e0 = terms, *e1 = e0 + count, *e2 = e1 + count, *e3 = e2 + count,
                 *e4 = e3 + count, *e5 = e4 + count, *e6 = e5 + count;
    const __m256d vyV = _mm256_set1_pd(vy), c12V = _mm256_set1_pd(c12);
    const __m256d T1 = _mm256_set1_pd(g.T[1]), T4 = _mm256_set1_pd(g.T[4]),
                  T7 = _mm256_set1_pd(g.T[7]);
    const __m256d f = _mm256_set1_pd(g.f), diag = _mm256_set1_pd(g.diag),
                  t3 = _mm256_set1_pd(g.t3), t4 = _mm256_set1_pd(g.t4),
                  t5 = _mm256_set1_pd(g.t5), ox = _mm256_set1_pd(s.ox),
                  oy = _mm256_set1_pd(s.oy);
    int i = first;
    // A run of fewer than four columns returns first untouched.
    for (; i + 4 <= last; i += 4) {
        const __m256d Y = _mm256_add_pd(_mm256_add_pd(vyV, _mm256_loadu_pd(e0 + i)), c12V);
        const __m256d K = Sum(_mm256_loadu_pd(e5 + i), T7, Y, _mm256_loadu_pd(e6 + i), t5);
        const __m256d X = Sum(_mm256_loadu_pd(e1 + i), T1, Y, _mm256_loadu_pd(e2 + i), t3);
        const __m256d H = Sum(_mm256_loadu_pd(e3 + i), T4, Y, _mm256_loadu_pd(e4 + i), t4);
        // Multiplying by a shared 1 / K would save a division but round differently from the plain
        // loop.
        const __m256d x = _mm256_mul_pd(_mm256_div_pd(_mm256_mul_pd(X, f), K), diag);
        const __m256d y = _mm256_mul_pd(_mm256_div_pd(_mm256_mul_pd(H, f), K), diag);
        _mm256_storeu_pd(cx + (i - first), _mm256_add_pd(x, ox));
        _mm256_storeu_pd(cy + (i - first), _mm256_add_pd(y, oy));
    }
    return i;
}

}  // namespace

void ProjectColumnsPlain(const RenderGeometry& g, const ProjectionScale& s, double vy,
                         double c12, const double* terms, int count, int first, int last,
                         double* cx, double* cy)
{
    const double *e0 = terms, *e1 = e0 + count, *e2 = e1 + count, *e3 = e2 + count,
                 *e4 = e3 + count, *e5 = e4 + count, *e6 = e5 + count;
    const double T1 = g.T[1], T4 = g.T[4], T7 = g.T[7];
    const double f = g.f, diag = g.diag, t3 = g.t3, t4 = g.t4, t5 = g.t5, ox = s.ox,
                 oy = s.oy;
    for (int i = first; i < last; ++i) {
        const double Y = vy + e0[i] + c12;
        const double K = e5[i] + T7 * Y + e6[i] + t5;
        cx[i - first] = (e1[i] + T1 * Y + e2[i] + t3) * f / K * diag + ox;
        cy[i - first] = (e3[i] + T4 * Y + e4[i] + t4) * f / K * diag + oy;
    }
}

void ProjectColumns(const RenderGeometry& g, const ProjectionScale& s, double vy, double c12,
                    const double* terms, int count, int first, int last, double* cx,
                    double* cy)
{
    // The processor is asked first because AVX2 instructions fault where they are not supported;
    // done = first then leaves the whole run to the plain loop.
    const int done =
        ProcessorHasAvx2() ? ProjectFours(g, s, vy, c12, terms, count, first, last, cx, cy)
                           : first;
    // With first 5 and last 15, the groups start at 5 and 9, done is 13, and columns 13 and 14 go
    // to cx[8] and cx[9].
    ProjectColumnsPlain(g, s, vy, c12, terms, count, done, last, cx + (done - first),
                        cy + (done - first));
}
