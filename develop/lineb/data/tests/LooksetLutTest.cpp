/*
 * Checks the 1024-word colour table that holds a grid of 10 by 10 by 10 nodes. The tests go from
 * the place of a node, through the packing of one colour into a word, to whole tables and the
 * interpolated lookup. Expected values are worked out by hand or by a closed formula, but the
 * whole-table tests find their words through LutNodeWord and so depend on the first test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "LooksetLut.h"

namespace devlibb {
namespace {

// The cases fit eight banks of 128 words, one for each combination of low and high halves of the
// axes. Node (9, 9, 9) is 4 + 20 + 100 = 124 within bank 7, moved on by one for each high axis:
// 896 + 124 + 3 = 1023.
TEST(LooksetLut, NodesFillEightBanksAndLeaveTwentyFourWordsUnused)
{
    struct Case { int r, g, b, word; } cases[] = {
        {0, 0, 0, 0}, {9, 9, 9, 1023}, {1, 0, 0, 1}, {0, 0, 1, 25}, {5, 0, 0, 129}, {0, 5, 0, 257}, {0, 0, 5, 513}};
    for (const Case& c : cases)
        EXPECT_EQ(LutNodeWord(c.r, c.g, c.b), c.word) << c.r << c.g << c.b;
    std::set<int> words;
    for (int r = 0; r < 10; ++r)
        for (int g = 0; g < 10; ++g)
            for (int b = 0; b < 10; ++b)
                words.insert(LutNodeWord(r, g, b));
    // A thousand different words mean that no two nodes share one.
    EXPECT_EQ(words.size(), 1000u);
    EXPECT_EQ(*words.rbegin(), 1023);
}

TEST(LooksetLut, ColoursPackAsHalfStepYCbCr)
{
    EXPECT_EQ(RgbToLutWord(128, 128, 128), 1u << 28);  // Y 256, no chroma
    const uint32_t red = RgbToLutWord(255, 0, 0);
    // Luma of pure red is about 76, stored in half steps as 152 above bit 20.
    EXPECT_EQ(red >> 20, 152u);
    EXPECT_EQ((red >> 10) & 0x3FF, 936u);  // -88
    EXPECT_EQ(red & 0x3FF, 255u);
    EXPECT_EQ(red >> 30, 0u);
}

TEST(LooksetLut, UnpackingAndPackingRestoreEveryNodeAndClearTheRest)
{
    std::mt19937 random(11);
    LooksetLut table;
    for (uint32_t& w : table.words)
        w = random() & 0x3FFFFFFF;
    LooksetLutPlanes planes;
    UnpackLut(table, planes);
    LooksetLut packed;
    // Filled with ones, so that an unused word can be zero only if PackLut cleared it.
    std::memset(&packed, 0xFF, sizeof packed);
    PackLut(planes, packed);
    std::set<int> nodeWords;
    for (int r = 0; r < 10; ++r)
        for (int g = 0; g < 10; ++g)
            for (int b = 0; b < 10; ++b)
                nodeWords.insert(LutNodeWord(r, g, b));
    for (int w = 0; w < kLutWords; ++w)
        EXPECT_EQ(packed.words[w], nodeWords.count(w) ? table.words[w] : 0u) << w;
    // Chroma planes are signed.
    table.words[0] = (5u << 20) | (0x3FFu << 10) | 0x200u;
    UnpackLut(table, planes);
    EXPECT_EQ(planes.planes[0][0], 5);
    // Plane 1 comes from the lowest field and plane 2 from the middle one: 0x200 is 512 - 1024 =
    // -512, and 0x3FF is -1.
    EXPECT_EQ(planes.planes[1][0], -512);
    EXPECT_EQ(planes.planes[2][0], -1);
}

TEST(LooksetLut, GridsPackNodeByNode)
{
    static double planes[3][kLuckyNodes];
    for (int n = 0; n < kLuckyNodes; ++n) {
        // The three planes step differently, and the node checked below has three different
        // indices, so a swapped plane or axis would show.
        planes[0][n] = n % 289;
        planes[1][n] = (n * 7) % 289;
        planes[2][n] = (n * 13) % 289;
    }
    LooksetLut table;
    RgbTblToLut(planes, table);
    const int n = LuckyNodeIndex(6, 2, 9);
    EXPECT_EQ(table.words[LutNodeWord(6, 2, 9)], RgbToLutWord(planes[0][n], planes[1][n], planes[2][n]));
}

TEST(LooksetLut, TetrahedralLookupIsExactOnALinearTable)
{
    // Each plane a linear function of the node indices: every tetrahedron reproduces it, so
    // the lookup is 64 times the base value plus the weighted fractions, shifted by 6.
    LooksetLutPlanes planes;
    const int slope[3][3] = {{64, 128, 192}, {-64, 0, 128}, {3, -5, 7}};
    for (int r = 0; r < 10; ++r)
        for (int g = 0; g < 10; ++g)
            for (int b = 0; b < 10; ++b)
                for (int p = 0; p < 3; ++p)
                    planes.planes[p][LuckyNodeIndex(r, g, b)] = slope[p][0] * r + slope[p][1] * g + slope[p][2] * b;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(0, 300);
    for (int n = 0; n < 500; ++n) {
        double in[3] = {value(random), value(random), value(random)};
        int index[3], fraction[3];
        for (int c = 0; c < 3; ++c) {
            // Inputs above 255 count as 255. For 100 the index is 3 and the fraction 200 - 192 =
            // 8, in 64ths of a node step.
            int v = std::min(255, int(in[c]));
            index[c] = v / 32;
            fraction[c] = 2 * v - 64 * index[c];
        }
        int32_t out[3];
        LookupLutTetra(planes, in[0], in[1], in[2], out);
        for (int p = 0; p < 3; ++p) {
            int64_t sum = 0;
            for (int c = 0; c < 3; ++c)
                sum += slope[p][c] * (64 * index[c] + fraction[c]);
            // The shift rounds negative sums down, where a division by 64 would round them towards
            // zero.
            EXPECT_EQ(out[p], int32_t(sum >> 6));
        }
    }
    int32_t corner[3];
    // Multiples of 32 fall exactly on a node, here (2, 3, 1), so the stored value must come back
    // without any blending.
    LookupLutTetra(planes, 64, 96, 32, corner);
    EXPECT_EQ(corner[0], planes.planes[0][LuckyNodeIndex(2, 3, 1)]);
    int32_t clipped[3], top[3];
    LookupLutTetra(planes, 300, 0, 0, clipped);
    LookupLutTetra(planes, 255, 0, 0, top);
    EXPECT_EQ(clipped[0], top[0]);
}

}  // namespace
}  // namespace devlibb
