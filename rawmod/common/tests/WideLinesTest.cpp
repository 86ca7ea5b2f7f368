// The line loops built for AVX2 against their plain twins: every length around the eights,
// every start alignment, samples over the whole int32 range as well as ordinary ones, and a
// canary after the last column that neither may write.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "awb/qlAwbIntegration.h"
#include "colour/qlCSupLine.h"
#include "colour/qlChromaShapeLines.h"
#include "colour/qlColourLines.h"
#include "colour/qlHorizontalLowPass.h"
#include "colour/qlLuminanceCompLine.h"
#include "colour/qlLuminanceMixLine.h"
#include "colour/qlMatrixLine.h"
#include "colour/qlRgbOutLine.h"
#include "colour/qlToneLookupLine.h"
#include "colour/qlWhiteBalanceLine.h"
#include "detail/qlCoringLevelLine.h"
#include "detail/qlDetailBlendLine.h"
#include "detail/qlDetailGainTable.h"
#include "detail/qlSevenTapsLine.h"
#include "stages/qlAFilterLines.h"
#include "stages/qlGreenVerticalLine.h"
#include "stages/qlDirectionMapLine.h"
#include "stages/qlDirectionWeights.h"
#include "stages/qlHokanHorizontalRow.h"
#include "stages/qlHokanLines.h"
#include "stages/qlHorizontalTapsLine.h"
#include "stages/qlHokanVHLines.h"

namespace widelines {

// Checks line loops in pairs: a seeded generator fills input lines, the wide loop and its plain
// twin run over separate but equal buffers, and the whole buffers are compared, so a column that
// just one of them touches shows up too. That comparison can't see a column both loops overwrite
// alike, hence the separate looks at the canary beside the range. A second kind of test works the
// expected values out from a formula, which catches a mistake shared by both twins. Each test
// seeds its own generator, so a failure comes back with the same samples; adding a draw shifts the
// samples that follow it.
constexpr int32_t kCanary = 0x5a5a5a5a;

// Ordinary samples lie in -spread ... spread - 1, so 900 gives -900 ... 899. With extremes about
// one sample in five is a full 32-bit draw instead. The spread has to be above 0, for the
// remainder, and below 2^30, because 2 * spread is worked out in int. A count of 0 gives an empty
// line.
std::vector<int32_t> randomLine(std::mt19937& rng, size_t count, bool extremes, int32_t spread)
{
    // The line's length is fixed here, so callers add whatever a filter reads beyond its last
    // column to the count.
    std::vector<int32_t> v(count);
    for (int32_t& s : v)
        s = extremes && rng() % 5 == 0 ? int32_t(rng()) : int32_t(rng() % uint32_t(2 * spread)) - spread;
    return v;
}

// count lines of randomLine's ordinary samples.
std::vector<std::vector<int32_t>> randomLines(std::mt19937& rng, int count, size_t columns, int32_t spread)
{
    // Lines are drawn one after the other from the same generator, so they differ from each other,
    // and a loop that mixed up two of its inputs would not go unnoticed.
    std::vector<std::vector<int32_t>> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(randomLine(rng, columns, false, spread));
    return lines;
}

TEST(WideLines, TheLowPassFiltersMatchTheirPlainTwins)
{
    // Widths 1 to 40 cover no full eight, then one to five of them with each remainder from 0 to
    // 7, and the eight successive starts move the first column through each position within an
    // eight.
    std::mt19937 rng(451);
    for (const qlHorLpfTaps* filter : {&kQlHorLpf7, &kQlHorLpf9})
        for (int width = 1; width <= 40; ++width)
            for (int start = 4; start < 12; ++start) {
                // Full-range samples come at a third of the widths; the others keep to the
                // ordinary spread, so both kinds meet short and long lines.
                const bool extremes = width % 3 == 0;
                // The nine taps reach four columns to either side. From start 4 the first read is
                // column 0, and the last is start + width + 3, inside a line of start + width + 8
                // samples.
                const std::vector<int32_t> s = randomLine(rng, size_t(start + width + 8), extremes, 70000);
                std::vector<int32_t> wide(s.size(), kCanary), plain(s.size(), kCanary);
                // The right end is inclusive: start 4 with width 1 passes 4 and 4 and writes
                // column 4 alone, leaving columns 3 and 5 as canaries.
                qlHorizontalLowPass(s.data(), wide.data(), start, start + width - 1, *filter);
                qlHorizontalLowPassPlain(s.data(), plain.data(), start, start + width - 1, *filter);
                // An ASSERT ends the test at the first combination that differs, and the message
                // names it; the canary checks below are EXPECTs and let the loops go on.
                ASSERT_EQ(wide, plain) << "width " << width << " start " << start;
                EXPECT_EQ(wide[size_t(start + width)], kCanary);
                EXPECT_EQ(wide[size_t(start - 1)], kCanary);
            }
}

// A straightforward filter of one column: the taps' weighted sum divided toward zero.
TEST(WideLines, TheLowPassIsTheWeightedSumDividedTowardZero)
{
    // The samples run from -500 to 500 in an irregular order, so sums of both signs turn up and
    // the direction of the cut matters.
    std::vector<int32_t> s(40);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int32_t(i * i * 37 % 1001) - 500;
    std::vector<int32_t> d(s.size());
    // Columns 4 ... 35 of 40 are the ones with four neighbours on both sides.
    qlHorizontalLowPass(s.data(), d.data(), 4, 35, kQlHorLpf9);
    for (int x = 4; x <= 35; ++x) {
        // The weights add up to 28 + 2 * (21 + 18 + 7 + 4) = 128, so a flat line keeps its level.
        // At x = 4 the samples 0 ... 8 are -500, -463, -352, -167, 92, 425, -169, 312 and -134;
        // the sum is -4977, and -4977 / 128 gives -38, where an arithmetic shift by 7 would give
        // -39.
        const int64_t sum = 28LL * s[x] + 21LL * (s[x - 1] + s[x + 1]) + 18LL * (s[x - 2] + s[x + 2]) +
                            7LL * (s[x - 3] + s[x + 3]) + 4LL * (s[x - 4] + s[x + 4]);
        EXPECT_EQ(d[size_t(x)], int32_t(sum / 128)) << x;
    }
}

TEST(WideLines, TheLuminanceMixMatchesItsPlainTwin)
{
    std::mt19937 rng(452);
    // Random table entries make neighbouring indices differ, so a lookup that is off by one entry
    // is very likely to give another result.
    std::vector<uint16_t> table(8192);
    for (uint16_t& t : table)
        t = uint16_t(rng());
    // The cases vary the exposure factor, the reduced flag, whether a table is passed at all,
    // whether the green input shares its buffer with the mixed output, and the sample range.
    struct Case {
        double exposure;
        bool reduced, withTable, greenIsMixed, wide;
    };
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
                // The two sides need separate output sets, since with greenIsMixed a pass
                // overwrites its own green input; sharing one would feed the second pass the
                // results of the first.
                struct Out {
                    std::vector<int32_t> mixed, linear, kept;
                } wide, plain;
                // The buffers are filled before lineOf takes their addresses. Assigning a vector
                // later could move its storage and leave the record with stale pointers.
                for (Out* o : {&wide, &plain}) {
                    // In the in-place case the mixed buffer starts as a copy of green; otherwise
                    // it starts as canaries and green is read from the shared input.
                    o->mixed = c.greenIsMixed ? green : std::vector<int32_t>(count, kCanary);
                    o->linear.assign(count, kCanary);
                    o->kept.assign(count, kCanary);
                }
                // Builds the record for one side. The inputs are common to both, while the
                // outputs, and green when it is mixed in place, belong to the given set. A null
                // table stands for the case without one, although the length 8192 is still passed.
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
                // The linear line is used for this check because the mixed line may hold green
                // samples past the range instead of canaries.
                EXPECT_EQ(wide.linear[size_t(right + 1)], kCanary);
            }
}

TEST(WideLines, TheChromaSuppressionMatchesItsPlainTwin)
{
    // The start runs from 1 here, so there is a column before the range to check at each start.
    std::mt19937 rng(453);
    // Tables of the ranges the stage builds: factors up to the knee level, not only up to 127.
    std::vector<std::vector<int32_t>> tables(5, std::vector<int32_t>(1024));
    // Entries run from 0 to 3999 in all five tables, each with 1024 of them, and the tables are
    // reused unchanged by every case below.
    for (auto& t : tables)
        for (int32_t& v : t)
            v = int32_t(rng() % 4000);
    struct Case {
        double exposure;
        bool reduced, minChannel;
        int32_t spread;
        // The default lets the first five cases leave this value out; the last one gives 40000,
        // which is past 2^15 = 32768.
        int32_t posRed = 140;   // 2^15 and more: the products of each column one at a time
    };
    // The ordinary spread of 70000 and the large one of 2^24 are each tried with minChannel on and
    // off, and the exposures lie on both sides of 1 as well as on it.
    const Case cases[] = {{1.0, false, false, 70000}, {1.37, false, true, 70000}, {0.5, true, true, 70000},
                          {2.0, true, false, 1 << 24}, {1.9, false, true, 1 << 24}, {1.2, false, false, 1 << 24, 40000}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int start = 1; start < 9; ++start) {
                const size_t count = size_t(start + width + 8);
                const std::vector<int32_t> red = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> blue = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> green = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> cr = randomLine(rng, count, false, c.spread);
                const std::vector<int32_t> cb = randomLine(rng, count, false, c.spread);
                // Nothing is done in place here: the three outputs are separate from the five
                // inputs, so they can start as canaries throughout.
                struct Out {
                    std::vector<int32_t> cr, cb, g;
                } wide, plain;
                for (Out* o : {&wide, &plain}) {
                    o->cr.assign(count, kCanary);
                    o->cb.assign(count, kCanary);
                    o->g.assign(count, kCanary);
                }
                // Wide and plain records differ in their three output pointers alone, so a
                // mismatch comes from the loops and not from the settings.
                const auto lineOf = [&](Out& o) {
                    return qlCSupLine{tables[0].data(), tables[1].data(), tables[2].data(), tables[3].data(),
                                      tables[4].data(), 300, -200, 900, 1100, 1024, 980, c.minChannel, c.exposure,
                                      c.posRed, 90, 120, 70, c.reduced, red.data(), blue.data(), green.data(), cr.data(),
                                      cb.data(), o.cr.data(), o.cb.data(), o.g.data()};
                };
                const int32_t left = start, right = start + width - 1;
                qlSuppressChromaLine(lineOf(wide), left, right);
                qlSuppressChromaLinePlain(lineOf(plain), left, right);
                ASSERT_EQ(wide.cr, plain.cr) << "width " << width << " start " << start;
                ASSERT_EQ(wide.cb, plain.cb) << "width " << width << " start " << start;
                ASSERT_EQ(wide.g, plain.g) << "width " << width << " start " << start;
                // Both neighbours of the range are looked at: with start 1 and width 1, column 1
                // is written and columns 0 and 2 must stay as they were.
                EXPECT_EQ(wide.cr[size_t(right + 1)], kCanary);
                EXPECT_EQ(wide.cr[size_t(left - 1)], kCanary);
            }
}

TEST(WideLines, TheDemosaicingsHorizontalRowsMatchTheirPlainTwins)
{
    std::mt19937 rng(454);
    // The plane number selects the row's rule, so each of the five planes goes through every width
    // and start.
    for (int plane = 0; plane < 5; ++plane)
        for (int width = 1; width <= 40; ++width)
            for (int left = 0; left < 6; ++left) {
                const int32_t right = left + width - 1;
                // The copy the stage interpolates from holds right + 5 columns.
                const std::vector<int32_t> o = randomLine(rng, size_t(right + 5), false, 70000);
                // The output is one column shorter than the source. With left 0 and width 1, right
                // is 0, the source has five columns and the output four; column 3 has to keep its
                // canary, so a pass may write up to right + 2.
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
    for (int trial = 0; trial < 4; ++trial) {
        // The twelve coefficients are drawn anew in each trial and lie in -4096 ... 4095, so both
        // signs occur within a matrix. The samples, below 2^18 in size, keep a single product
        // within 2^30.
        int16_t k[12];
        for (int16_t& w : k)
            w = int16_t(int32_t(rng() % 8192) - 4096);
        for (int width = 1; width <= 40; ++width)
            for (int left = 0; left < 8; ++left) {
                const int32_t right = left + width - 1;
                // One column more than the range needs: index right + 1 is the last one and holds
                // the canary of each output line.
                const size_t count = size_t(right + 2);
                const std::vector<std::vector<int32_t>> in = randomLines(rng, 6, count, 1 << 18);
                struct Out {
                    std::vector<int32_t> y, cr, cb;
                } wide, plain;
                // Canaries fill the outputs from column 0, so columns before left are compared as
                // well, though the explicit check below is on the right side.
                for (Out* o : {&wide, &plain}) {
                    o->y.assign(count, kCanary);
                    o->cr.assign(count, kCanary);
                    o->cb.assign(count, kCanary);
                }
                const auto lineOf = [&](Out& o) {
                    return qlMatrixLine{k, in[0].data(), in[1].data(), in[2].data(), in[3].data(), in[4].data(),
                                        in[5].data(), o.y.data(), o.cr.data(), o.cb.data()};
                };
                qlMatrixFromMedianLine(lineOf(wide), left, right);
                qlMatrixFromMedianLinePlain(lineOf(plain), left, right);
                ASSERT_EQ(wide.y, plain.y) << "width " << width << " left " << left;
                ASSERT_EQ(wide.cr, plain.cr) << "width " << width << " left " << left;
                ASSERT_EQ(wide.cb, plain.cb) << "width " << width << " left " << left;
                EXPECT_EQ(wide.y[size_t(right + 1)], kCanary);
            }
    }
}

// The planes of one demosaicing line, wide and plain alike, R + 4 columns and a canary after.
struct DemosaicPlanes {
    // Both sets hold the same number of planes in the same order, so plane k of one is compared
    // with plane k of the other. Index columns of a plane is its canary.
    std::vector<std::vector<int32_t>> wide, plain;

    DemosaicPlanes(std::mt19937& rng, int count, size_t columns, bool extremes, int32_t spread)
    {
        // Each plane starts with random samples and not with canaries, as some passes read a plane
        // before they write it.
        for (int k = 0; k < count; ++k) {
            std::vector<int32_t> v = randomLine(rng, columns, extremes, spread);
            v.push_back(kCanary);
            wide.push_back(v);
        }
        // Copied after the last plane is in place, so both sets start out equal. Columns that a
        // pass leaves alone then compare equal, and a column that just one pass writes stands out.
        plain = wide;
    }
    // Hands the planes' addresses to a record's pointer array, which needs room for planes.size()
    // entries. The pointers stay good as long as no plane is resized.
    static void point(std::vector<std::vector<int32_t>>& planes, int32_t** p)
    {
        for (size_t k = 0; k < planes.size(); ++k)
            p[k] = planes[k].data();
    }
    // The wide pass on the wide planes and the plain one on the plain planes, from one record.
    template <typename Line>
    void run(Line line, void (*widePass)(const Line&, int32_t, int32_t),
             void (*plainPass)(const Line&, int32_t, int32_t), int32_t L, int32_t R)
    {
        // The caller leaves p empty in the record. Each copy gets its own planes here, while the
        // input pointers and settings stay common to both, so neither pass can see the other's
        // results.
        Line w = line, q = line;
        point(wide, w.p);
        point(plain, q.p);
        widePass(w, L, R);
        plainPass(q, L, R);
    }
};

TEST(WideLines, TheDemosaicingsVerticalPassMatchesItsPlainTwin)
{
    std::mt19937 rng(456);
    for (const bool rLine : {true, false})
        for (int width = 1; width <= 40; ++width)
            for (const int32_t L : {0, 2, 4, 6}) {
                // R is L plus an even number, so both ends are even. Widths 2 and 3 give the same
                // R = L + 2, yet not the same samples, since multiples of 3 draw from the larger
                // range.
                const int32_t R = L + 2 * (width / 2);
                // The columns reach R + 3, three past the end handed to the pass, and the canary
                // follows at R + 4.
                const size_t columns = size_t(R + 4);
                // Up to 2^27, where six times the centre plus its neighbours stays in range.
                const std::vector<std::vector<int32_t>> in = randomLines(rng, 5, columns, width % 3 ? 70000 : 1 << 27);
                // The planes' first contents are small, up to 1000 in size, and the input lines
                // are apart from them.
                DemosaicPlanes planes(rng, 7, columns, false, 1000);
                planes.run(qlHokanVerticalLine{in[0].data(), in[1].data(), in[2].data(), in[3].data(), in[4].data(), {},
                                               rLine},
                           qlHokanVertical, qlHokanVerticalPlain, L, R);
                // Comparing the sets covers all seven planes over their full length, canaries
                // included; the line below names plane 0 to catch a write that both passes make.
                ASSERT_EQ(planes.wide, planes.plain) << "width " << width << " L " << L << " rLine " << rLine;
                EXPECT_EQ(planes.wide[0][columns], kCanary);
            }
}

// A stage's direction-weight settings and whether its samples take the type's extremes.
struct WeightedCase {
    // Shift and threshold go to qlDirectionWeights::Make, which fills the table; levelScaling goes
    // to the line record, and extremes shapes the drawn samples.
    uint32_t shift, threshold;
    bool levelScaling, extremes;
};

// Directions about the weight table's ramp and beyond, with the largest of both signs.
std::vector<int32_t> randomDirections(std::mt19937& rng, size_t count, bool extremes)
{
    // Drawn without extremes, so the full-range values come from the loop below, where they are
    // chosen by hand.
    std::vector<int32_t> d = randomLine(rng, count, false, 900);
    // About one direction in seven becomes INT32_MAX or INT32_MIN + 1. INT32_MIN itself is left
    // out because its magnitude, 2^31, doesn't fit an int32_t, and negating it would overflow.
    for (int32_t& v : d)
        v = extremes && rng() % 7 == 0 ? (rng() % 2 ? INT32_MAX : INT32_MIN + 1) : v;
    return d;
}

TEST(WideLines, TheDemosaicingsBlendMatchesItsPlainTwin)
{
    std::mt19937 rng(457);
    const WeightedCase cases[] = {{5, 16, true, false}, {7, 31, false, false}, {3, 100, true, true}, {0, 0, true, true}};
    for (const WeightedCase& c : cases) {
        // One table serves all widths and starts of a case, and it has to outlive the records that
        // hold the pointer from Words(). Make returns 0 when it took the settings; without that
        // there is nothing worth comparing, so the test stops.
        qlDirectionWeights weights;
        ASSERT_EQ(weights.Make(c.shift, c.threshold), 0);
        for (int width = 1; width <= 40; ++width)
            for (int32_t L = 0; L < 8; ++L) {
                const int32_t R = L + width - 1;
                const size_t columns = size_t(R + 4);
                const std::vector<int32_t> d = randomDirections(rng, columns, c.extremes);
                DemosaicPlanes planes(rng, 9, columns, c.extremes, 70000);
                planes.run(qlHokanBlendLine{d.data(), weights.Words(), c.levelScaling, {}}, qlHokanBlend,
                           qlHokanBlendPlain, L, R);
                ASSERT_EQ(planes.wide, planes.plain) << "width " << width << " L " << L;
                // Plane 5 is one of those the blend writes; its canary sits just after column R +
                // 3.
                EXPECT_EQ(planes.wide[5][columns], kCanary);
            }
    }
}

// The blend of one column worked out from the rule: weight 0 keeps the line's own red and blue,
// weight 32 takes the estimate of the direction, between them a share in 32nds cut toward zero.
TEST(WideLines, TheDemosaicingsBlendFollowsTheDirectionsWeight)
{
    qlDirectionWeights weights;
    ASSERT_EQ(weights.Make(5, 16), 0);
    const int32_t columns = 24;
    std::vector<std::vector<int32_t>> p(9, std::vector<int32_t>(size_t(columns)));
    // The parentheses and the cast pick the constructor that takes a count; the signs of d then
    // alternate by column, so both directions meet the same ramp.
    std::vector<int32_t> d(static_cast<size_t>(columns));
    for (int32_t x = 0; x < columns; ++x) {
        // Even columns are positive and take planes 5 and 6 as the estimate; odd ones are negative
        // and take planes 7 and 8.
        d[size_t(x)] = (x % 2 ? -1 : 1) * 6 * x;   // |d| 0 ... 138 over the table's ramp
        p[0][size_t(x)] = 1000 + x;
        p[3][size_t(x)] = -2000 - 5 * x;
        p[5][size_t(x)] = 3000;
        p[6][size_t(x)] = 40000;   // clamps at 32767
        p[7][size_t(x)] = -1000;
        p[8][size_t(x)] = 7 * x;
    }
    // Planes 5 and 6 are estimates on the way in and results on the way out, so the expected
    // values have to come from a copy taken before the pass.
    const std::vector<std::vector<int32_t>> before = p;
    qlHokanBlendLine line{d.data(), weights.Words(), false, {}};
    DemosaicPlanes::point(p, line.p);
    // R is 20 here, and the loop below checks up to column 22: the blend writes two columns past
    // the end it is given.
    qlHokanBlend(line, 0, columns - 4);
    for (int32_t x = 0; x <= columns - 2; ++x) {
        const size_t i = size_t(x);
        const int32_t v = d[i] < 0 ? -d[i] : d[i];
        // The weight is 0 below a magnitude of 16 and reaches 32 at 48. Column 4 has d = 24 and
        // weight 8, column 8 has d = 48 and takes the full estimate.
        const int64_t w = v < 16 ? 0 : std::min(v - 16, 32);   // ramp shift 5: one step a level
        const bool vertical = d[i] < 0;
        const int64_t t = vertical ? before[7][i] : before[5][i], q = vertical ? before[8][i] : before[6][i];
        // Column 4 of plane 5: 1004 + (3000 - 1004) * 8 / 32 = 1503. Column 3 has d = -18 and
        // weight 2, so it goes toward plane 7: -2003 * 2 / 32 is cut to -125 and gives 878. Column
        // 8 of plane 6 would reach 40000 and stops at 32767.
        const auto share = [&](int64_t own, int64_t toward) {
            return std::clamp<int64_t>(own + (toward - own) * w / 32, -32768, 32767);
        };
        EXPECT_EQ(p[5][i], share(before[0][i], t)) << x;
        EXPECT_EQ(p[6][i], share(before[3][i], q)) << x;
    }
}

TEST(WideLines, TheDemosaicingsColourDifferencesMatchTheirPlainTwin)
{
    std::mt19937 rng(458);
    // Samples up to 2^29, where the plain loop's sums of two sizes still fit; from 2^28 on, an
    // eight goes column by column.
    struct Case {
        // Exchange and signedMinimum are covered in all four combinations, though not each with
        // every spread.
        bool exchange, signedMinimum;
        int32_t spread;
    };
    const Case cases[] = {{true, false, 3000}, {false, true, 3000}, {true, true, 70000}, {false, false, 1 << 29}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int32_t L = 0; L < 8; ++L) {
                const int32_t R = L + width - 1;
                const size_t columns = size_t(R + 4);
                // The directions mix ordinary values within 800 with full-range draws, so they
                // fall on both sides of the 384 passed below.
                const std::vector<int32_t> d = randomLine(rng, columns, true, 800);
                // The loop that follows sets every fifth column of plane 2 so that plane 4 lies
                // midway between planes 1 and 2: with 30 in plane 1 and 100 in plane 4, plane 2
                // gets 170, and both are 70 away. It is left out at 2^29, where such a value could
                // reach 3 * 2^29 and leave the intended range.
                DemosaicPlanes planes(rng, 5, columns, false, c.spread);
                // Ties of sizes, where the rules' order shows.
                for (size_t x = 0; x < columns && c.spread < (1 << 29); x += 5)
                    planes.wide[2][x] = planes.plain[2][x] = 2 * planes.wide[4][x] - planes.wide[1][x];
                planes.run(qlHokanColourDiffLine{d.data(), c.exchange, 384, c.signedMinimum, {}}, qlHokanColourDiff,
                           qlHokanColourDiffPlain, L, R);
                ASSERT_EQ(planes.wide, planes.plain) << "width " << width << " L " << L;
                EXPECT_EQ(planes.wide[1][columns], kCanary);
            }
}

// Three planes of the colour processing, each step run in place on a wide and a plain copy.
TEST(WideLines, TheColourStepsMatchTheirPlainTwins)
{
    std::mt19937 rng(459);
    // The lambda binds the three offsets, which gives this step the same signature as the others,
    // so one loop can run them all.
    const auto offsetsWide = [](int32_t* a, int32_t* b, int32_t* c, int32_t l, int32_t r) {
        qlSubtractOffsetsLine(a, b, c, l, r, {-300, 1200, 65532});
    };
    const auto offsetsPlain = [](int32_t* a, int32_t* b, int32_t* c, int32_t l, int32_t r) {
        qlSubtractOffsetsLinePlain(a, b, c, l, r, {-300, 1200, 65532});
    };
    // The blue difference's factor of the bypass, of a strong style, and one past 32-bit sums.
    const auto chromaWide = [](int32_t k) {
        // The factor is captured by value because the returned function is stored and called long
        // after chromaWide has returned.
        return [k](int32_t* a, int32_t* b, int32_t* c, int32_t l, int32_t r) { qlRgbToChromaLine(a, b, c, l, r, k); };
    };
    const auto chromaPlain = [](int32_t k) {
        return [k](int32_t* a, int32_t* b, int32_t* c, int32_t l, int32_t r) { qlRgbToChromaLinePlain(a, b, c, l, r, k); };
    };
    struct Chroma {
        int32_t k;
        int32_t spread;
        bool extremes;
    };
    // These two lists and ranges are parallel: entry step of each belongs to the same step. Adding
    // a step means pushing to all three, in the same order, or the wrong twins get compared.
    std::vector<std::function<void(int32_t*, int32_t*, int32_t*, int32_t, int32_t)>> wides, plains;
    // The spread and the extremes flag that randomLine takes for the step. They keep the samples
    // of a step where its arithmetic is meant to be compared.
    std::vector<std::pair<int32_t, bool>> ranges;
    // Sums that wrap as the stage's 32-bit ones do, over the whole range.
    wides.push_back(qlYccToRgbLine);
    plains.push_back(qlYccToRgbLinePlain);
    ranges.push_back({70000, true});
    // Offsets up to 2^18 from samples that stay clear of the range's ends.
    wides.push_back(offsetsWide);
    plains.push_back(offsetsPlain);
    // The largest spread used in these tests: samples come up to about 2^30 in size, and the
    // offsets are added to that without reaching the end of an int32_t.
    ranges.push_back({INT32_MAX / 2, false});
    for (const Chroma c : {Chroma{8, 9000, false}, Chroma{-37, 1 << 20, false}, Chroma{200, 70000, true},
                           Chroma{32775, 8000, true}, Chroma{-32760, 1 << 24, true}}) {
        wides.push_back(chromaWide(c.k));
        plains.push_back(chromaPlain(c.k));
        ranges.push_back({c.spread, c.extremes});
    }
    for (size_t step = 0; step < wides.size(); ++step)
        for (int width = 1; width <= 40; ++width)
            for (int32_t left = 0; left < 8; ++left) {
                const int32_t right = left + width - 1;
                const size_t count = size_t(right + 2);
                std::vector<std::vector<int32_t>> wide;
                for (int k = 0; k < 3; ++k) {
                    wide.push_back(randomLine(rng, count, ranges[step].second, ranges[step].first));
                    // The last column, right + 1, is overwritten with the canary. The steps work
                    // in place, so the lines can't be filled with canaries as separate outputs
                    // are.
                    wide.back().back() = kCanary;
                }
                // Copied after the canaries are set and before the wide step runs, as that step
                // replaces its inputs.
                std::vector<std::vector<int32_t>> plain = wide;
                wides[step](wide[0].data(), wide[1].data(), wide[2].data(), left, right);
                plains[step](plain[0].data(), plain[1].data(), plain[2].data(), left, right);
                ASSERT_EQ(wide, plain) << "step " << step << " width " << width << " left " << left;
                EXPECT_EQ(wide[1][count - 1], kCanary);
            }
}

// The colour differences worked out from their weights, in 64 bits and cut toward zero.
TEST(WideLines, TheColourDifferencesAreTheWeightedSumsClamped)
{
    std::vector<int32_t> r, g, b;
    for (int32_t x = 0; x < 24; ++x) {
        r.push_back(x * 977 - 9000);
        g.push_back(8191 - x * 533);
        b.push_back((x % 5) * 2000 - 512);
    }
    // The line function turns g and b into the two differences in place and leaves r alone, so the
    // formulas need the samples from before the call.
    const std::vector<int32_t> r0 = r, g0 = g, b0 = b;
    qlRgbToChromaLine(r.data(), g.data(), b.data(), 0, 23, 11);
    for (size_t x = 0; x < 24; ++x) {
        const auto cut = [](int64_t v, int64_t d) { return std::clamp<int64_t>(v / d, -4096, 4095); };
        // Both weight sets add up to 0, so grey gives 0. Column 10 has r = 770, g = 2861 and b =
        // -512: the sum is -790633, and divided by 1024 it gives -772. Column 0 comes to -7890 and
        // is clamped to -4096.
        EXPECT_EQ(g[x], cut(512LL * r0[x] - 429LL * g0[x] - 83LL * b0[x], 1024)) << x;
        // The factor 11 over 8192 scales the sum by 11 / 8 on top of the division by 1024. For
        // column 10 the sum is -1367324; times 11 and divided by 8192 that gives -1836.
        EXPECT_EQ(b[x], cut((512LL * b0[x] - 172LL * r0[x] - 340LL * g0[x]) * 11, 8192)) << x;
        EXPECT_EQ(r[x], r0[x]);
    }
}

TEST(WideLines, TheSixteenBitOutputMatchesItsPlainTwin)
{
    std::mt19937 rng(460);
    for (const bool truncating : {false, true})
        for (const int32_t spread : {9000, 1 << 19, 1 << 21})
            for (int width = 1; width <= 40; ++width)
                for (int32_t left = 0; left < 8; ++left) {
                    const int32_t right = left + width - 1;
                    const size_t count = size_t(right + 1);
                    // At the spread of 9000 the samples stay ordinary; the two larger spreads also
                    // mix in full-range draws.
                    const bool extremes = spread > 9000;
                    const std::vector<int32_t> y = randomLine(rng, count, extremes, spread);
                    const std::vector<int32_t> cb = randomLine(rng, count, extremes, spread);
                    const std::vector<int32_t> cr = randomLine(rng, count, extremes, spread);
                    // Three output samples for each pixel, interleaved, counted from pixel 0 and
                    // not from left, with one canary after the last.
                    std::vector<int32_t> wide(3 * count + 1, kCanary), plain(wide);
                    qlRgb16Line(y.data(), cb.data(), cr.data(), wide.data(), left, right, truncating);
                    qlRgb16LinePlain(y.data(), cb.data(), cr.data(), plain.data(), left, right, truncating);
                    ASSERT_EQ(wide, plain) << "width " << width << " left " << left << " spread " << spread;
                    EXPECT_EQ(wide[3 * count], kCanary);
                    // With left 2 the first sample written is index 6, and index 5, the last
                    // sample of pixel 1, has to keep its canary. At left 0 there is nothing before
                    // the line.
                    if (left > 0)
                        EXPECT_EQ(wide[size_t(3 * left - 1)], kCanary);
                }
}

// R, G, B of a pixel from the weights of the conversion, rounded by adding 7 after the cut.
TEST(WideLines, TheSixteenBitOutputIsTheWeightedSumsClamped)
{
    std::vector<int32_t> y, cb, cr;
    for (int32_t x = 0; x < 19; ++x) {
        // The luminance runs from -4000 to 50000, so results clamp at both ends of the 16-bit
        // range.
        y.push_back(x * 3000 - 4000);
        cb.push_back(x % 2 ? 9000 - 1000 * x : 700 * x);
        cr.push_back(5000 - 613 * x);
    }
    std::vector<int32_t> rgb(3 * 19);
    qlRgb16Line(y.data(), cb.data(), cr.data(), rgb.data(), 0, 18, false);
    for (size_t x = 0; x < 19; ++x) {
        // The cut comes before the 7 is added, and the clamp after it. With both differences 0, a
        // y of 0 gives 7 and a y of 8191 gives 65528 + 7 = 65535, the largest value that is not
        // clamped.
        const auto out = [](int64_t v) { return std::clamp<int64_t>(v / 128 + 7, 0, 65535); };
        // For column 0, y = -4000, cb = 0 and cr = 5000: red is 3084000 / 128 = 24093, plus 7
        // gives 24100, while green and blue come out negative and clamp to 0.
        EXPECT_EQ(rgb[3 * x], out(1024LL * y[x] + 1436LL * cr[x])) << x;
        EXPECT_EQ(rgb[3 * x + 1], out(1024LL * y[x] - 352LL * cb[x] - 731LL * cr[x])) << x;
        EXPECT_EQ(rgb[3 * x + 2], out(1024LL * y[x] + 1814LL * cb[x] - cr[x])) << x;
    }
}

TEST(WideLines, TheAFiltersVerticalLowPassMatchesItsPlainTwin)
{
    std::mt19937 rng(461);
    // Four words serve seven lines. In each row twice the first three plus the last comes to 32,
    // as in 2 * (1 - 2 + 7) + 20.
    const int32_t kernels[][4] = {{1, -2, 7, 20}, {2, -5, 6, 26}, {0, 2, 8, 12}};
    for (const auto& k : kernels)
        for (const bool rLine : {true, false})
            for (int width = 1; width <= 40; ++width)
                for (const int32_t L : {0, 2, 4, 6}) {
                    const int32_t R = L + 2 * (width / 2);
                    const size_t columns = size_t(R + 4);
                    // Up to 2^24, where the weighted sums of seven lines stay in range.
                    const std::vector<std::vector<int32_t>> rows = randomLines(rng, 7, columns, width % 3 ? 70000 : 1 << 24);
                    // One element longer than the input lines: this pass is asked for columns up
                    // to R + 3, the last one of the input, so the canary needs a place of its own
                    // behind it.
                    std::vector<int32_t> wide(columns + 1, kCanary), plain(wide);
                    const int32_t* lines[7];
                    for (int j = 0; j < 7; ++j)
                        lines[j] = rows[size_t(j)].data();
                    // The stage asks for columns L ... R + 3.
                    qlGreenVerticalLowPass(lines, k, rLine, L, R + 3, wide.data());
                    qlGreenVerticalLowPassPlain(lines, k, rLine, L, R + 3, plain.data());
                    ASSERT_EQ(wide, plain) << "width " << width << " L " << L << " rLine " << rLine;
                    EXPECT_EQ(wide[columns], kCanary);
                }
}

TEST(WideLines, TheAFilterMatchesItsPlainTwin)
{
    std::mt19937 rng(462);
    const WeightedCase cases[] = {{7, 31, true, false}, {5, 16, false, false}, {2, 120, true, true}};
    for (const WeightedCase& c : cases) {
        qlDirectionWeights weights;
        ASSERT_EQ(weights.Make(c.shift, c.threshold), 0);
        for (int width = 1; width <= 40; ++width)
            for (int32_t L = 0; L < 8; ++L) {
                const int32_t R = L + width - 1;
                // The inputs end at column R + 2, and the output's extra element at R + 3 is the
                // canary.
                const size_t columns = size_t(R + 3);
                const std::vector<int32_t> d = randomDirections(rng, columns, c.extremes);
                const std::vector<int32_t> green = randomLine(rng, columns, false, 70000);
                const std::vector<int32_t> h = randomLine(rng, columns, c.extremes, 70000);
                const std::vector<int32_t> hor = randomLine(rng, columns, c.extremes, 70000);
                const std::vector<int32_t> ver = randomLine(rng, columns, c.extremes, 70000);
                std::vector<int32_t> wide(columns + 1, kCanary), plain(wide);
                qlAFilterLine line{green.data(), h.data(), d.data(), hor.data(), ver.data(), weights.Words(),
                                   c.levelScaling, wide.data()};
                qlAFilter(line, L, R);
                // The same record runs twice with a new output pointer. That works because the
                // output is apart from the five input lines, which the wide pass leaves as they
                // were.
                line.out = plain.data();
                qlAFilterPlain(line, L, R);
                ASSERT_EQ(wide, plain) << "width " << width << " L " << L;
                EXPECT_EQ(wide[columns], kCanary);
            }
    }
}

TEST(WideLines, TheLuminancePreMixMatchesItsPlainTwin)
{
    std::mt19937 rng(463);
    struct Case {
        int32_t gain, reduction, detailSpread;
        bool extremes;
    };
    // The gain and the reduction go from 0 to 65535, each end tried for both, and the detail's
    // range grows from 3000 to 70000.
    const Case cases[] = {{8, 8, 3000, false}, {65535, 0, 1 << 14, false}, {300, 65535, 1 << 16, true}, {0, 17, 70000, true}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int32_t left = 0; left < 8; ++left) {
                const int32_t right = left + width - 1;
                const size_t count = size_t(right + 2);
                const std::vector<int32_t> luminance = randomLine(rng, count, c.extremes, 80000);
                const std::vector<int32_t> detail = randomLine(rng, count, c.extremes, c.detailSpread);
                // The plain set is a copy of the wide one, made while both lines still hold
                // nothing but canaries.
                struct Out {
                    std::vector<int32_t> pre, mixed;
                } wide{std::vector<int32_t>(count, kCanary), std::vector<int32_t>(count, kCanary)}, plain = wide;
                qlPreMixLuminanceLine({c.gain, c.reduction, luminance.data(), detail.data(), wide.pre.data(), wide.mixed.data()},
                                      left, right);
                qlPreMixLuminanceLinePlain(
                    {c.gain, c.reduction, luminance.data(), detail.data(), plain.pre.data(), plain.mixed.data()}, left, right);
                ASSERT_EQ(wide.pre, plain.pre) << "width " << width << " left " << left;
                ASSERT_EQ(wide.mixed, plain.mixed) << "width " << width << " left " << left;
                EXPECT_EQ(wide.pre[count - 1], kCanary);
            }
}

TEST(WideLines, TheDirectionMapMatchesItsPlainTwin)
{
    std::mt19937 rng(464);
    // With the formula of the next test, a map value of samples up to 2^28 stays within 4 * 2^28 +
    // 2 * 2^28, which is below 2^31.
    for (const int32_t spread : {70000, 1 << 28})
        for (int width = 1; width <= 40; ++width)
            for (int32_t from = 2; from < 10; ++from) {
                const int32_t to = from + width - 1;
                // The map reads two columns to either side, so the range starts at column 2 or
                // later and the lines go on to column to + 2.
                const size_t count = size_t(to + 3);
                const std::vector<std::vector<int32_t>> rows = randomLines(rng, 5, count, spread);
                std::vector<int32_t> wide(count, kCanary), plain(wide);
                qlDirectionMapLine line{rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data(),
                                        wide.data()};
                qlDirectionMap(line, from, to);
                line.out = plain.data();
                qlDirectionMapPlain(line, from, to);
                ASSERT_EQ(wide, plain) << "width " << width << " from " << from;
                EXPECT_EQ(wide[size_t(to + 1)], kCanary);
                EXPECT_EQ(wide[size_t(from - 1)], kCanary);
            }
}

// The map of one column from the gradients it compares: a vertical edge gives a large positive
// value, a horizontal one a large negative value.
TEST(WideLines, TheDirectionMapIsTheVerticalLessTheHorizontalGradients)
{
    // Five lines, of which the middle one is the line being mapped. The remainder by 997 breaks up
    // the smooth formula, so the gradients change from column to column.
    std::vector<std::vector<int32_t>> rows(5, std::vector<int32_t>(20));
    for (int j = 0; j < 5; ++j)
        for (int32_t x = 0; x < 20; ++x)
            rows[size_t(j)][size_t(x)] = (x * x * 7 + j * j * 131 + j * x * 3) % 997;
    std::vector<int32_t> d(20);
    qlDirectionMap({rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data(), d.data()}, 2, 17);
    for (size_t x = 2; x <= 17; ++x) {
        const auto& c = rows[2];
        // At x = 2 the column holds 28, 165, 564, 228 and 154 from top to bottom: |1128 - 28 -
        // 154| + |165 - 228| = 946 + 63 = 1009.
        const int32_t vertical = std::abs(2 * c[x] - rows[0][x] - rows[4][x]) + std::abs(rows[1][x] - rows[3][x]);
        // The middle line starts 524, 537, 564, 605, 660, so the horizontal part at x = 2 is |1128
        // - 524 - 660| + |537 - 605| = 56 + 68 = 124, and the map's value is 1009 - 124 = 885.
        const int32_t horizontal = std::abs(2 * c[x] - c[x - 2] - c[x + 2]) + std::abs(c[x - 1] - c[x + 1]);
        EXPECT_EQ(d[x], vertical - horizontal) << x;
    }
}

TEST(WideLines, ThePairRowMatchesItsPlainTwin)
{
    std::mt19937 rng(465);
    for (const int ownParity : {0, 1})
        for (int width = 1; width <= 40; ++width)
            for (int32_t L = 0; L < 6; ++L) {
                const int32_t last = L + width - 1;
                // The samples go to column last + 1, since the last column may need its right
                // neighbour; the canary follows it. At 2^29 a doubled sample or a sum of two still
                // fits an int32_t.
                std::vector<int32_t> wide = randomLine(rng, size_t(last + 2), false, width % 4 ? 70000 : 1 << 29);
                wide.push_back(kCanary);
                std::vector<int32_t> plain = wide;
                qlInterpolatePairRow(wide.data(), L, last, ownParity);
                qlInterpolatePairRowPlain(plain.data(), L, last, ownParity);
                ASSERT_EQ(wide, plain) << "width " << width << " L " << L << " parity " << ownParity;
            }
}

// Each column from the samples as they were: doubled on the plane's own columns, the sum of both
// neighbours between them, twice the right neighbour at a first column that is not its own.
TEST(WideLines, ThePairRowDoublesOwnSamplesAndSumsTheirNeighbours)
{
    std::vector<int32_t> row;
    for (int32_t x = 0; x < 30; ++x)
        row.push_back(x * 37 % 101 - 40);
    for (const int ownParity : {0, 1}) {
        // The row is worked on in place, so each parity starts from a fresh copy of the samples.
        std::vector<int32_t> p = row;
        qlInterpolatePairRow(p.data(), 2, 27, ownParity);
        for (size_t x = 2; x <= 27; ++x) {
            // With samples 34, -30, 7, 44 at columns 2 ... 5, parity 0 gives 68 at column 2 and 34
            // + 7 = 41 at column 3. Parity 1 gives 2 * -30 = -60 at column 2 and -30 + 44 = 14 at
            // column 4; a pass that used its own new value at column 3, -60, would get that one
            // wrong.
            const int32_t expected = int(x & 1) == ownParity ? 2 * row[x] : x == 2 ? 2 * row[3] : row[x - 1] + row[x + 1];
            EXPECT_EQ(p[x], expected) << x << " parity " << ownParity;
        }
        // Column 28 is read as the right neighbour of 27 and has to come through unchanged.
        EXPECT_EQ(p[28], row[28]);
    }
}

TEST(WideLines, TheDemosaicingsSmoothingAndHalvesMatchTheirPlainTwins)
{
    std::mt19937 rng(466);
    for (int width = 1; width <= 40; ++width)
        for (const int32_t L : {0, 2, 4, 6}) {
            const int32_t R = L + 2 * (width / 2);
            const size_t columns = size_t(R + 4);
            for (const bool ownOdd : {false, true}) {
                // The copy the stage smooths from holds R + 5 columns.
                const std::vector<int32_t> o = randomLine(rng, columns + 1, false, width % 3 ? 70000 : 1 << 27);
                std::vector<int32_t> wide(columns, kCanary), plain(wide);
                // The fourth argument is 5 less than the sample at L, so the two values are
                // distinct and a pass that took one for the other can be noticed.
                qlHokanSmoothRow(o.data(), wide.data(), ownOdd, o[size_t(L)] - 5, L, R);
                qlHokanSmoothRowPlain(o.data(), plain.data(), ownOdd, o[size_t(L)] - 5, L, R);
                ASSERT_EQ(wide, plain) << "width " << width << " L " << L << " odd " << ownOdd;
                EXPECT_EQ(wide[columns - 1], kCanary);
            }
            const std::vector<int32_t> red = randomLine(rng, columns, false, width % 3 ? 70000 : 1 << 29);
            const std::vector<int32_t> blue = randomLine(rng, columns, false, width % 3 ? 70000 : 1 << 29);
            // Both halves lines get R + 4 columns, so the last index, R + 3, is the canary past
            // what the pass may write.
            struct Out {
                std::vector<int32_t> p7, p8;
            } wide{std::vector<int32_t>(columns, kCanary), std::vector<int32_t>(columns, kCanary)}, plain = wide;
            qlHokanHalves({red.data(), blue.data(), wide.p7.data(), wide.p8.data()}, L, R);
            qlHokanHalvesPlain({red.data(), blue.data(), plain.p7.data(), plain.p8.data()}, L, R);
            ASSERT_EQ(wide.p7, plain.p7) << "width " << width << " L " << L;
            ASSERT_EQ(wide.p8, plain.p8) << "width " << width << " L " << L;
            EXPECT_EQ(wide.p7[columns - 1], kCanary);
        }
}

TEST(WideLines, TheWhiteBalanceMatchesItsPlainTwin)
{
    std::mt19937 rng(467);
    struct Case {
        int32_t gains[2];
        double f;
    };
    // Ordinary gains, gains whose products wrap, and brightness factors from none to 2^10.
    const Case cases[] = {{{1310, 1276}, 1.0}, {{1024, 2048}, 1.4142}, {{0x7fffffff, -3}, 2.0}, {{77, 99999}, 1024.0}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int32_t from = 0; from < 8; ++from) {
                const int32_t to = from + width - 1;
                const size_t count = size_t(to + 2);
                // A third of the widths add full-range samples to the ordinary ones below 5000,
                // which together with the large gains takes products past 32 bits.
                const std::vector<int32_t> source = randomLine(rng, count, width % 3 == 0, 5000);
                std::vector<int32_t> wide(count, kCanary), plain(wide);
                qlBalanceWhiteLine(source.data(), wide.data(), from, to, c.gains, c.f);
                qlBalanceWhiteLinePlain(source.data(), plain.data(), from, to, c.gains, c.f);
                ASSERT_EQ(wide, plain) << "width " << width << " from " << from << " f " << c.f;
                EXPECT_EQ(wide[count - 1], kCanary);
            }
}

TEST(WideLines, TheHorizontalTapsMatchTheirPlainTwins)
{
    std::mt19937 rng(468);
    // Rows shorter than nine are filled up with zeros, and the count in the case says how many
    // taps belong to the filter.
    const int32_t taps[][9] = {{1, 2, 1}, {1, 2, 2, 2, 1}, {1, 2, 3, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 4, 3, 2, 1}, {-7, 3, 40, 3, -7}};
    struct Case {
        int tapsRow, count;
        int32_t normaliser;
        bool undivided;
        int32_t spread;
    };
    // Normalisers that are and are not powers of two, of both signs, and sums up to 2^30.
    const Case cases[] = {{0, 3, 4, false, 70000},   {0, 3, 1, true, 1 << 28},      {1, 5, 8, false, 70000},
                          {2, 7, 16, false, 1 << 26}, {3, 9, 25, false, 70000},     {3, 9, 25, false, 1 << 25},
                          {4, 5, -3, false, 1 << 24}, {4, 5, 1000003, false, 1 << 24}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width)
            for (int32_t from = 4; from < 12; ++from) {
                const int32_t to = from + width - 1;
                // The range starts at column 4 or later and the line goes on five columns past its
                // end, which leaves nine taps their four neighbours on both sides.
                const size_t count = size_t(to + 6);
                const std::vector<int32_t> in = randomLine(rng, count, false, c.spread);
                std::vector<int32_t> wide(count, kCanary), plain(wide);
                const qlHorizontalTaps filter{taps[c.tapsRow], c.count, c.normaliser, c.undivided};
                qlFilterTapsLine(in.data(), wide.data(), filter, from, to);
                qlFilterTapsLinePlain(in.data(), plain.data(), filter, from, to);
                ASSERT_EQ(wide, plain) << "taps " << c.count << " n " << c.normaliser << " width " << width;
                EXPECT_EQ(wide[size_t(to + 1)], kCanary);
                EXPECT_EQ(wide[size_t(from - 1)], kCanary);
            }
}

// Every matrix code (sign, shift, enable of each term) on levels about the clamp's both ends.
TEST(WideLines, TheBlockColourMatrixMatchesItsPlainTwin)
{
    std::mt19937 rng(469);
    for (int trial = 0; trial < 3000; ++trial) {
        uint8_t sign[16], shift[16], enable[16];
        for (int n = 0; n < 16; ++n) {
            // One number from 0 to 7 gives a term's sign in bit 2 and its shift in the two low
            // bits: 6 means sign 1 and shift 2.
            const int code = int(rng() % 8);
            sign[n] = uint8_t((code >> 2) & 1);
            shift[n] = uint8_t(code & 3);
            // Code 0 normally switches its term off, while every seventh trial enables all
            // sixteen, so a term with shift 0 and no sign is tried both off and on.
            enable[n] = trial % 7 == 0 ? 1 : code != 0 ? 1 : 0;
        }
        int32_t in[4];
        // Every third trial draws levels within 2^20 of zero; the others stay in 0 ... 4199,
        // around and above the upper clamp at 2047.
        for (int32_t& v : in)
            v = trial % 3 == 0 ? int32_t(rng() % (1u << 21)) - (1 << 20) : int32_t(rng() % 4200);
        int32_t wide[4], plain[4];
        qlAwbConvertBlockColor(in, wide, sign, shift, enable);
        qlAwbConvertBlockColorPlain(in, plain, sign, shift, enable);
        ASSERT_EQ(std::vector<int32_t>(wide, wide + 4), std::vector<int32_t>(plain, plain + 4)) << "trial " << trial;
    }
}

// A matrix that keeps each channel in its own row (shift 3, no sign) gives the levels back,
// clamped to 0 ... 2047; with the sign set every term is -2 in + 1.
TEST(WideLines, TheBlockColourMatrixKeepsItsDiagonal)
{
    uint8_t sign[16] = {}, shift[16] = {}, enable[16] = {};
    for (int i = 0; i < 4; ++i) {
        // The matrix is stored row by row, so 5 * i is row i, column i; the twelve other terms
        // stay disabled.
        shift[5 * i] = 3;
        enable[5 * i] = 1;
    }
    // The four levels fall below the range, inside it, on its upper end and above it.
    const int32_t in[4] = {-5, 700, 2047, 5000};
    int32_t out[4];
    qlAwbConvertBlockColor(in, out, sign, shift, enable);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), (std::vector<int32_t>{0, 700, 2047, 2047}));
    std::fill(sign, sign + 16, uint8_t(1));
    const int32_t negative[4] = {-300, -1, 0, 10};
    qlAwbConvertBlockColor(negative, out, sign, shift, enable);
    // Row i: its own term -2 in[i] + 1, the three others 1 each (not enabled, sign alone).
    for (int i = 0; i < 4; ++i) {
        int32_t t[4] = {1, 1, 1, 1};
        t[i] = -2 * negative[i] + 1;
        // The terms are halved in pairs. Row 0 has 601 and three ones: 602 >> 1 plus 2 >> 1 gives
        // 302. Row 1 gives 2 + 1 = 3 and row 2 gives 2. Row 3 has -19, so 1 - 9 = -8, which clamps
        // to 0.
        EXPECT_EQ(out[i], std::clamp(((t[0] + t[1]) >> 1) + ((t[2] + t[3]) >> 1), 0, 2047)) << i;
    }
}

TEST(WideLines, TheOutputSamplesNarrowAsTheirPlainTwin)
{
    std::mt19937 rng(470);
    for (const int32_t size : {1, 2})
        for (uint32_t samples = 0; samples <= 40; ++samples) {
            // The count starts at 0, where the line is empty and the call must not write a byte.
            const std::vector<int32_t> line = randomLine(rng, samples, true, 70000);
            // Sized for two bytes a sample plus a guard byte. With size 1 the second half is left
            // over, and it has to keep the fill as well.
            std::vector<uint8_t> wide(2 * samples + 1, 0xa5), plain(wide);
            qlNarrowSamples(line.data(), wide.data(), samples, size);
            qlNarrowSamplesPlain(line.data(), plain.data(), samples, size);
            ASSERT_EQ(wide, plain) << "size " << size << " samples " << samples;
            EXPECT_EQ(wide[size_t(size) * samples], 0xa5);
            // Checked for two-byte output alone: the sample keeps its low 16 bits without
            // clamping, so 69999 becomes 4463 and -1 becomes 65535.
            for (uint32_t i = 0; i < samples && size == 2; ++i) {
                uint16_t v;
                // A copy of two bytes reads the sample in the machine's own byte order and needs
                // no aligned or typed access to the byte buffer.
                std::memcpy(&v, wide.data() + 2 * i, 2);
                EXPECT_EQ(v, uint16_t(line[i]));
            }
        }
}

TEST(WideLines, ThePairwiseVerticalPassAndGreenSwapMatchTheirPlainTwins)
{
    std::mt19937 rng(471);
    for (int width = 1; width <= 40; ++width)
        for (const int32_t L : {0, 2, 4, 6}) {
            const int32_t R = L + 2 * (width / 2);
            const size_t columns = size_t(R + 4);
            for (const bool rLine : {true, false}) {
                const std::vector<std::vector<int32_t>> in = randomLines(rng, 3, columns, width % 3 ? 70000 : 1 << 29);
                // Planes and inputs are drawn afresh for each rLine, so the second round doesn't
                // start from the results of the first.
                DemosaicPlanes planes(rng, 4, columns, false, 1000);
                planes.run(qlHokanVHVerticalLine{in[0].data(), in[1].data(), in[2].data(), {}, rLine}, qlHokanVHVertical,
                           qlHokanVHVerticalPlain, L, R);
                ASSERT_EQ(planes.wide, planes.plain) << "width " << width << " L " << L << " rLine " << rLine;
                EXPECT_EQ(planes.wide[0][columns], kCanary);
            }
            // Directions are mostly within 900, so 384 and -5 split them into two groups, while no
            // int32_t is greater than INT32_MAX.
            for (const int32_t threshold : {384, -5, INT32_MAX}) {
                const std::vector<int32_t> d = randomLine(rng, columns, true, 900);
                DemosaicPlanes planes(rng, 2, columns, true, 70000);
                // The swap is asked for columns up to R + 2 inclusive. It works in place on two
                // planes, and comparing the sets also covers column R + 3 and the canaries.
                qlSwapGreensLine(d.data(), threshold, planes.wide[0].data(), planes.wide[1].data(), L, R + 2);
                qlSwapGreensLinePlain(d.data(), threshold, planes.plain[0].data(), planes.plain[1].data(), L, R + 2);
                ASSERT_EQ(planes.wide, planes.plain) << "width " << width << " L " << L << " threshold " << threshold;
            }
        }
}

// The capture road's lines: the sharpening, detail and colour-shaping loops.

// Every sample against the road itself, inside the folded range, at its edges and far outside
// it (where the lookup hands the sample to the road), at the brightness range's both ends.
TEST(WideLines, TheToneLookupIsTheToneRoadOfEverySample)
{
    std::mt19937 rng(501);
    // 0x4400 entries, one for each index the clamp at 0x43FF allows. The largest product, 3 *
    // 17407, stays below 70001, so the entries rise by 3 throughout, no two are equal, and a wrong
    // index gives a wrong value.
    std::vector<int32_t> curve(0x4400);
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = int32_t(i * 3 % 70001) - 1000;
    std::vector<int32_t> folded(static_cast<size_t>(kToneLookupCount));
    for (const double factor : {0.5, 1.0, 1.3, 2.0}) {
        // The cap is 4088, 8184, about 10641.6 and 16376 for the four factors; the one for 1.3 has
        // a fraction, so comparing with it and cutting it are both tried.
        const qlToneRoad road{curve.data(), int32_t(curve.size()), factor, factor >= 2.0 ? 16376.0 : (factor * 1024.0 - 1.0) * 8.0};
        // Works out the road's result for each sample of the folded range once per factor. The
        // lookup keeps the road's address next to the table, for samples outside that range.
        qlFoldToneRoad(road, kToneLookupLow, kToneLookupCount, folded.data());
        const qlToneLookup lookup{&road, folded.data(), kToneLookupLow, kToneLookupCount};
        for (int width = 1; width <= 40; ++width) {
            // Mostly inside the folded range, where the eights are looked up together.
            std::vector<int32_t> in = randomLine(rng, size_t(width + 8), width % 3 == 0, 16000);
            for (int32_t& v : in)
                if (v > -16000 && v < 16000)
                    v = v + 16000 - 900;
            // The first sample is the lowest one folded. The last is the highest one folded for an
            // even width and one past it for an odd width; at width 1 both lines set the same
            // column and the second holds.
            in[4] = kToneLookupLow;
            in[size_t(4 + width - 1)] = kToneLookupLow + kToneLookupCount - 1 + width % 2;
            std::vector<int32_t> wide(in), plain(in);
            // The lookup replaces samples in place, so the canary before the range is set in the
            // copies and in stays as the reference for the road.
            wide[3] = plain[3] = kCanary;
            qlToneLookupLine(lookup, wide.data(), 4, 4 + width - 1);
            qlToneLookupLinePlain(lookup, plain.data(), 4, 4 + width - 1);
            ASSERT_EQ(wide, plain) << "factor " << factor << " width " << width;
            for (int x = 4; x < 4 + width; ++x) {
                // The road as written: scaled, capped, clamped to the curve.
                const double scaled = (double(in[size_t(x)]) + 512.0) * factor;
                // The clamp keeps the conversion to int32_t defined for full-range samples, which
                // the factor can take past its ends.
                int32_t n = int32_t(std::clamp(scaled, -2147483648.0, 2147483647.0));
                if (n > road.cap)
                    n = int32_t(road.cap);
                // With factor 1.3 the sample 100 becomes 612 * 1.3 = 795.6, is cut to 795 and
                // finds 3 * 795 - 1000 = 1385.
                ASSERT_EQ(wide[size_t(x)], curve[size_t(std::clamp(n, 0, 0x43FF))]) << in[size_t(x)];
            }
            EXPECT_EQ(wide[3], kCanary);
            EXPECT_EQ(wide[size_t(4 + width)], in[size_t(4 + width)]);
        }
    }
}

TEST(WideLines, TheLuminanceCompensationMatchesItsPlainTwin)
{
    std::mt19937 rng(502);
    // One entry more than the 256 the record announces, left at 0. A 32-bit load that begins at
    // entry 255 therefore still ends inside the array.
    std::vector<int16_t> cbTable(257), crTable(257);
    for (int i = 0; i < 256; ++i) {
        cbTable[size_t(i)] = int16_t(i * 97 % 4001 - 300);
        // The last entry is the smallest int16_t, whose negative doesn't fit the type, so
        // arithmetic on it has to be done in a wider one.
        crTable[size_t(i)] = int16_t(i == 255 ? -32768 : i * 131 % 32767);
    }
    for (const bool plainScale : {false, true})
        for (int width = 1; width <= 40; ++width)
            for (const int32_t spread : {70000, 1 << 20}) {
                const bool extremes = width % 3 == 0;
                const size_t count = size_t(width + 8);
                const std::vector<int32_t> y = randomLine(rng, count, extremes, spread);
                const std::vector<int32_t> cr = randomLine(rng, count, extremes, spread);
                const std::vector<int32_t> cb = randomLine(rng, count, extremes, spread);
                std::vector<int32_t> wide(count, kCanary), plain(wide);
                qlLuminanceCompLine line{y.data(), cr.data(), cb.data(), wide.data(), cbTable.data(),
                                         crTable.data(), 256, 64, 96, plainScale};
                qlLuminanceCompLineApply(line, 4, 4 + width - 1);
                line.out = plain.data();
                qlLuminanceCompLinePlain(line, 4, 4 + width - 1);
                ASSERT_EQ(wide, plain) << "width " << width << " spread " << spread;
                EXPECT_EQ(wide[3], kCanary);
                EXPECT_EQ(wide[size_t(4 + width)], kCanary);
            }
}

// Every filter of the aperture stages, at scalings that do and do not keep 32-bit sums.
TEST(WideLines, TheSevenTapFiltersMatchTheirPlainTwinsAndTheWeightedSum)
{
    std::mt19937 rng(503);
    // The first four rows add up to 64, 64, 16 and 4; the last two add up to 0 and so cancel a
    // column that is the same in all seven lines.
    const int32_t taps[][7] = {{-1, 2, 17, 28, 17, 2, -1}, {1, 6, 15, 20, 15, 6, 1}, {0, 1, 4, 6, 4, 1, 0},
                               {0, 0, 1, 2, 1, 0, 0},      {1, -4, -1, 8, -1, -4, 1}, {-1, -2, 1, 4, 1, -2, -1}};
    // Multiplier and divisor applied to the sum. With the first row and seven samples of 2^20 the
    // sum is 2^26, and times 32 it is 2^31, one past the largest int32_t.
    const int32_t scalings[][2] = {{1, 2}, {2, 1}, {8, 1}, {32, 1}, {1, 8}, {1, 3}, {1, 16}, {300, 1}};
    for (const auto& t : taps)
        for (const auto& k : scalings)
            for (int width = 1; width <= 24; ++width) {
                const size_t count = size_t(width + 8);
                const std::vector<std::vector<int32_t>> lines = randomLines(rng, 7, count, width % 2 ? 70000 : 1 << 21);
                // A third of the widths replace the middle line with one that has full-range
                // samples. The pointers are taken afterwards, since replacing the line can move
                // its storage.
                std::vector<std::vector<int32_t>> withExtremes = lines;
                if (width % 3 == 0)
                    withExtremes[3] = randomLine(rng, count, true, 70000);
                const int32_t* n[7];
                for (int i = 0; i < 7; ++i)
                    n[i] = withExtremes[size_t(i)].data();
                std::vector<int32_t> wide(count, kCanary), plain(wide);
                qlSevenTapsLineApply({n, t, k[0], k[1], wide.data()}, 4, 4 + width - 1);
                qlSevenTapsLinePlain({n, t, k[0], k[1], plain.data()}, 4, 4 + width - 1);
                ASSERT_EQ(wide, plain) << "width " << width << " scaling " << k[0] << "/" << k[1];
                EXPECT_EQ(wide[3], kCanary);
                EXPECT_EQ(wide[size_t(4 + width)], kCanary);
                for (int x = 4; x < 4 + width; ++x) {
                    int64_t sum = 0;
                    for (int i = 0; i < 7; ++i)
                        sum += int64_t(t[i]) * n[i][x];
                    // The filter runs down the seven lines at one column. The sum and the scaling
                    // are done in 64 bits, the division cuts toward zero, and what doesn't fit is
                    // reduced to 32 bits at the end.
                    ASSERT_EQ(wide[size_t(x)], int32_t(sum * k[0] / k[1])) << x;
                }
            }
    // A blend of three lines written over one of them, as the band detail's is.
    for (int width = 1; width <= 24; ++width) {
        const size_t count = size_t(width + 8);
        const std::vector<std::vector<int32_t>> lines = randomLines(rng, 3, count, width % 2 ? 70000 : 1 << 21);
        // The middle line is input and output at once, so each side has its own copy and its own
        // list of pointers, and a column must be read before it is written.
        std::vector<int32_t> wide = lines[1], plain = lines[1];
        const int32_t taps[7] = {8, -5, -3, 0, 0, 0, 0};
        // The four unused lines are null and have tap 0, so a pass has to skip such a line and not
        // multiply it by zero.
        const int32_t* wideLines[7] = {lines[0].data(), wide.data(), lines[2].data(), nullptr, nullptr, nullptr, nullptr};
        const int32_t* plainLines[7] = {lines[0].data(), plain.data(), lines[2].data(), nullptr, nullptr, nullptr, nullptr};
        qlSevenTapsLineApply({wideLines, taps, 1, 8, wide.data()}, 4, 4 + width - 1);
        qlSevenTapsLinePlain({plainLines, taps, 1, 8, plain.data()}, 4, 4 + width - 1);
        ASSERT_EQ(wide, plain) << "width " << width;
        for (int x = 4; x < 4 + width; ++x)
            ASSERT_EQ(wide[size_t(x)], int32_t((8 * int64_t(lines[0][size_t(x)]) - 5 * int64_t(lines[1][size_t(x)]) -
                                                3 * int64_t(lines[2][size_t(x)])) / 8)) << x;
    }
}

TEST(WideLines, TheCoringLevelMatchesItsPlainTwin)
{
    std::mt19937 rng(504);
    // 8192 gains are announced and one more entry is held, so a 32-bit load at the last of them
    // stays inside the array. About one in seven is negative.
    std::vector<int16_t> gains(8193);
    for (size_t i = 0; i < 8192; ++i)
        gains[i] = int16_t(i % 7 == 0 ? -int32_t(i) : int32_t(i * 7 % 32768));
    struct Case {
        int32_t scale;
        int64_t bound, K, M;
    };
    // The bound goes from 0 to 8191, the last index of the gains. K and M sit at 4095 and -4095 in
    // one case and go past that size, to 5000 and 2^13, in the two after it.
    const Case cases[] = {{8, 400, 3, 5}, {1, 100, -7, 12}, {8, 8191, 4095, -4095}, {8, 400, 5000, 3}, {1, 0, 2, 1 << 13}};
    for (const Case& c : cases)
        for (int width = 1; width <= 40; ++width) {
            const bool extremes = width % 3 == 0;
            const size_t count = size_t(width + 8);
            const std::vector<int32_t> y = randomLine(rng, count, extremes, 1 << 19);
            const std::vector<int32_t> p = randomLine(rng, count, extremes, 1 << 14);
            std::vector<int32_t> wide(count, kCanary), plain(wide);
            qlCoringLevelLine line{y.data(), p.data(), wide.data(), gains.data(), 8192, c.scale, c.bound, c.K, c.M};
            qlCoringLevelLineApply(line, 4, 4 + width - 1);
            line.out = plain.data();
            qlCoringLevelLinePlain(line, 4, 4 + width - 1);
            ASSERT_EQ(wide, plain) << "width " << width << " K " << c.K;
            EXPECT_EQ(wide[3], kCanary);
            EXPECT_EQ(wide[size_t(4 + width)], kCanary);
        }
}

TEST(WideLines, TheDetailBlendMatchesItsPlainTwin)
{
    std::mt19937 rng(505);
    // Four knee settings that MakeKnee has to accept, among them one whose third value is below
    // its first and one that ends in a negative value.
    const int32_t knees[][4] = {{100, 1024, 900, 0}, {0, 0, 4000, 1024}, {900, 100, 100, 900}, {10, 5000, 20, -3000}};
    for (const auto& k : knees) {
        qlcYRAPC3_Procs::Knee knee;
        ASSERT_TRUE(qlcYRAPC3_Procs::MakeKnee(k[0], k[1], k[2], k[3], &knee));
        for (int width = 1; width <= 40; ++width) {
            const bool extremes = width % 3 == 0;
            const size_t count = size_t(width + 8);
            const std::vector<int32_t> d0 = randomLine(rng, count, extremes, 1 << 17);
            const std::vector<int32_t> d1 = randomLine(rng, count, false, 1 << 17);
            const std::vector<int32_t> g1 = randomLine(rng, count, extremes, 1 << 16);
            const std::vector<int32_t> g2 = randomLine(rng, count, false, 1 << 17);
            const std::vector<int32_t> levels = randomLine(rng, count, extremes, 5000);
            // The levels line is read and written over, so both sides start from a copy of it; the
            // second output is separate and starts as canaries.
            std::vector<int32_t> wide0(levels), wide1(count, kCanary), plain0(levels), plain1(wide1);
            qlDetailBlendLineApply({&knee, d0.data(), d1.data(), g1.data(), g2.data(), wide0.data(), wide1.data()}, 4,
                                   4 + width - 1);
            qlDetailBlendLinePlain({&knee, d0.data(), d1.data(), g1.data(), g2.data(), plain0.data(), plain1.data()}, 4,
                                   4 + width - 1);
            ASSERT_EQ(wide0, plain0) << "width " << width;
            ASSERT_EQ(wide1, plain1) << "width " << width;
            EXPECT_EQ(wide1[3], kCanary);
            EXPECT_EQ(wide1[size_t(4 + width)], kCanary);
        }
    }
}

TEST(WideLines, TheBrightnessIndexMatchesItsPlainTwin)
{
    std::mt19937 rng(506);
    // Factors 1, the square root of 2 and 2: two that a double holds exactly and one that leaves
    // fractions to cut.
    for (const double f : {1.0, 1.4142135623730951, 2.0})
        for (int width = 1; width <= 40; ++width) {
            const size_t count = size_t(width + 8);
            const std::vector<int32_t> y = randomLine(rng, count, width % 3 == 0, 70000);
            std::vector<int32_t> wide(count, kCanary), plain(wide);
            qlBrightnessIndexLine(y.data(), 4, 4 + width - 1, f, wide.data());
            qlBrightnessIndexLinePlain(y.data(), 4, 4 + width - 1, f, plain.data());
            ASSERT_EQ(wide, plain) << "width " << width << " f " << f;
            EXPECT_EQ(wide[3], kCanary);
            EXPECT_EQ(wide[size_t(4 + width)], kCanary);
        }
}

TEST(WideLines, TheChromaGainAndHueMixMatchTheirPlainTwins)
{
    std::mt19937 rng(507);
    // The small gains lie in 108 ... 147. The large ones run from 128 to 383, except that entry
    // 200 is 2^20, so a few columns among ordinary ones can need much larger products.
    std::vector<int32_t> small(256), large(256);
    for (int i = 0; i < 256; ++i) {
        small[size_t(i)] = 128 + i % 40 - 20;
        large[size_t(i)] = i == 200 ? (1 << 20) : 128 + i;
    }
    // The four words of the mix: small ones of both signs, all zero, some in the hundreds, and
    // 30000 throughout, where the terms add up instead of cancelling.
    const int32_t words[][4] = {{3, -5, 10, 7}, {0, 0, 0, 0}, {-400, 300, 250, -120}, {30000, 30000, 30000, 30000}};
    for (int width = 1; width <= 40; ++width)
        for (const int32_t spread : {9000, 1 << 16}) {
            const bool extremes = width % 3 == 0;
            const size_t count = size_t(width + 8);
            const std::vector<int32_t> cr = randomLine(rng, count, extremes, spread);
            const std::vector<int32_t> cb = randomLine(rng, count, extremes, spread);
            for (const std::vector<int32_t>* gains : {&small, &large}) {
                // Both differences are changed in place. The columns outside the range keep their
                // input samples on both sides, so comparing the whole lines covers them without a
                // canary.
                std::vector<int32_t> wideCr(cr), wideCb(cb), plainCr(cr), plainCb(cb);
                qlChromaGainLineApply({gains->data(), 256, wideCr.data(), wideCb.data()}, 4, 4 + width - 1);
                qlChromaGainLinePlain({gains->data(), 256, plainCr.data(), plainCb.data()}, 4, 4 + width - 1);
                ASSERT_EQ(wideCr, plainCr) << "width " << width;
                ASSERT_EQ(wideCb, plainCb) << "width " << width;
            }
            // The mix adds to each difference, so its samples stay clear of the int32 ends; the larger
            // spread still takes the eights past the wide loop's limit.
            const std::vector<int32_t> mixCr = randomLine(rng, count, false, spread);
            const std::vector<int32_t> mixCb = randomLine(rng, count, false, spread);
            for (const auto& w : words) {
                std::vector<int32_t> wideCr(mixCr), wideCb(mixCb), plainCr(mixCr), plainCb(mixCb);
                qlHueMixLineApply({w[0], w[1], w[2], w[3], wideCr.data(), wideCb.data()}, 4, 4 + width - 1);
                qlHueMixLinePlain({w[0], w[1], w[2], w[3], plainCr.data(), plainCb.data()}, 4, 4 + width - 1);
                ASSERT_EQ(wideCr, plainCr) << "width " << width << " w16 " << w[0];
                ASSERT_EQ(wideCb, plainCb) << "width " << width << " w16 " << w[0];
            }
        }
}

}  // namespace widelines
