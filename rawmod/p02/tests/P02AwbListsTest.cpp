// The evaluation lists of the 110, 111 and 112 cameras' white balance: memory that cannot be
// had is an error with nothing kept, and the records take their sums from the driver's tables.
#include <gtest/gtest.h>

#include "memory/qlHandleMemory.h"
#include "qlP02AwbLists.h"
#include "qlRawModStatus.h"

namespace p02_awb_lists_test {

TEST(P02AwbLists, AnyListWithoutMemoryIsAnErrorAndNothingIsKept)
{
    for (uint32_t successes = 0; successes < 3; ++successes) {
        const uint32_t live = qlMemTestLiveBlocks();
        p02::AwbLists lists;
        qlMemTestFailAfter(successes);
        EXPECT_EQ(lists.Allocate(), QL_RAW_NO_MEMORY) << "failing allocation " << successes;
        qlMemTestClearFailure();
        EXPECT_EQ(lists.blocks, nullptr);
        EXPECT_EQ(lists.zones, nullptr);
        EXPECT_EQ(lists.centre, nullptr);
        EXPECT_EQ(qlMemTestLiveBlocks(), live) << "failing allocation " << successes;
    }
    const uint32_t live = qlMemTestLiveBlocks();
    {
        p02::AwbLists lists;
        ASSERT_EQ(lists.Allocate(), 0);
        EXPECT_EQ(qlMemTestLiveBlocks(), live + 3);
    }
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
}

TEST(P02AwbLists, RecordsTakeTheirSumsByRowAndZoneAndTheCentreAddsItsFourBlocks)
{
    // Every value names its place: block row r, word w of the row; zone word w.
    p02::AwbDriverSums sums;
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t w = 0; w < 40; ++w)
            sums.blocks[r][w] = 1000 * r + w;
    for (uint32_t w = 0; w < 40; ++w)
        sums.zones[w] = 50000 + w;
    p02::AwbLists lists;
    ASSERT_EQ(lists.Allocate(), 0);
    lists.Build(sums);

    // Block (column 5, row 2) is index 21: its channel sums at words 20 to 23 of row 2, its count
    // at word 37.
    const p02::AwbBlockRecord& b = lists.blocks[21];
    EXPECT_EQ(b.index, 21);
    EXPECT_EQ(b.sums[0], 2020u);
    EXPECT_EQ(b.sums[3], 2023u);
    EXPECT_EQ(b.count, 2037u);
    EXPECT_EQ(b.next, &lists.blocks[22]);
    EXPECT_EQ(b.previous, &lists.blocks[20]);
    EXPECT_EQ(lists.blocks[0].previous, nullptr);
    EXPECT_EQ(lists.blocks[63].next, nullptr);

    // Zone 6: sums at words 24 to 27, count at word 38.
    EXPECT_EQ(lists.zones[6].index, 6);
    EXPECT_EQ(lists.zones[6].sums[1], 50025u);
    EXPECT_EQ(lists.zones[6].count, 50038u);
    EXPECT_EQ(lists.zones[7].next, nullptr);

    // Centre: columns 3 and 4 of rows 3 and 4.
    uint32_t channel2 = 0, count = 0;
    for (uint32_t r : {3u, 4u})
        for (uint32_t c : {3u, 4u}) {
            channel2 += 1000 * r + 4 * c + 2;
            count += 1000 * r + 32 + c;
        }
    EXPECT_EQ(lists.centre->sums[2], channel2);
    EXPECT_EQ(lists.centre->count, count);
    EXPECT_EQ(lists.centre->next, nullptr);
    EXPECT_EQ(lists.centre->index, 0);
}

}  // namespace p02_awb_lists_test
