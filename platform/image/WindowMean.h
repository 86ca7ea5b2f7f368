// The mean of a window of bytes, rounded down, by a multiplication instead of a division:
// the box reductions take one mean per pixel, and on small photos the division costs more
// than summing the window.
#pragma once

#include <cstdint>

namespace platform {

// With m = floor(2^40 / d) + 1 the product's error is below n / 2^40 <= 255 d / 2^40,
// less than the 1 / d that separates n / d from the next whole number while
// 255 d^2 < 2^40: for every window of fewer than 65536 bytes; larger ones divide.
class WindowMean {
public:
    explicit WindowMean(uint64_t count)
        : m_count(count), m_multiplier(count && count < kMostExact ? (uint64_t(1) << kShift) / count + 1 : 0)
    {
    }
    // n / count rounded down, n being a sum of `count` bytes.
    uint64_t operator()(uint64_t n) const { return m_multiplier ? (n * m_multiplier) >> kShift : n / m_count; }

private:
    static constexpr int kShift = 40;
    static constexpr uint64_t kMostExact = 65536;
    uint64_t m_count;
    uint64_t m_multiplier;
};

}  // namespace platform
