#include "qlP01MedianWide.h"

#include <immintrin.h>

#include <array>

#include "cpu/ProcessorFeatures.h"

namespace p01 {

namespace {

constexpr int kKeys = 25;  // the samples of a 5 x 5 window

// Batcher's merge exchange for n keys: it sorts any n, and its comparisons do not depend on the
// keys, so that every lane of a vector follows the same ones.
template <class Exchange>
constexpr void mergeExchange(int n, Exchange&& exchange)
{
    int t = 0;
    while ((1 << t) < n)
        ++t;
    for (int p = 1 << (t - 1); p > 0; p >>= 1) {
        int q = 1 << (t - 1), r = 0, d = p;
        for (;;) {
            for (int i = 0; i < n - d; ++i)
                if ((i & p) == r)
                    exchange(i, i + d);
            if (q == p)
                break;
            d = q - p;
            q >>= 1;
            r = p;
        }
    }
}

constexpr int exchangeCount()
{
    int count = 0;
    mergeExchange(kKeys, [&count](int, int) { ++count; });
    return count;
}

struct Pair {
    uint8_t low, high;
};

constexpr std::array<Pair, exchangeCount()> kNetwork = [] {
    std::array<Pair, exchangeCount()> pairs{};
    int k = 0;
    mergeExchange(kKeys, [&](int i, int j) { pairs[size_t(k++)] = {uint8_t(i), uint8_t(j)}; });
    return pairs;
}();

QL_AVX2 int32_t sixteens(const int16_t* const* w, int32_t x, int32_t end, int16_t* dst)
{
    for (; x + 15 < end; x += 16) {
        __m256i v[kKeys];
        for (int y = 0; y < 5; ++y)
            for (int k = 0; k < 5; ++k)
                v[y * 5 + k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w[y] + x + k - 2));
        for (const Pair& e : kNetwork) {
            const __m256i low = _mm256_min_epi16(v[e.low], v[e.high]);
            v[e.high] = _mm256_max_epi16(v[e.low], v[e.high]);
            v[e.low] = low;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), v[kKeys / 2]);
    }
    return x;
}

}  // namespace

int32_t VkfPlay_MedianFiveWide(const int16_t* const* window, int32_t x, int32_t end, int16_t* destination)
{
    return ProcessorHasAvx2() ? sixteens(window, x, end, destination) : x;
}

}  // namespace p01
