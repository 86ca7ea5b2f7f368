#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cpu/ProcessorFeatures.h"
#include "registration/CandidateSums.h"

namespace {

struct Direct {
    std::vector<uint32_t> c, eS;
};

// Each candidate's window summed pixel by pixel, as the match's definition reads.
Direct SumDirectly(const std::vector<uint8_t>& T, const uint8_t* corner, int stride, int count,
                   int ww, int wh)
{
    Direct d{std::vector<uint32_t>(size_t(count)), std::vector<uint32_t>(size_t(count))};
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < wh; ++r)
            for (int q = 0; q < ww; ++q) {
                const uint32_t s = corner[r * stride + k + q];
                d.c[size_t(k)] += uint32_t(T[size_t(r * ww + q)]) * s;
                d.eS[size_t(k)] += s * s;
            }
    return d;
}

}  // namespace

// Rows of candidates as the searches make them (a few dozen of 7 x 7 and 9 x 9 windows)
// and the edges of the eight-at-a-time blocks: fewer than eight, a whole block, one
// over, an uneven tail; pixels over the whole byte range, the extremes included.
TEST(CandidateSums, EveryPathGivesEachWindowsSums)
{
    struct Case {
        int count, ww, wh;
    } cases[] = {{1, 1, 1},  {5, 3, 3},  {7, 9, 9},   {8, 7, 7},   {9, 9, 9},  {16, 5, 3},
                 {21, 9, 9}, {23, 1, 7}, {35, 7, 7},  {57, 7, 7},  {64, 9, 9}, {71, 15, 11}};
    std::mt19937 random(59);
    for (const Case& k : cases) {
        const int stride = k.count + k.ww + 5;  // rows longer than the span, as an image's are
        std::vector<uint8_t> image(size_t(stride) * (k.wh + 2));
        std::vector<uint8_t> T(size_t(k.ww) * k.wh);
        for (uint8_t& v : image)
            v = uint8_t(random());
        for (uint8_t& v : T)
            v = uint8_t(random());
        image[size_t(stride + 1)] = 255;
        T[0] = 255;
        const uint8_t* corner = image.data() + stride + 1;
        const Direct expected = SumDirectly(T, corner, stride, k.count, k.ww, k.wh);

        RowSums plain, chosen;
        SumCandidateRowPlain(T.data(), corner, stride, k.count, k.ww, k.wh, plain);
        SumCandidateRow(T.data(), corner, stride, k.count, k.ww, k.wh, chosen);
        EXPECT_EQ(plain.c, expected.c) << "count " << k.count << ", window " << k.ww << " x " << k.wh;
        EXPECT_EQ(plain.eS, expected.eS) << "count " << k.count << ", window " << k.ww << " x " << k.wh;
        EXPECT_EQ(chosen.c, expected.c) << "count " << k.count << ", window " << k.ww << " x " << k.wh;
        EXPECT_EQ(chosen.eS, expected.eS) << "count " << k.count << ", window " << k.ww << " x " << k.wh;
    }
    if (!ProcessorHasAvx2())
        GTEST_SKIP() << "no AVX2: only the plain path ran";
}

// Sums left in the room from a longer row before must not carry into a shorter one.
TEST(CandidateSums, ReusedRoomStartsAfresh)
{
    std::vector<uint8_t> image(64 * 9, 200), T(81, 100);
    RowSums sums;
    SumCandidateRow(T.data(), image.data(), 64, 40, 9, 9, sums);
    SumCandidateRow(T.data(), image.data(), 64, 12, 9, 9, sums);
    ASSERT_EQ(sums.c.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(sums.c[size_t(k)], 81u * 200 * 100) << k;
        EXPECT_EQ(sums.eS[size_t(k)], 81u * 200 * 200) << k;
    }
}
