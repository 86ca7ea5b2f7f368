#include "GlobalMemory.h"
#include "port/RectFunctions.h"
#include "port/UniformBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

TEST(GlobalMemory, ZeroInitialisedBlockKeepsItsRequestedSize)
{
    HGLOBAL h = GlobalAlloc(GMEM_ZEROINIT, 16);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 16u);
    unsigned char zeros[16] = {};
    EXPECT_EQ(std::memcmp(GlobalLock(h), zeros, 16), 0);
    // Locking only returns the pointer: the block never moves.
    EXPECT_EQ(GlobalLock(h), MemUtil_GlobalLock(h));
    EXPECT_EQ(GlobalFree(h), 0u);
}

// Photograph-sized blocks are handed on from one use to the next; what the last owner
// wrote must never show through a zero-initialised block, whatever its size.
TEST(GlobalMemory, LargeZeroInitialisedBlocksAreZeroAfterOthersWereFreed)
{
    // Shrinking, then growing past every earlier block, as a merge's previews do: the
    // pages of a kept block are moved into the larger one.
    const unsigned long sizes[] = {12u << 20, 11u << 20, 12u << 20, 5u << 20, 12u << 20,
                                   1u << 20,  3u << 20,  7u << 20,  15u << 20, 31u << 20};
    for (unsigned long size : sizes) {
        SCOPED_TRACE(size);
        HGLOBAL h = GlobalAlloc(GHND, size);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(GlobalSize(h), size);
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(h));
        size_t nonZero = 0;
        for (unsigned long i = 0; i < size; ++i)
            nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        std::memset(GlobalLock(h), 0xA5, size);
        GlobalFree(h);
    }
    // Two held at once are two blocks.
    HGLOBAL a = GlobalAlloc(GHND, 12u << 20), b = GlobalAlloc(GHND, 12u << 20);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(GlobalLock(a), GlobalLock(b));
    GlobalFree(a);
    GlobalFree(b);
}

size_t BytesOtherThan(HGLOBAL h, unsigned char value)
{
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(h));
    size_t other = 0;
    for (unsigned long i = 0; i < GlobalSize(h); ++i)
        other += bytes[i] != value;
    return other;
}

// Uniform blocks share their pages until written: what one block's owner writes shows
// in no other block, held at the same time or made later, larger or smaller.
TEST(GlobalMemory, UniformBlocksHoldTheirValueWhateverOthersWrite)
{
    const unsigned long sizes[] = {100, 3u << 20, 7u << 20, 2u << 20};
    HGLOBAL written = GlobalAllocUniform(1u << 20, 255);
    ASSERT_NE(written, 0u);
    std::memset(GlobalLock(written), 7, 1u << 20);
    for (unsigned long size : sizes) {
        SCOPED_TRACE(size);
        HGLOBAL a = GlobalAllocUniform(size, 255), b = GlobalAllocUniform(size, 255);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        EXPECT_EQ(GlobalSize(a), size);
        EXPECT_EQ(BytesOtherThan(a, 255), 0u);
        std::memset(GlobalLock(a), 1, size);
        EXPECT_EQ(BytesOtherThan(b, 255), 0u);
        EXPECT_EQ(BytesOtherThan(a, 1), 0u);
        GlobalFree(a);
        GlobalFree(b);
    }
    EXPECT_EQ(BytesOtherThan(written, 7), 0u);
    HGLOBAL other = GlobalAllocUniform(5000, 9);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(BytesOtherThan(other, 9), 0u);
    GlobalFree(other);
    GlobalFree(written);
    GlobalReleaseKept();
    HGLOBAL again = GlobalAllocUniform(4096, 255);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(BytesOtherThan(again, 255), 0u);
    GlobalFree(again);
}

TEST(GlobalMemory, FreeingTheNullHandleDoesNothing)
{
    EXPECT_EQ(GlobalFree(0), 0u);
    EXPECT_EQ(MemUtil_GlobalFree(0), 0u);
}

TEST(GlobalMemory, InjectedFailureReturnsNullHandleOnce)
{
    GlobalAllocFailAfter(2);
    HGLOBAL first = GlobalAlloc(GHND, 8);
    HGLOBAL second = GlobalAlloc(GHND, 8);
    HGLOBAL third = MemUtil_GlobalAlloc(GHND, 8);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_NE(third, 0u);
    GlobalFree(first);
    GlobalFree(third);
}

struct RectCase {
    const char* name;
    tagRECT a, b;
    int intersectResult;
    tagRECT intersection;
    int unionResult;
    tagRECT unionRect;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class RectArithmetic : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectArithmetic, IntersectAndUnionFollowTheEmptinessRules)
{
    const RectCase& c = GetParam();
    tagRECT out{-1, -1, -1, -1};
    EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.intersectResult);
    EXPECT_EQ(out.left, c.intersection.left);
    EXPECT_EQ(out.top, c.intersection.top);
    EXPECT_EQ(out.right, c.intersection.right);
    EXPECT_EQ(out.bottom, c.intersection.bottom);
    out = tagRECT{-1, -1, -1, -1};
    EXPECT_EQ(UnionRect(&out, &c.a, &c.b), c.unionResult);
    EXPECT_EQ(out.left, c.unionRect.left);
    EXPECT_EQ(out.top, c.unionRect.top);
    EXPECT_EQ(out.right, c.unionRect.right);
    EXPECT_EQ(out.bottom, c.unionRect.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectArithmetic,
    ::testing::Values(
        // Touching edges do not intersect.
        RectCase{"TouchingEdges", {0, 0, 10, 10}, {10, 0, 20, 10}, 0, {0, 0, 0, 0}, 1, {0, 0, 20, 10}},
        RectCase{"Overlapping", {0, 0, 10, 10}, {5, 5, 20, 20}, 1, {5, 5, 10, 10}, 1, {0, 0, 20, 20}},
        // An inverted input gives nothing either way.
        RectCase{"InvertedInput", {10, 0, 0, 10}, {0, 0, 5, 5}, 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}},
        // An empty rectangle takes no part in a union.
        RectCase{"OneEmpty", {5, 5, 5, 9}, {0, 0, 2, 2}, 0, {0, 0, 0, 0}, 1, {0, 0, 2, 2}},
        RectCase{"BothEmpty", {5, 5, 5, 9}, {1, 1, 1, 1}, 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST(RectArithmetic, OutputMayBeAnInput)
{
    tagRECT a{0, 0, 10, 10}, b{5, 5, 20, 20};
    EXPECT_EQ(IntersectRect(&a, &a, &b), 1);
    EXPECT_EQ(a.left, 5);
    EXPECT_EQ(a.right, 10);
}
