// The directional demosaicing stage against a plain computation of its six passes.
#include <gtest/gtest.h>

#include <algorithm>

#include "stages/qlcHokanProc.h"
#include "stages/qlcMakeVHDiffProc.h"
#include "qlEC137Profile.h"
#include "qlEC139Profile.h"
#include "qlP03Profile.h"
#include "support/ColourRig.h"
#include "support/MosaicReference.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

// The reference weights as stated for the reference table (shift 5, threshold 16).
int32_t referenceWeight(int32_t v)
{
    // The ramp rises by 1 per unit from 16 and is full at 48, so 30 gives 14 and 47 gives 31.
    return v < 16 ? 0 : v < 48 ? v - 16 : 32;
}

int32_t referenceLevelScale(int32_t v, int32_t level)
{
    // The three pieces meet without a jump: at level 16 the second would also give 128 / 256 =
    // 1/2, at level 32 both neighbours give 1/4, and at 64 the last one gives 1/8. The caller
    // passes a magnitude and a level already limited to 0 ... 64.
    if (level <= 16)
        return v >> 1;
    if (level <= 32)
        return (v * (192 - 4 * level)) >> 8;
    return (v * (192 - 2 * level)) >> 9;
}

int32_t smallest(int32_t a, int32_t b, int32_t c)
{
    // Both comparisons are strict, so a tie goes to the later argument and the order of the
    // arguments at the call is part of the result.
    if (std::abs(a) < std::abs(b))
        return std::abs(a) < std::abs(c) ? a : c;
    return std::abs(b) < std::abs(c) ? b : c;
}

// The EC139 passes (EC137's too): plane 6's first smoothing step takes the column before the
// first blue one as its left neighbour; the horizontal pass over planes 0 to 4 runs two columns
// further, its closing values at R + 5. The green exchange threshold is the module table's.
template <class F>
std::vector<Row> hokanReference(F f, int y, int L, int R, int width, bool ec139 = false, int threshold = 384,
                                bool signedMinimum = false)
{
    // The zero fill is part of the expected result: the longer horizontal pass reads columns to
    // the right of R + 3, which the vertical pass leaves at 0.
    std::vector<Row> P(9, Row(size_t(width), 0));
    auto at = [&](int k, int x) -> int32_t& { return P[size_t(k)][size_t(x)]; };
    const bool rLine = (y & 1) == 0;
    // These weights add up to 8 and those of the plain neighbour sum to 2. Planes 0 to 3 therefore
    // leave the vertical pass at eight times the sample scale and planes 4 to 6 at twice, which
    // fixes the divisors of the later passes.
    auto s = [&](int x) { return f(x, y - 2) + 6 * f(x, y) + f(x, y + 2); };
    auto n = [&](int x) { return f(x, y - 1) + f(x, y + 1); };
    // One column more than the output is needed, because plane 4 and the odd-column planes read R
    // + 3 when R + 2 or R + 1 is computed.
    for (int x = L; x <= R + 3; ++x) {
        const bool even = x % 2 == 0;
        if (rLine && even) {
            // Red sits on even columns of even lines and blue on odd columns of odd lines. Either
            // line type thus fills planes 0, 2 and 5 on even columns, planes 1, 3 and 6 on odd
            // ones and plane 4 on both.
            at(0, x) = s(x), at(2, x) = 4 * n(x), at(4, x) = n(x), at(5, x) = 2 * f(x, y);
        } else if (rLine) {
            at(1, x) = s(x), at(3, x) = 4 * n(x), at(4, x) = 2 * f(x, y), at(6, x) = n(x);
        } else if (even) {
            at(0, x) = 4 * n(x), at(2, x) = s(x), at(4, x) = 2 * f(x, y), at(5, x) = n(x);
        } else {
            at(1, x) = 4 * n(x), at(3, x) = s(x), at(4, x) = n(x), at(6, x) = 2 * f(x, y);
        }
    }
    // The horizontal passes write into the planes they filter, so they read from this copy.
    // Reading P itself would feed already smoothed left neighbours into the next column.
    const std::vector<Row> v = P;  // after the vertical pass
    auto o = [&](int k, int x) { return v[size_t(k)][size_t(x)]; };
    for (int x = L; x <= R + 2; ++x) {
        // Pass 2.
        if (x == L)
            at(5, x) = (3 * o(5, L) + o(5, L + 2)) / 2;
        else if (x == R + 2)
            at(5, x) = (3 * o(5, R + 2) + o(5, R)) / 2;
        else if (x % 2 == 0)
            at(5, x) = (o(5, x - 2) + 6 * o(5, x) + o(5, x + 2)) / 4;
        else
            at(5, x) = o(5, x - 1) + o(5, x + 1);
        // L is even and plane 6 holds samples on odd columns, so there is no left neighbour and L
        // + 1 counts twice. A flat 900 is 1800 here and becomes 3600.
        if (x == L)
            at(6, x) = 2 * o(6, L + 1);
        else if (x == L + 1)
            at(6, x) = ((ec139 ? o(6, L) : o(6, L + 1)) + 6 * o(6, L + 1) + o(6, L + 3)) / 4;
        else if (x % 2 == 1)
            at(6, x) = (o(6, x - 2) + 6 * o(6, x) + o(6, x + 2)) / 4;
        else
            at(6, x) = o(6, x - 1) + o(6, x + 1);
        // Pass 3.
        at(7, x) = x % 2 == 0 ? o(0, x) / 2 : (o(0, x - 1) + o(0, x + 1)) / 4;
        // Planes 7 and 8 are the vertical candidates for red and blue, brought from eight to four
        // times the sample scale: 7200 / 2, or (7200 + 7200) / 4 between samples, is 3600 for a
        // flat 900.
        at(8, x) = x == L ? o(3, L + 1) / 2 : x % 2 == 1 ? o(3, x) / 2 : (o(3, x - 1) + o(3, x + 1)) / 4;
    }
    // Pass 4.
    const int last = ec139 ? R + 4 : R + 2;
    for (int x = L; x <= last; ++x) {
        // Planes 0 and 2 have samples on even columns. At a border the missing neighbour's weight
        // goes to the column itself, 3 + 1 over 8 instead of 1 + 6 + 1 over 16, so a flat area
        // keeps its value. The longer pass skips this at R + 2 and takes the zero column R + 4
        // instead.
        for (int k : {0, 2}) {
            if (x == L)
                at(k, x) = (3 * o(k, L) + o(k, L + 2)) / 8;
            else if (x == R + 2 && !ec139)
                at(k, x) = (3 * o(k, R + 2) + o(k, R)) / 8;
            else if (x % 2 == 0)
                at(k, x) = (o(k, x - 2) + 6 * o(k, x) + o(k, x + 2)) / 16;
            else
                at(k, x) = (o(k, x - 1) + o(k, x + 1)) / 4;
        }
        // Planes 1 and 3 have samples on odd columns, so the left border takes two columns: L
        // copies its right neighbour, and L + 1 stands in for its own missing left one with weight
        // 7.
        for (int k : {1, 3}) {
            if (x == L)
                at(k, x) = o(k, L + 1) / 2;
            else if (x == L + 1)
                at(k, x) = (7 * o(k, L + 1) + o(k, L + 3)) / 16;
            else if (x % 2 == 1)
                at(k, x) = (o(k, x - 2) + 6 * o(k, x) + o(k, x + 2)) / 16;
            else
                at(k, x) = (o(k, x - 1) + o(k, x + 1)) / 4;
        }
        // Plane 4 has a sample in each column, so it takes a 1-2-1 filter and goes from twice to
        // four times the sample scale.
        at(4, x) = x == L ? 2 * o(4, L) : (o(4, x - 1) + 2 * o(4, x) + o(4, x + 1)) / 2;
    }
    if (ec139) {
        // This column is odd and lies beyond the vertical pass, so most terms are 0. What remains
        // is an eighth of column R + 3 in planes 1 and 3.
        const int c = R + 5;
        at(0, c) = o(0, c - 1) / 2, at(2, c) = o(2, c - 1) / 2;
        at(1, c) = (3 * o(1, c) + o(1, c - 2)) / 8, at(3, c) = (3 * o(3, c) + o(3, c - 2)) / 8;
        at(4, c) = 2 * o(4, c);
    }
    const Row D = directionMap(f, y, L, R, width);
    // The blend and the green choice stop at R + 2. With the longer horizontal pass, planes 0 to 4
    // keep their pass 4 values in columns R + 3 to R + 5.
    for (int x = L; x <= R + 2; ++x) {
        // Pass 5.
        const int level = std::clamp(at(4, x) >> 8, 0, 64);
        // With a level of 20 and a difference of 100, the scale gives (100 * 112) >> 8 = 43 and
        // the weight 27, so the result moves 27/32 of the way to the chosen candidate.
        const int m = referenceWeight(referenceLevelScale(std::abs(D[size_t(x)]), level));
        // The sign picks the candidate: negative takes the vertical planes 7 and 8, zero or
        // positive the horizontally smoothed planes 5 and 6. Both values must be read before
        // planes 5 and 6 are overwritten below.
        const int t = D[size_t(x)] < 0 ? at(7, x) : at(5, x);
        const int q = D[size_t(x)] < 0 ? at(8, x) : at(6, x);
        at(5, x) = std::clamp(at(0, x) + (t - at(0, x)) * m / 32, -32768, 32767);
        at(6, x) = std::clamp(at(3, x) + (q - at(3, x)) * m / 32, -32768, 32767);
        // Pass 6.
        int gA = at(1, x), gB = at(2, x);
        // Planes 1 and 2 hold two green estimates. A clearly negative difference exchanges them
        // before the comparison; with a threshold of 0, any negative one does.
        if (D[size_t(x)] < -threshold)
            std::swap(gA, gB);
        // Planes 1 and 2 turn from green into red minus green and blue minus green below, so all
        // candidates are computed first from the old values.
        const int r0 = at(0, x) - at(4, x), b0 = at(3, x) - at(4, x);
        const int rA = at(0, x) - gA, bB = at(3, x) - gB, rB = at(0, x) - gB, bA = at(3, x) - gA;
        // The order of the tests decides: the uncrossed pair wins if its total is strictly smaller
        // than that of plane 4's green, then a sign change in both colours keeps plane 4's pair,
        // then the crossed pair may win. With r0 = 10, b0 = -10, rA = 4 and bB = -5, 9 is below 20
        // and the first pair is taken.
        if (std::abs(rA) + std::abs(bB) < std::abs(r0) + std::abs(b0))
            at(1, x) = rA, at(2, x) = bB;
        else if (r0 * rB < 0 && bA * b0 < 0)
            at(1, x) = r0, at(2, x) = b0;
        else if (std::abs(rB) + std::abs(bA) < std::abs(r0) + std::abs(b0))
            at(1, x) = rB, at(2, x) = bA;
        else if (signedMinimum)
            at(1, x) = std::min({r0, rA, rB}), at(2, x) = std::min({b0, bA, bB});
        else
            at(1, x) = smallest(rA, rB, r0), at(2, x) = smallest(bB, bA, b0);
    }
    return P;
}

int32_t smoothMosaic(int x, int y)
{
    // A slope with a small repeating texture and a step of 300 every three columns, which does not
    // line up with the two-column mosaic. At (4, 5) it gives 1500 + 160 - 125 + 180 + 300 = 2015.
    return 1500 + 40 * x - 25 * y + ((x * y) % 7) * 30 + ((x / 3) % 2) * 300;
}

// Lines 6 ... 13 of a plane of the demosaicing stage over a mosaic, its inputs fed as the full
// pipeline feeds them.
template <class F>
std::vector<std::vector<int32_t>> hokanLines(ColourRig& rig, const qlcImgLayout& l, F f, int plane)
{
    // The direction stage and the demosaicing stage share this source, and pulling a line from the
    // last stage drives the others.
    FunctionStage src(30, l, f);
    qlcMakeVHDiffProc d("", l, 4);
    qlcHokanProc h("", l, 4);
    d.AddInput(&src);
    h.AddInput(&d);
    h.AddInput(&src);
    return pullLines(h, 6, 13, plane, nullptr, rig.raw.get());
}

TEST(Hokan, EveryPlaneMatchesThePlainComputationOfItsPasses)
{
    // The threshold is stated here and not read from the rig, so a changed module table shows up
    // as a mismatch. With 0, EC139 exchanges the greens at any negative difference.
    const struct {
        const char* name;
        ColourRig (*rig)();
        bool ec139Passes;
        int threshold;
    } modules[] = {
        {"EC140", [] { return ColourRig(); }, false, 384},
        {"EC139", [] { return ColourRig(0x1390000, qlEC139Profile()); }, true, 0},
        {"EC137", [] { return ColourRig(0x1370000, kEC137Profile); }, true, 384},
    };
    for (const auto& m : modules)
        for (auto f : {&mosaicAt, &smoothMosaic})
            for (auto [left, right] : {std::pair{2, 19}, std::pair{5, 14}, std::pair{0, 0}}) {
                const int width = 26;
                const qlcImgLayout l = layoutOf(width, 40, left, right);
                // The stage works on whole mosaic pairs, so both borders round down to even: an
                // area of 5 to 14 is computed from 4. The area 0 to 0 leaves just columns 0 to 2,
                // or 0 to 5 in the longer pass, where border rules meet.
                const int L = 2 * (left / 2), R = 2 * (right / 2);
                for (int plane = 0; plane < 9; ++plane) {
                    // A new rig and new stages for each plane keep lines held from an earlier
                    // request out of the comparison.
                    ColourRig rig = m.rig();
                    const auto lines = hokanLines(rig, l, f, plane);
                    // The EC139 horizontal pass writes planes 0 to 4 three columns further.
                    const int last = m.ec139Passes && plane <= 4 ? R + 5 : R + 2;
                    for (int y = 6; y <= 13; ++y) {
                        const auto want = hokanReference(f, y, L, R, width, m.ec139Passes, m.threshold);
                        for (int x = L; x <= last; ++x)
                            EXPECT_EQ(lines[size_t(y - 6)][size_t(x)], want[size_t(plane)][size_t(x)])
                                << m.name << " plane " << plane << " area " << left << " x " << x
                                << " y " << y;
                    }
                }
            }
}

// The direction measure's border columns are 0, which leaves plane 6's first blue column to the
// vertical candidate; a measure strongly vertical everywhere keeps the smoothed blue of the
// second pass there: (e + 6 P6[L + 1] + P6[L + 3]) / 4 of the vertical pass's plane 6 (odd
// columns: the two neighbours' sum on red lines, twice the sample on blue ones; 0 in even
// ones), e its column L (EC139, EC137) or L + 1 again (EC140).
TEST(Hokan, TheFirstBlueColumnsLeftNeighbourIsTheModules)
{
    const struct {
        const char* name;
        ColourRig (*rig)();
        bool fromColumnBefore;
    } modules[] = {
        {"EC140", [] { return ColourRig(); }, false},
        {"EC139", [] { return ColourRig(0x1390000, qlEC139Profile()); }, true},
        {"EC137", [] { return ColourRig(0x1370000, kEC137Profile); }, true},
    };
    const qlcImgLayout l = layoutOf(26, 40, 4, 19);
    const int L = 4;
    for (const auto& m : modules) {
        ColourRig rig = m.rig();
        FunctionStage src(30, l, mosaicAt);
        // Even at the highest level 64 the reference scale turns 4000 into 500, far past 48, so
        // the weight is the full 32 and plane 6 is exactly its smoothed candidate.
        FunctionStage vertical(4, l, [](int, int) { return 4000; });
        qlcHokanProc h("", l, 4);
        h.AddInput(&vertical);
        h.AddInput(&src);
        const auto lines = pullLines(h, 6, 7, 6, nullptr, rig.raw.get());
        for (int y = 6; y <= 7; ++y) {
            const auto v6 = [y](int x) { return y % 2 == 0 ? mosaicAt(x, y - 1) + mosaicAt(x, y + 1) : 2 * mosaicAt(x, y); };
            // On a flat 900 the two variants differ clearly: (0 + 7 * 1800) / 4 = 3150 against 8 *
            // 1800 / 4 = 3600.
            const int32_t e = m.fromColumnBefore ? 0 : v6(L + 1);
            EXPECT_EQ(lines[size_t(y - 6)][size_t(L + 1)], (e + 6 * v6(L + 1) + v6(L + 3)) / 4) << m.name << " y " << y;
        }
    }
}

// The EC119_121 codecs: where no green estimate wins, each colour difference is the smallest of
// its three candidates by sign, not by magnitude.
TEST(Hokan, ASignedLastResortTakesTheSmallestCandidate)
{
    const int width = 26;
    const qlcImgLayout l = layoutOf(width, 40, 2, 19);
    // Counts the columns where the two rules disagree. Without it the test would also pass on a
    // scene that never tells them apart.
    size_t differing = 0;
    for (int plane : {1, 2}) {
        ColourRig rig(0x1190000, qlP03Profile());
        const int threshold = rig.word(22);
        const auto lines = hokanLines(rig, l, &mosaicAt, plane);
        for (int y = 6; y <= 13; ++y) {
            // For candidates 5, -20 and 8 the signed rule takes -20 and the rule by magnitude 5.
            const auto want = hokanReference(&mosaicAt, y, 2, 18, width, false, threshold, true);
            const auto magnitude = hokanReference(&mosaicAt, y, 2, 18, width, false, threshold);
            for (int x = 2; x <= 20; ++x) {
                EXPECT_EQ(lines[size_t(y - 6)][size_t(x)], want[size_t(plane)][size_t(x)])
                    << "plane " << plane << " x " << x << " y " << y;
                differing += want[size_t(plane)][size_t(x)] != magnitude[size_t(plane)][size_t(x)];
            }
        }
    }
    EXPECT_GT(differing, 0u) << "the scene reaches the last resort with candidates of both signs";
}

TEST(Hokan, AFlatGreyGivesFourTimesItsValueAndNoColourDifference)
{
    const qlcImgLayout l = layoutOf(20, 20, 0, 13);
    FunctionStage src(30, l, [](int, int) { return 900; });
    qlcMakeVHDiffProc d("", l, 4);
    qlcHokanProc h("", l, 4);
    d.AddInput(&src);
    // The inputs are added in the opposite order to hokanLines, and the same kind of result is
    // expected.
    h.AddInput(&src);
    h.AddInput(&d);
    // One stage serves these planes in mixed order, so a later request must not disturb what an
    // earlier one computed.
    for (int plane : {0, 3, 4, 5, 6, 1, 2}) {
        const auto lines = pullLines(h, 5, 5, plane);
        for (int x = 0; x <= 14; ++x)  // L ... R + 2
            EXPECT_EQ(lines[0][size_t(x)], plane == 1 || plane == 2 ? 0 : 3600) << plane << " " << x;
    }
}

TEST(Hokan, WeightsAndLevelScalingFollowTheirRules)
{
    EXPECT_EQ(qlcHokanProc::ScaleByLevel(96, 10), 48);
    EXPECT_EQ(qlcHokanProc::ScaleByLevel(96, 64), 12);
    EXPECT_EQ(qlcHokanProc::SmallestMagnitude(3, -3, 5), -3) << "ties go to the later candidate";
    qlDirectionWeights w;
    ASSERT_EQ(w.Make(5, 16), 0);
    // The values sit on both sides of each end of the ramp; 300 checks that an argument above 255
    // still gets the full weight.
    for (int v : {0, 15, 16, 30, 47, 48, 255, 300})
        EXPECT_EQ(w.Weight(v), referenceWeight(v)) << v;
    ASSERT_EQ(w.Make(7, 31), 0);
    EXPECT_EQ(w.Weight(30), 0);
    // Shift 7 climbs by 2 eighths per unit, where shift 5 climbs by a whole one: 69 * 2 / 8 = 17.
    EXPECT_EQ(w.Weight(100), (100 - 31) * 2 / 8);
    // The ramp's formula would still give 125 * 2 / 8 = 31 here; the flat top of 32 is expected to
    // have begun.
    EXPECT_EQ(w.Weight(156), 32);
    EXPECT_EQ(w.Make(9, 16), 96) << "a ramp step of 0";
    EXPECT_EQ(w.Make(5, 256), 96);
    EXPECT_EQ(w.Make(8, 250), 96) << "the ramp would end beyond 255";
}

TEST(Hokan, RefusesWithoutItsInputs)
{
    const qlcImgLayout l = layoutOf(20, 20, 0, 13);
    FunctionStage src(30, l, mosaicAt);
    qlcHokanProc h("", l, 4);
    // The mosaic source alone is not enough: without the direction stage the pull reports 98.
    h.AddInput(&src);
    int32_t status = 0;
    pullLines(h, 4, 4, 0, &status);
    EXPECT_EQ(status, 98);
}

}  // namespace
