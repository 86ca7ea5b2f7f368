// The line loops built for AVX2 against their plain twins: every length around the eights,
// every start alignment, samples over the whole int32 range as well as ordinary ones, and a
// canary after the last column that neither may write.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "colour/qlCSupLine.h"
#include "colour/qlHorizontalLowPass.h"
#include "colour/qlLuminanceMixLine.h"
#include "colour/qlMatrixLine.h"
#include "stages/qlHokanHorizontalRow.h"

namespace widelines {

// Runs each wide loop and its plain twin on the same random lines and compares their whole output
// buffers, not just the columns asked for. The outputs are filled with this value first, so a
// column written by only one twin shows up as a difference, and the separate canary checks catch
// both overrunning alike. Fixed seeds make a failure repeatable. One test differs: it holds the
// low pass against its formula, because agreement between twins does not prove either right.
constexpr int32_t kCanary = 0x5a5a5a5a;

// Ordinary samples run from -spread to spread - 1: a spread of 70000 gives -70000 to 69999. With
// extremes, about one in five is drawn from the whole int32 range instead. Twice the spread must
// be above 0 and fit in int32.
std::vector<int32_t> randomLine(std::mt19937& rng, size_t count, bool extremes, int32_t spread)
{
    std::vector<int32_t> v(count);
    for (int32_t& s : v)
        s = extremes && rng() % 5 == 0 ? int32_t(rng()) : int32_t(rng() % uint32_t(2 * spread)) - spread;
    return v;
}

TEST(WideLines, TheLowPassFiltersMatchTheirPlainTwins)
{
    std::mt19937 rng(451);
    for (const qlHorLpfTaps* filter : {&kQlHorLpf7, &kQlHorLpf9})
        for (int width = 1; width <= 40; ++width)
            for (int start = 4; start < 12; ++start) {
                // Widths 3, 6, 9 and so on up to 39 get the extreme samples, so overflow behaviour
                // has to match as well.
                const bool extremes = width % 3 == 0;
                // Starts begin at 4 because the nine-tap filter reads four columns to the left.
                // The eight spare columns cover its four on the right.
                const std::vector<int32_t> s = randomLine(rng, size_t(start + width + 8), extremes, 70000);
                std::vector<int32_t> wide(s.size(), kCanary), plain(s.size(), kCanary);
                qlHorizontalLowPass(s.data(), wide.data(), start, start + width - 1, *filter);
                qlHorizontalLowPassPlain(s.data(), plain.data(), start, start + width - 1, *filter);
                // Covers the untouched columns too, where both buffers still have to hold the
                // canary.
                ASSERT_EQ(wide, plain) << "width " << width << " start " << start;
                // Testing one buffer is enough, as the two have just been found equal.
                EXPECT_EQ(wide[size_t(start + width)], kCanary);
                EXPECT_EQ(wide[size_t(start - 1)], kCanary);
            }
}

// A straightforward filter of one column: the taps' weighted sum divided toward zero.
TEST(WideLines, TheLowPassIsTheWeightedSumDividedTowardZero)
{
    std::vector<int32_t> s(40);
    // A fixed pattern from -500 to 500, so that sums of both signs occur: column 0 holds -500,
    // column 1 holds -463.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int32_t(i * i * 37 % 1001) - 500;
    std::vector<int32_t> d(s.size());
    // Columns 4 to 35 of 40 leave the four neighbours the filter needs on either side.
    qlHorizontalLowPass(s.data(), d.data(), 4, 35, kQlHorLpf9);
    for (int x = 4; x <= 35; ++x) {
        // The weights add up to 28 + 2 * (21 + 18 + 7 + 4) = 128, so a constant line passes
        // unchanged.
        const int64_t sum = 28LL * s[x] + 21LL * (s[x - 1] + s[x + 1]) + 18LL * (s[x - 2] + s[x + 2]) +
                            7LL * (s[x - 3] + s[x + 3]) + 4LL * (s[x - 4] + s[x + 4]);
        // Integer division drops the fraction toward zero: a sum of -1 gives 0, where a shift by 7
        // would give -1.
        EXPECT_EQ(d[size_t(x)], int32_t(sum / 128)) << x;
    }
}

TEST(WideLines, TheLuminanceMixMatchesItsPlainTwin)
{
    std::mt19937 rng(452);
    // Random entries make a lookup at a wrong index very likely to show in the output.
    std::vector<uint16_t> table(8192);
    for (uint16_t& t : table)
        t = uint16_t(rng());
    struct Case {
        double exposure;
        bool reduced, withTable, greenIsMixed, wide;
    };
    // The five cases mix the switches rather than cover every combination; both settings of each
    // one occur.
    const Case cases[] = {
        {1.0, false, true, true, false},  {1.37, false, false, true, false}, {0.5, true, true, false, false},
        {2.0, true, false, false, true},  {1.9, false, true, true, true},
    };
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int start = 0; start < 8; ++start) {
                const size_t count = size_t(start + width + 8);
                // Wide samples clamp at both ends of the table; none overflows the sums, as no
                // sensor sample does.
                const int32_t spread = c.wide ? 1 << 22 : 70000;
                const std::vector<int32_t> red = randomLine(rng, count, false, spread);
                const std::vector<int32_t> blue = randomLine(rng, count, false, spread);
                const std::vector<int32_t> green = randomLine(rng, count, false, spread);
                struct Out {
                    std::vector<int32_t> mixed, linear, kept;
                } wide, plain;
                for (Out* o : {&wide, &plain}) {
                    // When green is mixed in place, the output buffer is also the input, so it
                    // starts as a copy of green. Each twin needs its own copy, since the first run
                    // overwrites it.
                    o->mixed = c.greenIsMixed ? green : std::vector<int32_t>(count, kCanary);
                    o->linear.assign(count, kCanary);
                    o->kept.assign(count, kCanary);
                }
                // The returned line holds bare pointers into the vectors, which must not be
                // resized while it is in use.
                const auto lineOf = [&](Out& o) {
                    return qlLuminanceMixLine{c.exposure,    -37,         45, 12, 77, 150, 29, c.reduced,
                                              c.withTable ? table.data() : nullptr, 8192, red.data(), blue.data(),
                                              c.greenIsMixed ? o.mixed.data() : green.data(), o.mixed.data(),
                                              o.linear.data(), o.kept.data()};
                };
                const int32_t left = start, right = start + width - 1;
                qlMixLuminanceLine(lineOf(wide), left, right);
                qlMixLuminanceLinePlain(lineOf(plain), left, right);
                ASSERT_EQ(wide.mixed, plain.mixed) << "width " << width << " start " << start;
                ASSERT_EQ(wide.linear, plain.linear) << "width " << width << " start " << start;
                ASSERT_EQ(wide.kept, plain.kept) << "width " << width << " start " << start;
                // Checked on linear rather than mixed, which holds green samples and no canary
                // when it is worked in place.
                EXPECT_EQ(wide.linear[size_t(right + 1)], kCanary);
            }
}

TEST(WideLines, TheChromaSuppressionMatchesItsPlainTwin)
{
    std::mt19937 rng(453);
    // Tables of the ranges the stage builds: factors up to the knee level, not only up to 127.
    std::vector<std::vector<int32_t>> tables(5, std::vector<int32_t>(1024));
    for (auto& t : tables)
        for (int32_t& v : t)
            v = int32_t(rng() % 4000);
    struct Case {
        double exposure;
        bool reduced, minChannel;
        int32_t spread;
    };
    // Covers exposure at, above and below 1, with the two widest spreads reaching about 16.8
    // million either way.
    const Case cases[] = {{1.0, false, false, 70000}, {1.37, false, true, 70000}, {0.5, true, true, 70000},
                          {2.0, true, false, 1 << 24}, {1.9, false, true, 1 << 24}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int start = 1; start < 9; ++start) {
                const size_t count = size_t(start + width + 8);
                const std::vector<int32_t> red = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> blue = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> green = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> cr = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> cb = randomLine(rng, count, false, c.spread);
                struct Out {
                    std::vector<int32_t> cr, cb, g;
                } wide, plain;
                for (Out* o : {&wide, &plain}) {
                    o->cr.assign(count, kCanary);
                    o->cb.assign(count, kCanary);
                    o->g.assign(count, kCanary);
                }
                // Everything but the three output pointers is the same for both twins, so any
                // difference comes from the loops.
                const auto lineOf = [&](Out& o) {
                    return qlCSupLine{tables[0].data(), tables[1].data(), tables[2].data(), tables[3].data(),
                                      tables[4].data(), 300, -200, 900, 1100, 1024, 980, c.minChannel, c.exposure,
                                      140, 90, 120, 70, c.reduced, red.data(), blue.data(), green.data(), cr.data(),
                                      cb.data(), o.cr.data(), o.cb.data(), o.g.data()};
                };
                const int32_t left = start, right = start + width - 1;
                qlSuppressChromaLine(lineOf(wide), left, right);
                qlSuppressChromaLinePlain(lineOf(plain), left, right);
                ASSERT_EQ(wide.cr, plain.cr) << "width " << width << " start " << start;
                ASSERT_EQ(wide.cb, plain.cb) << "width " << width << " start " << start;
                ASSERT_EQ(wide.g, plain.g) << "width " << width << " start " << start;
                EXPECT_EQ(wide.cr[size_t(right + 1)], kCanary);
                // The starts begin at 1 so that this column exists.
                EXPECT_EQ(wide.cr[size_t(left - 1)], kCanary);
            }
}

TEST(WideLines, TheDemosaicingsHorizontalRowsMatchTheirPlainTwins)
{
    std::mt19937 rng(454);
    // Each of the five plane numbers is tried, as the row function takes the plane as an argument.
    for (int plane = 0; plane < 5; ++plane)
        for (int width = 1; width <= 40; ++width)
            for (int left = 0; left < 6; ++left) {
                const int32_t right = left + width - 1;
                // The copy the stage interpolates from holds right + 5 columns.
                const std::vector<int32_t> o = randomLine(rng, size_t(right + 5), false, 70000);
                // Columns 0 to right + 3. The twins must agree on all of them, but the canary
                // itself is only demanded in the last; right + 1 and right + 2 are not checked
                // against it.
                std::vector<int32_t> wide(size_t(right + 4), kCanary), plain(wide);
                qlHokanHorizontalRow(o.data(), wide.data(), plane, left, right);
                qlHokanHorizontalRowPlain(o.data(), plain.data(), plane, left, right);
                ASSERT_EQ(wide, plain) << "plane " << plane << " width " << width << " left " << left;
                EXPECT_EQ(wide[size_t(right + 3)], kCanary);
            }
}

TEST(WideLines, TheMatrixFromTheMedianMatchesItsPlainTwin)
{
    std::mt19937 rng(455);
    // Each trial draws a new matrix, which then serves all widths and starts.
    for (int trial = 0; trial < 4; ++trial) {
        int16_t k[12];
        // Twelve signed weights from -4096 to 4095.
        for (int16_t& w : k)
            w = int16_t(int32_t(rng() % 8192) - 4096);
        for (int width = 1; width <= 40; ++width)
            for (int left = 0; left < 8; ++left) {
                const int32_t right = left + width - 1;
                // Inputs and outputs both end at right + 1. Unlike the tests with eight spare
                // columns, this leaves a wide loop no room to load a full eight past the end.
                const size_t count = size_t(right + 2);
                std::vector<std::vector<int32_t>> in;
                for (int i = 0; i < 6; ++i)
                    in.push_back(randomLine(rng, count, false, 1 << 18));
                struct Out {
                    std::vector<int32_t> y, cr, cb;
                } wide, plain;
                for (Out* o : {&wide, &plain}) {
                    o->y.assign(count, kCanary);
                    o->cr.assign(count, kCanary);
                    o->cb.assign(count, kCanary);
                }
                const auto lineOf = [&](Out& o) {
                    // The six inputs are passed in a fixed order and carry independent noise, so a
                    // twin that mixed two of them up would give other sums.
                    return qlMatrixLine{k, in[0].data(), in[1].data(), in[2].data(), in[3].data(), in[4].data(),
                                        in[5].data(), o.y.data(), o.cr.data(), o.cb.data()};
                };
                qlMatrixFromMedianLine(lineOf(wide), left, right);
                qlMatrixFromMedianLinePlain(lineOf(plain), left, right);
                ASSERT_EQ(wide.y, plain.y) << "width " << width << " left " << left;
                ASSERT_EQ(wide.cr, plain.cr) << "width " << width << " left " << left;
                ASSERT_EQ(wide.cb, plain.cb) << "width " << width << " left " << left;
                // The one column after the last, which is also the end of the buffer.
                EXPECT_EQ(wide.y[size_t(right + 1)], kCanary);
            }
    }
}

}  // namespace widelines
