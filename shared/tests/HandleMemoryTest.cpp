/*
 * Checks the block allocator behind the streams: zero filling, recorded sizes, tolerance of
 * pointers it did not hand out, and the hook that makes a chosen allocation fail. The live block
 * count and the failure hook are shared state, so tests compare counts with a starting value and
 * the fixture disarms the hook afterwards.
 */
#include "memory/qlHandleMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class HandleMemory : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so an armed failure cannot spill into the next test.
    void TearDown() override { qlMemTestClearFailure(); }
};

TEST_F(HandleMemory, BlocksAreZeroFilledEvenWhenReusingDirtyMemory)
{
    // Dirty some blocks and give them back, so that the next ones are likely to reuse them.
    for (int round = 0; round < 4; ++round) {
        unsigned char* dirty = static_cast<unsigned char*>(qlAllocBlock(4096));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, 4096);
        qlFreeMem(dirty);
    }
    // 4096 matches the blocks dirtied above, the likeliest to be reused; 1 and 7 are sizes an
    // allocator would usually round up.
    for (uint32_t size : {1u, 7u, 4096u, 1u << 20}) {
        unsigned char* block = static_cast<unsigned char*>(qlAllocMem(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(std::all_of(block, block + size, [](unsigned char b) { return b == 0; })) << size;
        EXPECT_EQ(qlMemSize(block), size);
        EXPECT_EQ(qlFreeMem(block), 0);
    }
}

TEST_F(HandleMemory, SizeQueryAnswersTheSizeAskedForAndZeroForForeignPointers)
{
    // A request for 0 bytes still gives a block that has to be freed.
    void* empty = qlAllocMem(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(qlMemSize(empty), 0u);
    char* block = static_cast<char*>(qlAllocBlock(100));
    EXPECT_EQ(qlMemSize(block), 100u);
    EXPECT_EQ(qlMemSize(block + 1), 0u) << "an inner pointer is not a block";
    EXPECT_EQ(qlMemSize(nullptr), 0u);
    int local = 0;
    EXPECT_EQ(qlMemSize(&local), 0u);
    qlFreeMem(block);
    qlFreeMem(empty);
}

TEST_F(HandleMemory, FreeIgnoresNullForeignAndAlreadyFreedPointers)
{
    const uint32_t before = qlMemTestLiveBlocks();
    char* block = static_cast<char*>(qlAllocMem(64));
    EXPECT_EQ(qlMemTestLiveBlocks(), before + 1);
    int local = 0;
    // Real heap memory, but from another allocator.
    std::vector<char> heap(16);
    EXPECT_EQ(qlFreeMem(nullptr), 0);
    EXPECT_EQ(qlFreeMem(&local), 0);
    EXPECT_EQ(qlFreeMem(heap.data()), 0);
    EXPECT_EQ(qlFreeMem(block + 8), 0);
    EXPECT_EQ(qlMemTestLiveBlocks(), before + 1) << "nothing but our own block may be freed";
    EXPECT_EQ(qlFreeMem(block), 0);
    // Nothing is allocated between the two frees, so the address cannot have become a new block.
    EXPECT_EQ(qlFreeMem(block), 0) << "a second free of the same block is ignored";
    EXPECT_EQ(qlMemTestLiveBlocks(), before);
}

TEST_F(HandleMemory, FailureHookFailsExactlyTheChosenAllocationOnce)
{
    // The argument is how many allocations succeed first: 2 lets two pass and fails the third.
    // qlAllocMem and qlAllocBlock share the count.
    qlMemTestFailAfter(2);
    void* first = qlAllocMem(8);
    void* second = qlAllocBlock(8);
    void* third = qlAllocMem(8);
    void* fourth = qlAllocMem(8);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr) << "the hook fires once";
    for (void* block : {first, second, fourth})
        qlFreeMem(block);

    // 0 would fail the very next allocation, so the success below shows that clearing works.
    qlMemTestFailAfter(0);
    qlMemTestClearFailure();
    void* kept = qlAllocMem(8);
    EXPECT_NE(kept, nullptr) << "a cleared hook fails nothing";
    qlFreeMem(kept);
}

}  // namespace
