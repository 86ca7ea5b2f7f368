// The sharpening curve's and the noise reductions' line loops built for AVX2 against their plain
// twins: every length around the eights, several start alignments, samples over the whole int32
// range as well as ordinary ones, and canaries beyond the columns that neither may write.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "colour/qlApcCurveLine.h"
#include "colour/qlApcGainLine.h"
#include "colour/qlBrightnessGainTable.h"
#include "detail/qlChromaNeighbourLine.h"
#include "detail/qlChromaSmoothLine.h"
#include "detail/qlMax3x3Line.h"
#include "detail/qlNoiseWindow.h"
#include "stages/qlGreenVerticalLine.h"

namespace noiselines {

// Feeds pairs of line functions the same random input and compares their whole output buffers,
// columns outside the range included. Buffers start out filled with this value, so a write past
// either end shows up as a changed element. The maximum and low pass tests also work out the
// expected line by direct loops, which catches an error that both twins share. Each test with
// random lines draws from one generator with a fixed seed, so a failure repeats, but an added or
// removed draw changes all the data after it. The final test checks the arithmetic for jumping the
// noise draws ahead.
constexpr int32_t kCanary = 0x5a5a5a5a;

// Ordinary samples fall in -spread to spread - 1: a spread of 3000 gives -3000 to 2999. With
// extremes on, about one sample in five is taken from the ends of the int32 range instead. With
// extremes off, the condition stops before its draw, so such a sample uses up a single number of
// the generator.
int32_t sampleOf(std::mt19937& rng, bool extremes, int32_t spread)
{
    if (extremes && rng() % 5 == 0) {
        // The last entry is drawn whether or not it is picked, so an extreme sample takes three
        // numbers from the generator: the test, this entry and the index.
        const int32_t ends[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, int32_t(rng())};
        return ends[rng() % 4];
    }
    // The doubling is done in 64 bits because a spread of 1 << 30 gives 1 << 31, one more than an
    // int32 can hold.
    return int32_t(int64_t(rng() % (2 * uint64_t(spread))) - spread);
}

std::vector<int32_t> randomLine(std::mt19937& rng, size_t count, bool extremes, int32_t spread)
{
    std::vector<int32_t> v(count);
    for (int32_t& s : v)
        s = sampleOf(rng, extremes, spread);
    return v;
}

TEST(NoiseAndCurveLines, TheSharpeningCurveMatchesItsPlainTwin)
{
    std::mt19937 rng(461);
    std::vector<int32_t> table(65536);
    // The remainder runs from 0 to 20000, so the entries run from -10000 to 10000 and the curve's
    // output takes both signs.
    for (int32_t& t : table)
        t = int32_t(rng() % 20001) - 10000;
    struct Case {
        int32_t brightness, divisor;
        int16_t coring;
        bool fromProduct;
        int32_t spread;
    };
    // Every brightness factor the develop can have, divisors that shift and that do not, and
    // coring levels whose products overflow 32 bits for the largest levels.
    const Case cases[] = {
        {0, 1, 12, false, 70000},    {0, 1, 12, true, 70000},       {-64, 2, 40, true, 200000},
        {-33, 1, -7, false, 70000},  {31, 4, 300, true, 1 << 22},   {32, 1, 5, false, 1 << 22},
        {63, 1, 32767, true, 70000}, {64, 2, -32768, false, 70000}, {64, 1, 0, true, 70000},
        {10, 3, 9, false, 70000},    {-64, -2, 9, true, 70000},     {40, 1 << 16, 100, false, 1 << 30},
    };
    for (const Case& c : cases) {
        // Integer division rounds towards zero, so a brightness of -33 gives 1 << (-1 + 5) = 16
        // and 31 gives 1 << 5 = 32. Over the cases the factor takes the values 8, 16, 32, 64 and
        // 128. The line's second field is held at 64 from brightness 32 up, while its fourth goes
        // on to 128 at brightness 64.
        const int32_t m = 1 << (c.brightness / 32 + 5);
        const qlApcCurveLine line{table.data(), c.brightness >= 32 ? 64 : m, c.divisor, m, c.coring, c.fromProduct};
        // Eight starts in a row put the first sample at each possible place within a vector of
        // eight int32 values. They begin at 1 so that column from - 1 exists for the canary check.
        for (int width = 1; width <= 40; ++width)
            for (int start = 1; start < 9; ++start) {
                const bool extremes = width % 3 == 0;
                // Eight elements remain after the last column, a whole AVX2 vector of int32, so a
                // store that runs on past the end lands in canaries and not outside the buffer.
                const size_t count = size_t(start + width + 8);
                const std::vector<int32_t> d = randomLine(rng, count, extremes, c.spread);
                const std::vector<int32_t> v = randomLine(rng, count, extremes, c.spread);
                std::vector<int32_t> wide(count, kCanary), plain(count, kCanary);
                const int32_t from = start, to = start + width - 1;
                qlApcCurveLineApply(line, d.data(), v.data(), wide.data(), from, to);
                qlApcCurveLinePlain(line, d.data(), v.data(), plain.data(), from, to);
                ASSERT_EQ(wide, plain) << "brightness " << c.brightness << " width " << width << " start " << start;
                // The comparison above would pass if both twins wrote the same value just outside
                // the range, so the two columns next to it are checked against the canary itself.
                EXPECT_EQ(wide[size_t(from - 1)], kCanary);
                EXPECT_EQ(wide[size_t(to + 1)], kCanary);
                // In place, as the stages shape their planes.
                std::vector<int32_t> inPlace = d;
                // Input and output are the same buffer here, so a block has to be read before its
                // results are stored over it. The plain result from separate buffers serves as the
                // reference.
                qlApcCurveLineApply(line, inPlace.data(), v.data(), inPlace.data(), from, to);
                for (int32_t x = from; x <= to; ++x)
                    ASSERT_EQ(inPlace[size_t(x)], plain[size_t(x)]) << x;
            }
    }
}

TEST(NoiseAndCurveLines, TheSharpeningGainMatchesItsPlainTwin)
{
    std::mt19937 rng(466);
    // Both tables hold noise over the full 16 bits and not a smooth curve, so a lookup that lands
    // one entry off will almost surely give a different gain.
    std::vector<uint16_t> positive(QL_BRIGHTNESS_GAIN_ENTRIES), negative(QL_BRIGHTNESS_GAIN_ENTRIES);
    for (size_t i = 0; i < positive.size(); ++i) {
        positive[i] = uint16_t(rng());
        negative[i] = uint16_t(rng());
    }
    struct Case {
        double brightness;
        bool wholeInside;
        int32_t spread;  // of the details; the luminance stays a picture's
    };
    const Case cases[] = {{1.0, false, 3000}, {1.37, true, 3000}, {2.0, false, 1 << 29}, {0.71, true, 1 << 29},
                          {1.9, false, 40}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int32_t L = 2; L < 10; ++L) {
                // With L starting at 2 and the buffers ending at R + 2, two columns of real
                // samples lie on either side of the range for the input lines.
                const int32_t R = L + width - 1;
                const size_t count = size_t(R + 3);
                const bool extremes = width % 3 == 0;
                std::vector<std::vector<int32_t>> in;
                for (int i = 0; i < 5; ++i)
                    in.push_back(randomLine(rng, count, extremes, c.spread));
                const std::vector<int32_t> y = randomLine(rng, count, false, 70000);
                struct Out {
                    std::vector<int32_t> gained, combined;
                } wide, plain;
                for (Out* o : {&wide, &plain}) {
                    o->gained.assign(count, kCanary);
                    o->combined.assign(count, kCanary);
                }
                // Builds the same line for either twin, with only the two output pointers
                // differing. It holds bare pointers into the vectors, so those must not be resized
                // between this call and the use of the line.
                const auto lineOf = [&](Out& o) {
                    return qlApcGainLine{in[0].data(),      in[1].data(),       in[2].data(),    in[3].data(),
                                         in[4].data(),      y.data(),           o.gained.data(), o.combined.data(),
                                         positive.data(),   negative.data(),    c.brightness,    c.wholeInside};
                };
                qlApcGainLineApply(lineOf(wide), L, R);
                qlApcGainLinePlain(lineOf(plain), L, R);
                ASSERT_EQ(wide.gained, plain.gained) << "width " << width << " left " << L;
                ASSERT_EQ(wide.combined, plain.combined) << "width " << width << " left " << L;
                EXPECT_EQ(wide.gained[size_t(R + 1)], kCanary);
                EXPECT_EQ(wide.gained[size_t(L - 1)], kCanary);
            }
}

// The window maximum against every value of every window, for the two window sizes the noise
// reductions use, wide and plain alike.
template <int N>
void checkWindowMaximum(std::mt19937& rng)
{
    // The window reaches this far to each side of its centre: 2 columns for N = 5 and 8 for N =
    // 17.
    constexpr int32_t reach = N / 2;
    // Widths go up one at a time to 40 and then by 37, that is 77, 114 and so on to 299, which
    // covers long lines with differing remainders without testing each length.
    for (int width = 1; width <= 300; width += width < 40 ? 1 : 37)
        for (int start = reach; start < reach + 8; start += 3) {
            // The window of the last column ends at start + width - 1 + reach, which is the last
            // element of the rows. Starting at reach or later does the same for the first column's
            // window.
            const size_t count = size_t(start + width + reach);
            std::vector<std::vector<int32_t>> rows;
            for (int j = 0; j < N; ++j)
                rows.push_back(randomLine(rng, count, width % 2 == 0, 1 << 16));
            const int32_t* lines[N];
            for (int j = 0; j < N; ++j)
                lines[j] = rows[size_t(j)].data();
            std::vector<int32_t> wide(count + 1, kCanary), plain(count + 1, kCanary), every(count + 1, kCanary);
            const int32_t from = start, to = start + width - 1;
            qlWindowMaximum<N>(lines, from, to, wide.data());
            qlWindowMaximumPlain<N>(lines, from, to, plain.data());
            // The expected maximum is found by visiting all N * N values. Columns outside the
            // range keep their canary in this buffer, so comparing whole buffers with it also
            // proves that neither twin wrote there.
            for (int32_t x = from; x <= to; ++x) {
                int32_t m = INT32_MIN;
                for (int j = 0; j < N; ++j)
                    for (int32_t i = x - reach; i <= x + reach; ++i)
                        m = std::max(m, lines[j][i]);
                every[size_t(x)] = m;
            }
            ASSERT_EQ(wide, every) << N << " width " << width << " start " << start;
            ASSERT_EQ(plain, every) << N << " width " << width << " start " << start;
        }
}

TEST(NoiseAndCurveLines, TheWindowMaximumIsTheLargestOfEveryWindow)
{
    std::mt19937 rng(462);
    checkWindowMaximum<5>(rng);
    checkWindowMaximum<17>(rng);
}

// The 3 x 3 maximum against every value of the neighbourhood inside the area, wide and plain.
TEST(NoiseAndCurveLines, TheThreeByThreeMaximumIsTheLargestInsideTheArea)
{
    std::mt19937 rng(465);
    for (int width = 1; width <= 40; ++width)
        for (int32_t L = 1; L < 9; ++L) {
            // The rows have one column of random samples on each side of L to R. A twin that let
            // those columns into the maximum would differ from the expected line whenever one of
            // them is the largest.
            const int32_t R = L + width - 1;
            const size_t count = size_t(R + 2);
            std::vector<std::vector<int32_t>> rows;
            for (int r = 0; r < 3; ++r)
                rows.push_back(randomLine(rng, count, width % 2 == 1, 1 << 16));
            const int32_t* lines[3] = {rows[0].data(), rows[1].data(), rows[2].data()};
            std::vector<int32_t> wide(count, kCanary), plain(count, kCanary), every(count, kCanary);
            qlMax3x3Line(lines, L, R, wide.data());
            qlMax3x3LinePlain(lines, L, R, plain.data());
            for (int32_t x = L; x <= R; ++x) {
                int32_t m = INT32_MIN;
                // The neighbourhood is cut off at the area's edges, so column L looks at L and L +
                // 1 only, and with a width of 1 the maximum is taken over the three values of a
                // single column.
                for (int r = 0; r < 3; ++r)
                    for (int32_t i = std::max(L, x - 1); i <= std::min(R, x + 1); ++i)
                        m = std::max(m, lines[r][i]);
                every[size_t(x)] = m;
            }
            ASSERT_EQ(wide, every) << "width " << width << " left " << L;
            ASSERT_EQ(plain, every) << "width " << width << " left " << L;
        }
}

TEST(NoiseAndCurveLines, TheChromaNeighboursMatchTheirPlainTwin)
{
    std::mt19937 rng(463);
    constexpr int32_t kWindow = qlChromaNeighbourLine::kWindow, reach = kWindow / 2;
    struct Case {
        // Some cases give low above high, as 300 and 40, and one spans the whole int16 range. Set
        // has to accept all of them, since the test stops when it returns false.
        int16_t low, high;  // of the detail ramp
        int32_t similarity;
        int64_t strength;
        int32_t spread;
        bool oneBlock;  // the window's lines in one allocation, as a plane keeps them
    };
    // Narrow spreads against a wide similarity take most draws, wide ones few.
    const Case cases[] = {
        {40, 300, 200, 5, 3000, true},      {-100, 100, 2047, 10, 1 << 20, false}, {300, 40, 50, 0, 3000, true},
        {0, 2, -2048, 7, 1 << 21, true},    {-32768, 32767, 900, 3, 70000, false}, {5, 6, 0, 5, 500, true},
        {100, 4000, 1000, 11, 3000, true},  {100, 4000, 1000, -1, 3000, false}, {-2000, 2000, 2047, 4, 400, true},
    };
    for (const Case& c : cases)
        for (int width = 1; width <= 44; ++width)
            for (int start = reach; start < reach + 8; start += 2) {
                // The last column's window ends exactly at the end of the row, and the first start
                // is at reach, so the window stays inside the buffers at both ends.
                const size_t count = size_t(start + width + reach);
                const bool extremes = width % 4 == 0;
                std::vector<int32_t> block1(count * kWindow), block2(count * kWindow);
                std::vector<std::vector<int32_t>> apart1, apart2;
                qlChromaNeighbourLine line{};
                for (int j = 0; j < kWindow; ++j) {
                    std::vector<int32_t> r1 = randomLine(rng, count, extremes, c.spread);
                    std::vector<int32_t> r2 = randomLine(rng, count, extremes, c.spread);
                    if (c.oneBlock) {
                        // The lines in a scrambled order inside the block.
                        const size_t at = size_t((j * 7) % kWindow) * count;
                        // The slot moves on by seven rows for each j, modulo kWindow. This gives
                        // every line a slot of its own as long as kWindow is not a multiple of 7;
                        // otherwise later lines would overwrite earlier ones.
                        std::copy(r1.begin(), r1.end(), block1.begin() + long(at));
                        std::copy(r2.begin(), r2.end(), block2.begin() + long(at));
                        line.c1[j] = block1.data() + at;
                        line.c2[j] = block2.data() + at;
                    } else {
                        apart1.push_back(std::move(r1));
                        apart2.push_back(std::move(r2));
                    }
                }
                // For separate allocations the pointers are taken in a second pass, once both
                // lists are complete. With one block they are already set and this loop does not
                // run.
                for (int j = 0; j < kWindow && !c.oneBlock; ++j) {
                    line.c1[j] = apart1[size_t(j)].data();
                    line.c2[j] = apart2[size_t(j)].data();
                }
                const std::vector<int32_t> detail = randomLine(rng, count, extremes, 5000);
                line.detail = detail.data();
                ASSERT_TRUE(line.ramp.Set(c.low, c.high));
                line.similarity = c.similarity;
                line.strength = c.strength;
                std::vector<int32_t> wide1(count, kCanary), wide2(count, kCanary);
                std::vector<int32_t> plain1(count, kCanary), plain2(count, kCanary);
                // Both generators start from one seed because the twins consume draws as they go.
                // Sharing a single generator would give the second twin other draws and so another
                // result.
                const uint32_t seed = uint32_t(rng());
                qlChromaNoiseDraws wideDraws, plainDraws;
                wideDraws.Seed(seed);
                plainDraws.Seed(seed);
                const int32_t from = start, to = start + width - 1;
                // The twins share one line description, and only its output pointers are changed
                // between the two calls, so inputs, ramp and strength are certain to be equal.
                line.out1 = wide1.data();
                line.out2 = wide2.data();
                qlChromaNeighbours(line, from, to, wideDraws);
                line.out1 = plain1.data();
                line.out2 = plain2.data();
                qlChromaNeighboursPlain(line, from, to, plainDraws);
                ASSERT_EQ(wide1, plain1) << "case " << (&c - cases) << " width " << width << " start " << start;
                ASSERT_EQ(wide2, plain2) << "case " << (&c - cases) << " width " << width << " start " << start;
                EXPECT_EQ(wide1[size_t(to + 1)], kCanary);
                // The next line goes on from the same draw.
                EXPECT_EQ(wideDraws.State(), plainDraws.State());
            }
}

TEST(NoiseAndCurveLines, TheChromaSmoothingMatchesItsPlainTwin)
{
    std::mt19937 rng(464);
    struct Case {
        int16_t low, high;
        int64_t strength;
        int32_t spread;
    };
    const Case cases[] = {{40, 300, 5, 3000},  {300, 40, 10, 1 << 20}, {-100, 100, 0, 1 << 21},
                          {0, 2, 7, 70000},    {100, 4000, 11, 3000},  {100, 4000, -2, 3000}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int start = 0; start < 8; ++start) {
                // A start of 0 leaves no column before the range, and a single one follows it, so
                // the inputs offer next to nothing beyond the columns being smoothed.
                const size_t count = size_t(start + width + 1);
                const bool extremes = width % 3 == 0;
                const std::vector<int32_t> above = randomLine(rng, count, extremes, c.spread);
                const std::vector<int32_t> centre = randomLine(rng, count, extremes, c.spread);
                const std::vector<int32_t> below = randomLine(rng, count, extremes, c.spread);
                const std::vector<int32_t> detail = randomLine(rng, count, extremes, 5000);
                // The output and the ramp are left empty here. Set must fill the ramp before the
                // first call, and the output is pointed at each twin's buffer in turn.
                qlChromaSmoothLine line{{above.data(), centre.data(), below.data()}, detail.data(), nullptr, {},
                                        c.strength};
                ASSERT_TRUE(line.ramp.Set(c.low, c.high));
                std::vector<int32_t> wide(count, kCanary), plain(count, kCanary);
                const int32_t from = start, to = start + width - 1;
                line.out = wide.data();
                qlChromaSmooth(line, from, to);
                line.out = plain.data();
                qlChromaSmoothPlain(line, from, to);
                ASSERT_EQ(wide, plain) << "case " << (&c - cases) << " width " << width << " start " << start;
                EXPECT_EQ(wide[size_t(to + 1)], kCanary);
            }
}

// The A filter's vertical low pass against the kernel's weighted sum of its site's lines.
TEST(NoiseAndCurveLines, TheGreenVerticalLowPassMatchesItsPlainTwinAndTheKernel)
{
    std::mt19937 rng(467);
    // Only the first four of seven symmetric taps are listed. In each kernel the taps used at one
    // site add up to 16: for the first, 1 + 7 + 7 + 1 and -2 + 20 - 2. After the division by 4, an
    // even area of 100 therefore comes out as 400 at both kinds of site.
    const int32_t kernels[][4] = {{1, -2, 7, 20}, {2, -5, 6, 26}, {0, 2, 8, 12}};
    for (const auto& k : kernels)
        for (bool rLine : {false, true})
            for (int width = 1; width <= 40; ++width)
                for (int start = 0; start < 8; ++start) {
                    const size_t count = size_t(start + width + 1);
                    std::vector<std::vector<int32_t>> rows;
                    for (int j = 0; j < 7; ++j)
                        rows.push_back(randomLine(rng, count, false, 1 << 20));
                    const int32_t* lines[7];
                    for (int j = 0; j < 7; ++j)
                        lines[j] = rows[size_t(j)].data();
                    std::vector<int32_t> wide(count, kCanary), plain(count, kCanary), kernel(count, kCanary);
                    const int32_t from = start, to = start + width - 1;
                    qlGreenVerticalLowPass(lines, k, rLine, from, to, wide.data());
                    qlGreenVerticalLowPassPlain(lines, k, rLine, from, to, plain.data());
                    for (int32_t x = from; x <= to; ++x) {
                        // Seven taps k0 k1 k2 k3 k2 k1 k0, each site keeping the taps of its colour.
                        const bool green = (x % 2 == 1) == rLine;
                        int64_t sum = 0;
                        for (int j = 0; j < 7; ++j) {
                            const int tap = j <= 3 ? j : 6 - j;
                            if ((j % 2 == 1) == green)
                                sum += int64_t(k[tap]) * lines[j][x];
                        }
                        // The division rounds towards zero, so a sum of -7 gives -1 where an
                        // arithmetic shift would give -2, and the wide loop has to match that for
                        // negative sums. The largest sum is about 36 * 2^20, so the cast to 32
                        // bits loses nothing.
                        kernel[size_t(x)] = int32_t(sum / 4);
                    }
                    ASSERT_EQ(wide, plain) << "width " << width << " start " << start << " r line " << rLine;
                    ASSERT_EQ(wide, kernel) << "width " << width << " start " << start << " r line " << rLine;
                }
}

// Jumping the generator ahead lands where as many single steps do.
TEST(NoiseAndCurveLines, AJumpOfTheDrawsIsThatManySteps)
{
    // A count of 0 asks for a jump that leaves the state as it was, and 15, 16 and 17 lie on both
    // sides of two vectors of eight.
    for (int n : {0, 1, 2, 15, 16, 17}) {
        qlChromaNoiseDraws stepped;
        stepped.Seed(12345u + uint32_t(n));
        for (int i = 0; i < n; ++i)
            stepped.Next();
        // When one step takes s to s * a + c, two take it to s * a * a + c * (a + 1), so any
        // number of steps folds into one multiplier and one increment. The check applies that pair
        // to the seed itself as the starting state.
        const qlChromaNoiseDraws::Jump j = qlChromaNoiseDraws::JumpOf(n);
        EXPECT_EQ(stepped.State(), (12345u + uint32_t(n)) * j.multiplier + j.increment) << n;
    }
}

}  // namespace noiselines
