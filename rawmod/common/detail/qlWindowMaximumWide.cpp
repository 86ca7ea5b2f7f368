#include <immintrin.h>

#include <algorithm>

#include "detail/qlNoiseWindow.h"

namespace {

constexpr int32_t kRun = 128;  // output columns worked per pass over the lines

QL_AVX2 inline __m256i loaded(const int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// m[c] = the maximum of column first + c over lines[0 ... count - 1], for c = 0 ... columns - 1;
// with a start, over it as well.
QL_AVX2 void columnMaxima(const int32_t* const* lines, int32_t count, int32_t first, int32_t columns,
                          const int32_t* start, int32_t* m)
{
    int32_t c = 0;
    for (; c + 8 <= columns; c += 8) {
        __m256i v = start ? loaded(start + c) : loaded(lines[0] + first + c);
        for (int32_t j = start ? 0 : 1; j < count; ++j)
            v = _mm256_max_epi32(v, loaded(lines[j] + first + c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + c), v);
    }
    for (; c < columns; ++c) {
        int32_t v = start ? start[c] : lines[0][first + c];
        for (int32_t j = start ? 0 : 1; j < count; ++j)
            v = std::max(v, lines[j][first + c]);
        m[c] = v;
    }
}

// m[i] = max(m[i], m[i + step]) for i = 0 ... count - 1, in order, so every m[i + step] read is
// still the earlier level's.
QL_AVX2 void widen(int32_t* m, int32_t count, int32_t step)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(m + i), _mm256_max_epi32(loaded(m + i), loaded(m + i + step)));
    for (; i < count; ++i)
        m[i] = std::max(m[i], m[i + step]);
}

// out[0 ... count - 1] = the maxima of the n-column windows over the column maxima m, which
// it reuses.
QL_AVX2 void windowsOfColumns(int32_t* m, int32_t n, int32_t count, int32_t* out)
{
    const int32_t columns = count + n - 1;
    int32_t span = 1;  // the largest power of two not above n
    while (2 * span <= n)
        span *= 2;
    // After the pass for step s, m[i] is the maximum of columns i ... i + 2s - 1.
    for (int32_t step = 1; 2 * step <= span; step *= 2)
        widen(m, columns - step, step);
    const int32_t other = n - span;  // the second run's start inside each window
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_max_epi32(loaded(m + i), loaded(m + i + other)));
    for (; i < count; ++i)
        out[i] = std::max(m[i], m[i + other]);
}

}  // namespace

QL_AVX2 void qlWindowMaximumWideLines(const int32_t* const* lines, int32_t n, int32_t count, int32_t from,
                                      int32_t to, int32_t* const* outs)
{
    const int32_t reach = n / 2;
    alignas(32) int32_t common[kRun + 32];
    alignas(32) int32_t m[kRun + 32];
    for (int32_t x = from; x <= to; x += kRun) {
        const int32_t width = std::min(kRun, to - x + 1);
        const int32_t columns = width + n - 1;  // x - reach ... x + width - 1 + reach
        const int32_t first = x - reach;
        // Lines count - 1 ... n - 1 lie in every output line's window; each output line adds
        // the lines before them and after them that its window reaches.
        columnMaxima(lines + count - 1, n - count + 1, first, columns, nullptr, common);
        for (int32_t i = 0; i < count; ++i) {
            if (count == 1) {
                windowsOfColumns(common, n, width, outs[i] + x);
                continue;
            }
            const int32_t* extra[8];
            int32_t e = 0;
            for (int32_t j = i; j < count - 1; ++j)
                extra[e++] = lines[j];
            for (int32_t j = n; j < n + i; ++j)
                extra[e++] = lines[j];
            columnMaxima(extra, e, first, columns, common, m);
            windowsOfColumns(m, n, width, outs[i] + x);
        }
    }
}

void qlWindowMaximumWide(const int32_t* const* lines, int32_t n, int32_t from, int32_t to, int32_t* out)
{
    qlWindowMaximumWideLines(lines, n, 1, from, to, &out);
}
