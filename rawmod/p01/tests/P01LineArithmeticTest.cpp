// The point operations of the EC404_301 develop lines, each against a sample-by-sample
// computation of what the operation is (C++ division truncates toward zero, which is the
// rounding the operations promise), on random lines and on the edge cases that matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "qlP01LineArithmetic.h"

namespace p01_line_arithmetic_test {

using namespace p01;

constexpr uint16_t kLength = 96;

// The bounds are inclusive and must lie within the signed 16-bit range, or the cast would change
// the values drawn.
std::vector<int16_t> randomSigned(int lo, int hi, uint32_t seed, size_t n = kLength)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<int16_t> v(n);
    for (int16_t& x : v)
        x = int16_t(d(rng));
    return v;
}

// The range is moved down by 32768 to fit the signed generator and moved back afterwards: 0 to
// 65535 is drawn as -32768 to 32767. The bounds must therefore lie within 0 to 65535.
std::vector<uint16_t> randomUnsigned(int lo, int hi, uint32_t seed, size_t n = kLength)
{
    std::vector<uint16_t> v(n);
    const std::vector<int16_t> s = randomSigned(lo - 32768, hi - 32768, seed, n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint16_t(s[i] + 32768);
    return v;
}

// The argument is 64 bits wide so that a product reaches the clamp whole, without wrapping first.
int16_t clamp16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

// Cuts toward zero, so -1500 gives -1. Where the tests nest it, each step drops its own fraction,
// and merging the steps could change the last digit.
int64_t div1024(int64_t v)
{
    return v / 1024;
}

TEST(P01LineArithmetic, WhiteBalanceGainsFollowTheChannelOfEachSite)
{
    // Gains count in 1/512: 512 keeps a sample, 1024 doubles it. Four different values make a
    // mixed-up channel visible.
    const int32_t gains[4] = {700, 512, 1024, 1900};  // channels 0, 1, 2, 3
    // Two even and two odd rows show that the choice of channel depends on the parity of the row
    // alone.
    for (uint32_t row : {0u, 1u, 6u, 9u}) {
        std::vector<uint16_t> line = randomUnsigned(0, 65535, row + 1);
        // The largest sample makes the result pass 16 bits and wrap instead of clamping. On an
        // even row the gain is 1024: 65535 * 2 + 256 = 131326, stored as 254.
        line[0] = 65535;
        const std::vector<uint16_t> in = line;
        // Starting from -1 shows that the call itself sets the status to 0.
        int32_t status = -1;
        VkfPlay_ApplyWbGains(line.data(), kLength, row, gains, &status);
        EXPECT_EQ(status, 0);
        for (uint16_t i = 0; i < kLength; ++i) {
            // Even rows: channel 2 at even columns, 3 at odd; odd rows: 1 and 0.
            const int channel = row % 2 == 0 ? (i % 2 == 0 ? 2 : 3) : (i % 2 == 0 ? 1 : 0);
            // The division drops its fraction before 256 is added: a sample of 3 with gain 700
            // gives 2100 / 512 = 4, then 260.
            const uint64_t want = uint64_t(in[i]) * uint64_t(gains[channel]) / 512 + 256;
            EXPECT_EQ(line[i], uint16_t(want)) << "row " << row << " column " << i;
        }
    }
    std::vector<uint16_t> flat(8, 1000);
    const int32_t unity[4] = {512, 512, 512, 512};
    int32_t status = 0;
    VkfPlay_ApplyWbGains(flat.data(), 8, 0, unity, &status);
    EXPECT_EQ(flat, std::vector<uint16_t>(8, 1256)) << "gain 512 adds 256";
}

TEST(P01LineArithmetic, ClampsAddAndSubtractIn16Bits)
{
    std::vector<int16_t> d = randomSigned(-32768, 32767, 3), s = randomSigned(-32768, 32767, 4);
    // The operations work in place, so the input is kept for computing what to expect.
    const std::vector<int16_t> d0 = d;
    // The high bound comes before the low one. The sum is not wrapped before the clamp: 32767 +
    // 32767 gives 5000.
    VkfPlay_AddClamp(d.data(), s.data(), kLength, 5000, -7000);
    for (size_t i = 0; i < kLength; ++i)
        EXPECT_EQ(d[i], std::clamp<int32_t>(d0[i] + s[i], -7000, 5000));
    d = d0;
    // With the bounds crossed, the result is that of limiting to the high bound first and the low
    // one last: a sum of 0 becomes -10, then 10. std::clamp is not defined for crossed bounds, so
    // the expectation is a constant.
    VkfPlay_AddClamp(d.data(), s.data(), kLength, -10, 10);
    EXPECT_EQ(d, std::vector<int16_t>(kLength, 10)) << "low above high gives low";

    d = d0;
    VkfPlay_Clamp(d.data(), kLength, 8191, -8191);
    for (size_t i = 0; i < kLength; ++i)
        EXPECT_EQ(d[i], std::clamp<int32_t>(d0[i], -8191, 8191));

    // The last argument is what is subtracted, after the high and low bounds. Unlike the addition
    // above, the difference wraps to 16 bits before it is clamped. 1500 becomes 1501 and stops at
    // 1023, and -3 becomes -2 and is raised to 0.
    std::vector<int16_t> t = {32767, 0, 1500, -3, 600};
    VkfPlay_SubtractClamp(t.data(), 5, 1023, 0, -1);
    // 32767 - (-1) wraps to -32768 and is then below the low bound.
    EXPECT_EQ(t, (std::vector<int16_t>{0, 1, 1023, 0, 601}));
}

TEST(P01LineArithmetic, TheLevelGainWeighsTheSignalAndScalesNegativeResults)
{
    // Gains run from 200 to 3269 in units of 1/1024, so the signal is both weakened and
    // strengthened.
    std::vector<int16_t> table(1024);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = int16_t(200 + 3 * k);
    std::vector<int16_t> signal = randomSigned(-8191, 8191, 5);
    // Levels go past the last entry of the table, so that the bound on the index is used.
    std::vector<uint16_t> level = randomUnsigned(0, 1500, 6);
    const std::vector<int16_t> in = signal;
    VkfPlay_LevelGain(signal.data(), level.data(), kLength, table.data(), 1024, 0, 700, 1);
    for (size_t i = 0; i < kLength; ++i) {
        // Only negative results take the second factor. A signal of -1000 with a table gain of 824
        // gives -804, and then -804 * 700 / 1024 gives -549.
        int64_t t = div1024(int64_t(in[i]) * table[std::min<size_t>(level[i], 1023)]);
        if (t < 0)
            t = div1024(t * 700);
        EXPECT_EQ(signal[i], clamp16(t)) << i;
    }
    // Either one is enough to clear the line: kind 0x87 with the gain enabled, or kind 0 with it
    // disabled. The signal is restored before each call so that there is something to clear.
    for (const auto& [kind, enable] : {std::pair{uint8_t(0x87), 1}, std::pair{uint8_t(0), 0}}) {
        signal = in;
        VkfPlay_LevelGain(signal.data(), level.data(), kLength, table.data(), 1024, kind, 700, enable);
        EXPECT_EQ(signal, std::vector<int16_t>(kLength, 0));
    }
}

TEST(P01LineArithmetic, LookUpsTakeOddSymmetryAndBoundedIndices)
{
    // With 8192 entries, magnitudes up to 8191 stay inside the table.
    std::vector<int16_t> table(8192);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = int16_t(k / 3 + 7);
    std::vector<int16_t> v = randomSigned(-8191, 8191, 7);
    // Zero and a small negative value are set by hand. Entry 0 is 7, so zero is looked up as it is
    // and not forced to 0, while -5 gives the negated entry 5, which is -8.
    v[0] = 0;
    v[1] = -5;
    const std::vector<int16_t> in = v;
    VkfPlay_OddLookup(v.data(), kLength, table.data());
    for (size_t i = 0; i < kLength; ++i)
        EXPECT_EQ(v[i], in[i] < 0 ? -table[size_t(-in[i])] : table[size_t(in[i])]) << in[i];
    EXPECT_EQ(v[0], 7) << "zero looks up entry 0";

    std::vector<uint16_t> u = randomUnsigned(0, 20000, 8);
    const std::vector<uint16_t> uin = u;
    // The table falls from 8191 to 0, so each index past the end must give 0, the last entry.
    std::vector<uint16_t> utable(8192);
    for (size_t k = 0; k < utable.size(); ++k)
        utable[k] = uint16_t(8191 - k);
    // The last argument is the highest index allowed, not the number of entries.
    VkfPlay_LookupUnsigned(u.data(), kLength, utable.data(), 8191);
    for (size_t i = 0; i < kLength; ++i)
        EXPECT_EQ(u[i], utable[std::min<size_t>(uin[i], 8191)]);

    // Below the low bound the first entry is taken and above the high bound the last, with no
    // mirroring of negative values: -20 gives entry 0 and 9000 gives entry 8191.
    std::vector<int16_t> s = {-20, 0, 5, 9000};
    VkfPlay_LookupSigned(s.data(), 4, table.data(), 8191, 0);
    EXPECT_EQ(s, (std::vector<int16_t>{table[0], table[0], table[5], table[8191]}));
}

TEST(P01LineArithmetic, ChromaLimitScaleAndCrossMix)
{
    // The gain falls by one for every four steps of magnitude, from 1024 down to 24 at 4000 and
    // above.
    std::vector<int16_t> limit(8192);
    for (size_t m = 0; m < limit.size(); ++m)
        limit[m] = int16_t(1024 - std::min<size_t>(m / 4, 1000));
    std::vector<int16_t> a = randomSigned(-4095, 4095, 9), b = randomSigned(-4095, 4095, 10);
    const std::vector<int16_t> a0 = a, b0 = b;
    VkfPlay_ChromaLimit(a.data(), b.data(), kLength, limit.data());
    for (size_t i = 0; i < kLength; ++i) {
        // One gain, chosen by the larger magnitude, serves both lines and so keeps their
        // proportion but for rounding. With a = -400 and b = 100 it is 924, giving -360 and 90.
        const int g = limit[size_t(std::max(std::abs(a0[i]), std::abs(b0[i])))];
        EXPECT_EQ(a[i], (a0[i] < 0 ? -1 : 1) * (std::abs(a0[i]) * g / 1024));
        EXPECT_EQ(b[i], (b0[i] < 0 ? -1 : 1) * (std::abs(b0[i]) * g / 1024));
    }

    a = randomSigned(-32768, 32767, 11);
    b = randomSigned(-32768, 32767, 12);
    const std::vector<int16_t> a1 = a, b1 = b;
    // The first factor, 3000, belongs to the second line and the last, 700, to the first. A factor
    // of 3000 nearly triples the samples, so the clamp is reached.
    VkfPlay_ChromaScale(a.data(), b.data(), kLength, 3000, 700);
    for (size_t i = 0; i < kLength; ++i) {
        EXPECT_EQ(a[i], clamp16(div1024(int64_t(a1[i]) * 700)));
        EXPECT_EQ(b[i], clamp16(div1024(int64_t(b1[i]) * 3000)));
    }

    a = randomSigned(-4000, 4000, 13);
    b = randomSigned(-4000, 4000, 14);
    const std::vector<int16_t> a2 = a, b2 = b;
    // The first line uses the last entry, 90, and adds the -25 when the other line is negative.
    // The second uses 60 and adds 40 or, as the sign is turned, takes 60 + 40. A value of -1000 in
    // b changes a by -1000 * 520 / 1024 = -507.
    const VkfPlay_CrossMix mix{{40, -25, 60, 90}};
    VkfPlay_ChromaCrossMix(a.data(), b.data(), kLength, mix);
    for (size_t i = 0; i < kLength; ++i) {
        const int64_t A = a2[i], B = b2[i];
        // Each line takes the other's value from before the call.
        EXPECT_EQ(a[i], clamp16(A + div1024(B * (B < 0 ? 8 * (90 - 25) : 8 * 90))));
        EXPECT_EQ(b[i], clamp16(B + div1024(A * (A < 0 ? 8 * (60 + 40) : 8 * 60))));
    }
}

TEST(P01LineArithmetic, HighlightSuppressionSpreadsBrightLevelsThenScalesChroma)
{
    // Levels up to 300 keep the full gain of 1024. Above that it drops by one per level: 400 gives
    // 924 and 900 gives 424.
    std::vector<int16_t> table(1024);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = int16_t(k < 300 ? 1024 : 1324 - int(k));
    // A single bright level spreads radius samples to each side; 299 spreads nothing; a bright
    // level within the radius of an end is no centre.
    std::vector<uint16_t> level(24, 100);
    // With a radius of 2 this level covers samples 8 to 12. The 900 at sample 1 would need sample
    // -1, so it is not spread, though its own sample still takes its low gain.
    level[10] = 400;
    level[18] = 299;
    level[1] = 900;
    // The work line receives the spread levels and needs as many samples as the level line.
    std::vector<uint16_t> work(24, 0);
    std::vector<int16_t> a = randomSigned(-3000, 3000, 15, 24), b = randomSigned(-3000, 3000, 16, 24);
    const std::vector<int16_t> a0 = a, b0 = b;
    VkfPlay_HighlightChromaSuppress(a.data(), b.data(), level.data(), work.data(), 24, 2, table.data(), 128, 100);
    std::vector<uint16_t> spread = level;
    for (int i = 8; i <= 12; ++i)
        spread[size_t(i)] = 400;
    EXPECT_EQ(work, spread);
    for (size_t i = 0; i < 24; ++i) {
        // The factor 128 is neutral, as 8 * 128 = 1024, while 100 weakens the second line further:
        // at level 400 the gains are 924 and 721.
        const int64_t g = table[spread[i]];
        EXPECT_EQ(a[i], clamp16(div1024(div1024(8 * 128 * g) * a0[i]))) << i;
        EXPECT_EQ(b[i], clamp16(div1024(div1024(8 * 100 * g) * b0[i]))) << i;
    }
}

TEST(P01LineArithmetic, TheColourMatrixGivesRowsZeroTwoOneUnclampedAndLinesInterleave)
{
    // Each row of four adds up to 1024, so four equal inputs of 1000 give 1000 in each output.
    const VkfPlay_ColourMatrix m{{1200, -100, -50, -26, -300, 1500, 0, -176, 40, -400, 1384, 0}};
    // Inputs of up to 30000 can carry a result past 16 bits, where it wraps: 30000 in the first
    // line alone gives 35156 in row 0, stored as -30380.
    const std::vector<uint16_t> in0 = randomUnsigned(0, 30000, 17), in1 = randomUnsigned(0, 30000, 18),
                                in2 = randomUnsigned(0, 30000, 19), in3 = randomUnsigned(0, 30000, 20);
    std::vector<int16_t> A(kLength), B(kLength), C(kLength);
    VkfPlay_ColourMatrix4to3(in0.data(), in1.data(), in2.data(), in3.data(), A.data(), B.data(), C.data(), kLength, m);
    for (size_t i = 0; i < kLength; ++i) {
        // Unlike div1024 this rounds down, so a sum of -1 gives -1 and not 0.
        const auto row = [&](int r) {
            const int64_t s = int64_t(in0[i]) * m.m[4 * r] + int64_t(in1[i]) * m.m[4 * r + 1] +
                              int64_t(in2[i]) * m.m[4 * r + 2] + int64_t(in3[i]) * m.m[4 * r + 3];
            // An arithmetic shift: floor division.
            return int16_t(s >= 0 ? s / 1024 : -((-s + 1023) / 1024));
        };
        EXPECT_EQ(A[i], row(0));
        // The second output takes the matrix's third row and the third output its second, so the
        // rows may not be matched to the outputs in order.
        EXPECT_EQ(B[i], row(2));
        EXPECT_EQ(C[i], row(1));
    }

    const uint16_t r[3] = {1, 2, 3}, g[3] = {4, 5, 6}, bl[3] = {7, 8, 9};
    const uint16_t* lines[3] = {r, g, bl};
    uint16_t rgb[9] = {};
    VkfPlay_InterleaveLines(lines, 3, 3, rgb);
    EXPECT_EQ(std::vector<uint16_t>(rgb, rgb + 9), (std::vector<uint16_t>{1, 4, 7, 2, 5, 8, 3, 6, 9}));

    uint16_t to[5] = {0, 0, 0, 0, 99};
    const uint16_t from[5] = {1, 2, 3, 4, 5};
    // Only whole pairs are copied. Of five samples the last has no partner, so the 99 in the
    // destination stays.
    VkfPlay_CopySamplePairs(from, to, 5);
    EXPECT_EQ(std::vector<uint16_t>(to, to + 5), (std::vector<uint16_t>{1, 2, 3, 4, 99}));
}

}  // namespace p01_line_arithmetic_test
