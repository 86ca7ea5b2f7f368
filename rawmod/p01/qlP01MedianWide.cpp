#include "qlP01MedianWide.h"

#include <immintrin.h>

#include <iterator>
#include <utility>

#include "cpu/ProcessorFeatures.h"
#include "qlP01WideLines.h"
#include "stages/qlMinMaxNetwork.h"

namespace p01 {

namespace {

constexpr int kKeys = 25;  // the samples of a 5 x 5 window

[[gnu::always_inline]] QL_AVX2 inline void exchange(__m256i& a, __m256i& b)
{
    const __m256i low = _mm256_min_epi16(a, b);
    b = _mm256_max_epi16(a, b);
    a = low;
}

// The network's exchanges with every index a constant: the registers stay registers, and the
// compiler keeps only the minima and maxima that the middle key depends on.
template <const auto& Network, size_t... K>
[[gnu::always_inline]] QL_AVX2 inline void exchanges(__m256i* v, std::index_sequence<K...>)
{
    (exchange(v[Network[K].low], v[Network[K].high]), ...);
}

QL_AVX2 int32_t sixteens(const int16_t* const* w, int32_t x, int32_t end, int16_t* dst)
{
    constexpr auto& network = kMergeExchangeNetwork<kKeys>;
    for (; x + 15 < end; x += 16) {
        // The merge-exchange network's comparisons do not depend on the keys, so every lane
        // follows the same ones.
        __m256i v[kKeys];
        for (int y = 0; y < 5; ++y)
            for (int k = 0; k < 5; ++k)
                v[y * 5 + k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w[y] + x + k - 2));
        exchanges<network>(v, std::make_index_sequence<std::size(network)>());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), v[kKeys / 2]);
    }
    return x;
}

}  // namespace

int32_t VkfPlay_MedianFiveWide(const int16_t* const* window, int32_t x, int32_t end, int16_t* destination)
{
    return VkfPlay_WideLines() ? sixteens(window, x, end, destination) : x;
}

}  // namespace p01
