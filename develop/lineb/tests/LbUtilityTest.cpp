// Tone positions and splines, exact transfers, pixel turns, resampling and property lists,
// each against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ByteWriter.h"
#include "LbPropertyLists.h"
#include "LbStreamCalls.h"
#include "LbToneTables.h"
#include "streams/qlStreams.h"
#include "tonecurve/qlToneCurve.h"

using namespace devlibb;

namespace {

TEST(LbTone, SplineFollowsItsPoints)
{
    // Rising points whose natural spline overshoots between them.
    const qlDevT_Point points[] = {{0, 0}, {100, 1000}, {110, 1010}, {200, 4000}, {4095, 4095}};
    std::vector<uint16_t> table(4096);
    SplineTableFollowingPoints(points, 5, table.data(), 4096, 4096);
    for (size_t e = 1; e < table.size(); ++e) {
        ASSERT_GE(table[e], table[e - 1]) << e;
        // The first point at or beyond e - 1 bounds the entry.
        size_t t = 1;
        // Stops at the first point with x at or beyond e - 1, or at the last point. For e = 105
        // that is the point at 110, so the entry may not exceed 1010.
        while (t + 1 < 5 && points[t].x < int(e) - 1)
            ++t;
        ASSERT_LE(table[e], points[t].y) << e;
    }
    // The plain spline through (0, 0) and (4095, 4095) is the identity.
    const qlDevT_Point line[] = {{0, 0}, {4095, 4095}};
    SplineTableFollowingPoints(line, 2, table.data(), 4096, 4096);
    for (size_t e = 0; e < table.size(); ++e)
        ASSERT_EQ(table[e], e);
    // The start value 77 shows that a table of a single entry is really written.
    uint16_t one = 77;
    SplineTableFollowingPoints(line, 2, &one, 1, 4096);
    EXPECT_EQ(one, 0);
}

TEST(LbTone, PositionsBetweenTheAxes)
{
    // 255.9375 is 4095 / 16, so the curve runs from 16 at position 0 to 4095 at position 4095.
    const double k = std::log10(255.9375);
    for (uint16_t p : {uint16_t(0), uint16_t(100), uint16_t(2048), uint16_t(3000)})
        EXPECT_EQ(qlLogPosToNormalPos(p), uint16_t(std::floor(16 * std::pow(10.0, p * k / 4095)))) << p;
    // Positions below 16 are held at 0. Above that the result is 4095 * log10(p / 16) / k, rounded
    // down: 17 gives 44.77 and so 44, 32 gives 511.9 and so 511.
    EXPECT_EQ(qlNormalPosToLogPos(15), 0);
    EXPECT_EQ(qlNormalPosToLogPos(17), 44);
    EXPECT_EQ(qlNormalPosToLogPos(32), 511);
    EXPECT_EQ(qlNormalPosToLogPos(4095), 4095);
}

// A stream whose reads deliver nothing with status 0.
void NothingRead(void*, void*, uint32_t* length, qllStatus* status)
{
    *length = 0;
    *status = 0;
}

TEST(LbStreamCalls, ShortTransfersGetTheBaseCode)
{
    // All other members are null, so the write below has no callback to use and must still end in
    // its own code.
    qllStream empty{};
    empty.read = NothingRead;
    uint8_t buffer[8];
    qllStatus status = 0;
    // The callback reports success with 0 bytes, so the caller's base code plus 0xA7 has to come
    // from the length check. A short write adds 0xA8 instead.
    qlReadExact(&empty, buffer, 8, 0x5000000, &status);
    EXPECT_EQ(status, 0x50000A7);
    qlWriteExact(&empty, buffer, 8, 0x5000000, &status);
    EXPECT_EQ(status, 0x50000A8);
    qllStream* memory = qlCreateStepMemStream(64, 1, nullptr, nullptr);
    qlStreamOpen(memory, QLL_OPEN_WRITE, &status);
    // A complete transfer leaves the status at 0.
    qlWriteExact(memory, "abcdefgh", 8, 0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qlGetMemStreamLength(memory), 8u);
    EXPECT_EQ(qlStreamProgress(memory, 50, &status), 50);  // no progress callback: the code comes back
    qlDisposeMemStream(memory, 1);
}

TEST(LbPixels, TurnsOfATwoByThreeImage)
{
    // Source 2 wide, 3 high: pixel value = 10 * row + column.
    std::vector<uint8_t> source;
    // The rows are 0 1, 10 11 and 20 21. Only the first channel carries the value, which is why
    // the lambda below reads every third byte.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            source.insert(source.end(), {uint8_t(10 * r + c), 0, 0});
    std::vector<uint8_t> turned(source.size());
    auto first = [&](int i) { return turned[size_t(i) * 3]; };
    // Turn 1 is a quarter clockwise: the left column, read from the bottom up, becomes the top
    // row.
    qlRotateRgb(source.data(), turned.data(), 2, 3, 1);  // 3 wide, 2 high: row 0 = 20 10 0
    EXPECT_EQ((std::vector<int>{first(0), first(1), first(2), first(3), first(4), first(5)}),
              (std::vector<int>{20, 10, 0, 21, 11, 1}));
    // Turn 3 is a quarter the other way: the right column, read downwards, becomes the top row.
    qlRotateRgb(source.data(), turned.data(), 2, 3, 3);  // row 0 = 1 11 21
    EXPECT_EQ((std::vector<int>{first(0), first(1), first(2), first(3), first(4), first(5)}),
              (std::vector<int>{1, 11, 21, 0, 10, 20}));
    // A half turn keeps 2 x 3 and reverses the order of the pixels.
    qlRotateRgb(source.data(), turned.data(), 2, 3, 2);
    EXPECT_EQ((std::vector<int>{first(0), first(1), first(2), first(3), first(4), first(5)}),
              (std::vector<int>{21, 20, 11, 10, 1, 0}));
}

TEST(LbPixels, ResamplingStepsAndBorders)
{
    // The 144 bytes hold their own index, so no two are equal and a wrongly picked pixel shows up.
    std::vector<uint8_t> source(8 * 6 * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    std::vector<uint8_t> half(4 * 3 * 3);
    // With a step of exactly 2 nothing is blended: output pixel (1, 1) is source pixel (2, 2),
    // whose first byte is 54.
    qlResample8BitRgb(half.data(), 4, 3, source.data(), 8, 6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(half[(size_t(r) * 4 + c) * 3], source[(size_t(2 * r) * 8 + 2 * c) * 3]);
    // 4 x 4 to 3 x 3: step 4/3; the last pixel leans on the last source column and row.
    std::vector<uint16_t> big(4 * 4 * 3, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            big[(size_t(r) * 4 + c) * 3] = uint16_t(1000 * c);
    big[(3 * 4 + 3) * 3 + 1] = 60000;  // above 12 bits
    std::vector<uint16_t> small(3 * 3 * 3);
    qlResample12BitRgb(small.data(), 3, 3, big.data(), 4, 4);
    // Output column 2 lies at 2.667, between the source values 2000 and 3000, which gives 2666
    // after truncation.
    const double x2 = 2 * (4.0f / 3.0f);
    EXPECT_EQ(small[(2 * 3 + 2) * 3], uint16_t(1000 * x2));
    // The 60000 reaches the last output pixel with a weight of about 0.44, still far above 4095,
    // so the result has to be limited.
    for (size_t i = 1; i < small.size(); i += 3)
        EXPECT_LE(small[i], 4095);
}

TEST(LbPropertyLists, SplitStopsAtTheRunsEndAndFindsTheLast)
{
    qltest::ByteWriter w;
    // An item is a 16-bit id, a 32-bit data length and the data. The last one claims 100 bytes but
    // has 2, so the split must stop after three.
    w.u16(9).u32(2).u16(1);
    w.u16(134).u32(4).u32(7);
    w.u16(9).u32(2).u16(2);
    w.u16(5).u32(100).u16(0);  // runs past the data
    const qltest::Bytes run = w.take();
    // The finder is given no count; the zeroed array leaves nulls after the entries filled in.
    qlRuntimeTypeProperty* list[8] = {};
    const uint32_t n = qlSplitRuntimeProperties(uint32_t(run.size()),
                                                reinterpret_cast<const qlRuntimeTypeProperty*>(run.data()), list, 8);
    EXPECT_EQ(n, 3u);
    qlRuntimeTypeProperty* last = qlFindLastRuntimeProperty(list, 9);
    ASSERT_NE(last, nullptr);
    // Id 9 occurs twice, with the values 1 and 2, and the later one must be found.
    EXPECT_EQ(last->data[0], 2);
    EXPECT_EQ(qlFindLastRuntimeProperty(list, 58), nullptr);
    EXPECT_EQ(qlFindLastRuntimeProperty(nullptr, 9), nullptr);
    // A list with room for two takes two items and no more.
    EXPECT_EQ(qlSplitRuntimeProperties(uint32_t(run.size()), reinterpret_cast<const qlRuntimeTypeProperty*>(run.data()),
                                       list, 2),
              2u);
}

}  // namespace
