// A window's mean by multiplication: the whole-number quotient itself, for every sum a
// window of bytes can have that lies hardest against the next mean.
#include <gtest/gtest.h>

#include <cstdint>

#include "image/WindowMean.h"

TEST(WindowMean, IsTheQuotientRoundedDownForEveryWindowSize)
{
    // Every count up to past the largest one the multiplication serves, and beyond it a
    // few that must divide; at each, the sums at and just short of each multiple the
    // mean can reach near its ends, and all sums of the smallest windows.
    for (uint64_t count = 1; count <= 70000; count += count < 300 || count > 65000 ? 1 : 97) {
        const platform::WindowMean mean(count);
        for (uint64_t q : {uint64_t(0), uint64_t(1), uint64_t(127), uint64_t(254), uint64_t(255)})
            for (uint64_t n : {q * count, q * count + count - 1}) {
                if (n > 255 * count)
                    continue;
                ASSERT_EQ(mean(n), n / count) << n << " / " << count;
            }
        if (count <= 16)
            for (uint64_t n = 0; n <= 255 * count; ++n)
                ASSERT_EQ(mean(n), n / count) << n << " / " << count;
    }
    for (uint64_t count : {uint64_t(1) << 20, uint64_t(1) << 30})
        EXPECT_EQ(platform::WindowMean(count)(255 * count - 1), 254u);
}
