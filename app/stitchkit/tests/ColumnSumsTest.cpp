// The column sums of the box reduction: every form of the row pass against the sums worked
// out one by one, on random bytes and on sums about to wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ColumnSums.h"
#include "cpu/ProcessorFeatures.h"

using namespace stitchkit;

TEST(StitchColumnSums, EveryFormAddsEveryByteOfRowsOfAnyLength)
{
    struct Form {
        const char* name;
        void (*add)(uint16_t*, const uint8_t*, size_t);
        bool runs;
    } forms[] = {{"plain", AddRowToSumsPlain, true},
                 {"sse2", AddRowToSumsSse2, true},
                 {"avx2", AddRowToSumsAvx2, ProcessorHasAvx2()},
                 {"chosen", AddRowToSums, true}};
    std::mt19937 random(11);
    // Lengths around every multiple of the wide forms' steps, and a photo's row.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n)
        lengths.push_back(n);
    lengths.push_back(6000);
    lengths.push_back(6001);
    for (const Form& form : forms) {
        if (!form.runs)
            continue;
        for (size_t n : lengths) {
            SCOPED_TRACE(testing::Message() << form.name << ", " << n << " bytes");
            // A guard sum on either side shows a pass that reaches past the row.
            std::vector<uint16_t> sums(n + 2), expected(n + 2);
            std::vector<uint8_t> row(n);
            for (size_t i = 0; i < n + 2; ++i)
                sums[i] = uint16_t(random() % 4 == 0 ? 65535 - random() % 300 : random());
            for (uint8_t& byte : row)
                byte = uint8_t(random());
            for (size_t i = 0; i < n + 2; ++i)
                expected[i] = i == 0 || i == n + 1 ? sums[i] : uint16_t((sums[i] + row[i - 1]) % 65536);
            form.add(sums.data() + 1, row.data(), n);
            ASSERT_EQ(sums, expected);
        }
    }
}
