/*
 * Checks the string helpers at the edges of their buffers, including what they leave behind after
 * a refusal. The results seen here are 0 for success, 96 for an unusable buffer size, 98 for a
 * null pointer and 100 for text that does not fit.
 */
#include "strings/qlStringHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(StringHelpers, CopyAcceptsWhatFitsWithItsTerminatorAndLeavesRefusalsUntouched)
{
    // The array is larger than the capacity of 32 passed below, so the argument sets the limit,
    // not the real size.
    char dst[40];
    const std::string fits(31, 'a');
    const std::string tooLong(32, 'b');
    std::strcpy(dst, "old");
    EXPECT_EQ(qlStrCopy(dst, 32, fits.c_str()), 0);
    EXPECT_EQ(std::string(dst), fits);
    std::strcpy(dst, "old");
    EXPECT_EQ(qlStrCopy(dst, 32, tooLong.c_str()), 100);
    EXPECT_STREQ(dst, "old");
    // Even an empty text needs one byte for its terminator.
    EXPECT_EQ(qlStrCopy(dst, 0, ""), 100);
    EXPECT_EQ(qlStrCopy(nullptr, 32, "x"), 98);
    EXPECT_EQ(qlStrCopy(dst, 32, nullptr), 98);
}

TEST(StringHelpers, AppendNeedsRoomForBothTextsAndOneTerminator)
{
    char dst[16] = "abc";
    EXPECT_EQ(qlStrAppend(dst, 8, "defg"), 0);  // 3 + 4 + 1 == 8
    EXPECT_STREQ(dst, "abcdefg");
    // 7 + 1 + 1 = 9 bytes would be needed where 8 are allowed, so nothing is appended.
    EXPECT_EQ(qlStrAppend(dst, 8, "h"), 100);
    EXPECT_STREQ(dst, "abcdefg");
    EXPECT_EQ(qlStrAppend(nullptr, 8, "h"), 98);
    EXPECT_EQ(qlStrAppend(dst, 8, nullptr), 98);

    char unterminated[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(qlStrAppend(unterminated, sizeof unterminated, ""), 100)
        << "a destination without a terminator in its capacity is never measured past it";
}

TEST(StringHelpers, IntToStrWritesDecimalCutToTheBuffer)
{
    struct Case {
        int32_t value;
        uint32_t size;
        int result;
        const char* text;
    };
    // Sizes 1 and 37 are refused, while 2 and 36 work. Size 2 leaves one character beside the
    // terminator, so 12345 becomes "1" and -7 becomes "-", both with result 0.
    const Case cases[] = {
        {5, 1, 96, nullptr},          {5, 37, 96, nullptr},       {12345, 2, 0, "1"},
        {-7, 2, 0, "-"},              {-123, 5, 0, "-123"},       {INT32_MIN, 36, 0, "-2147483648"},
        {INT32_MAX, 36, 0, "2147483647"}, {0, 36, 0, "0"},
    };
    for (const Case& c : cases) {
        char buffer[40];
        // The filler shows whether a refused call wrote into the buffer.
        std::strcpy(buffer, "untouched");
        EXPECT_EQ(qlIntToStr(c.value, buffer, 0xDEAD, c.size), c.result) << c.value << " " << c.size;
        EXPECT_STREQ(buffer, c.text != nullptr ? c.text : "untouched") << c.value << " " << c.size;
    }
    EXPECT_EQ(qlIntToStr(1, nullptr, 0, 10), 98);
}

TEST(StringHelpers, ScaleRect4MultipliesEachFieldByFourWithWrap)
{
    // Four times 0x20000000 is 0x80000000, which reads as INT32_MIN; four times INT32_MIN has only
    // zeros in its low 32 bits.
    int32_t rect[4] = {1, -3, 0x20000000, INT32_MIN};
    EXPECT_EQ(qlScaleRect4(rect), 0);
    EXPECT_EQ(rect[0], 4);
    EXPECT_EQ(rect[1], -12);
    EXPECT_EQ(rect[2], INT32_MIN);
    EXPECT_EQ(rect[3], 0);
}

}  // namespace
