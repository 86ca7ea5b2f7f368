#include "renderers/RunReach.h"

#include "renderers/CRenderDib.h"
#include "renderers/WideSample.h"
#include "renderers/PixelBlend.h"

namespace {

// Four positions at a time; returns the first index of the four that holds one outside,
// or the first index not tried, fewer than four before n.
QL_AVX2 int FirstOutsideOfFours(const DibView& src, const double* cx, const double* cy, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i c, r;
        const __m128i inside =
            InsideFour(src, _mm256_loadu_pd(cx + i), _mm256_loadu_pd(cy + i), &c, &r);
        if (_mm_movemask_ps(_mm_castsi128_ps(inside)) != 0xF)
            return i;
    }
    return i;
}

}  // namespace

int FirstPositionOutsidePlain(const DibView& src, const double* cx, const double* cy, int n)
{
    for (int i = 0; i < n; ++i) {
        int c, r;
        if (!SampleBase(src, cx[i], cy[i], &c, &r))
            return i;
    }
    return n < 0 ? 0 : n;
}

int FirstPositionOutside(const DibView& src, const double* cx, const double* cy, int n)
{
    const int done = ProcessorHasAvx2() ? FirstOutsideOfFours(src, cx, cy, n) : 0;
    return done + FirstPositionOutsidePlain(src, cx + done, cy + done, n - done);
}
