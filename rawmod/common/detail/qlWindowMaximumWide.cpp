#include <immintrin.h>

#include <algorithm>

#include "detail/qlNoiseWindow.h"

namespace {

constexpr int32_t kRun = 128;           // output columns worked per pass over the lines
constexpr int32_t kPrefetchAhead = 64;  // samples

QL_AVX2 inline __m256i loaded(const int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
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

}  // namespace

QL_AVX2 void qlWindowMaximumWide(const int32_t* const* lines, int32_t n, int32_t from, int32_t to, int32_t* out)
{
    const int32_t reach = n / 2;
    int32_t span = 1;  // the largest power of two not above n
    while (2 * span <= n)
        span *= 2;
    alignas(32) int32_t m[kRun + 32];
    for (int32_t x = from; x <= to; x += kRun) {
        const int32_t count = std::min(kRun, to - x + 1);
        const int32_t columns = count + n - 1;  // x - reach ... x + count - 1 + reach
        const int32_t first = x - reach;
        int32_t c = 0;
        for (; c + 8 <= columns; c += 8) {
            // As many streams as lines, more than the processor follows by itself: each is
            // fetched a few cache lines ahead.
            if ((c & 15) == 0)
                for (int32_t j = 0; j < n; ++j)
                    _mm_prefetch(reinterpret_cast<const char*>(lines[j] + first + c + kPrefetchAhead), _MM_HINT_T0);
            __m256i v = loaded(lines[0] + first + c);
            for (int32_t j = 1; j < n; ++j)
                v = _mm256_max_epi32(v, loaded(lines[j] + first + c));
            _mm256_store_si256(reinterpret_cast<__m256i*>(m + c), v);
        }
        for (; c < columns; ++c) {
            int32_t v = lines[0][first + c];
            for (int32_t j = 1; j < n; ++j)
                v = std::max(v, lines[j][first + c]);
            m[c] = v;
        }
        // After the pass for step s, m[i] is the maximum of columns i ... i + 2s - 1.
        for (int32_t step = 1, width = 1; 2 * width <= span; step *= 2, width *= 2)
            widen(m, columns - step, step);
        const int32_t other = n - span;  // the second run's start inside each window
        int32_t i = 0;
        for (; i + 8 <= count; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + i),
                                _mm256_max_epi32(loaded(m + i), loaded(m + i + other)));
        for (; i < count; ++i)
            out[x + i] = std::max(m[i], m[i + other]);
    }
}
