// The A-filter path's green stages and the A-filter against plain computations.
#include <gtest/gtest.h>

#include <algorithm>

#include "stages/qlcAFilterProc.h"
#include "stages/qlcGreenStages.h"
#include "support/MosaicReference.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

// Green stands at odd columns of even lines and at even columns of odd lines, so (1, 0) and (0, 1)
// are green and (0, 0) is not.
bool green(int x, int y)
{
    return (y % 2 == 0) == (x % 2 == 1);
}

// The horizontal green interpolation with the 1 4 6 4 1 kernel; a neighbour missing outside
// the run L ... R + 3 is mirrored about the column being computed.
int32_t horizontalGreen(int x, int y, int L, int R)
{
    // Mirroring about x keeps the column parity, so the replacement is the same colour: with L = 2
    // and x = 3, column 1 is read as column 5.
    auto in = [&](int c) { return mosaicAt(c < L || c > R + 3 ? 2 * x - c : c, y); };
    // Both cases have gain 2: the weights 6 + 1 + 1 and 4 + 4 each sum to 8 before the shift by 2.
    if (green(x, y))
        return (6 * in(x) + (in(x - 2) + in(x + 2)) * 1) >> 2;
    return ((in(x - 1) + in(x + 1)) * 4) >> 2;
}

TEST(AFilterGreens, HorizontalGreenAndNotchMatchTheirFormulas)
{
    // Odd bounds are rounded down to even ones: 2 and 17 give L = 2, R = 16, while 1 and 12 give L
    // = 0, R = 12. In the first layout the source still has columns beyond the run, so a stage
    // that read them instead of the edge rule would be caught.
    for (auto [left, right] : {std::pair{2, 17}, std::pair{1, 12}}) {
        const qlcImgLayout l = layoutOf(24, 20, left, right);
        const int L = 2 * (left / 2), R = 2 * (right / 2);
        FunctionStage src(30, l, mosaicAt);
        qlcAFilterHokanHorProc h("", l, 4);
        h.AddInput(&src);
        const auto lines = pullLines(h, 4, 7);
        FunctionStage src2(30, l, mosaicAt);
        qlcHpaiNotch n("", l, 4);
        n.AddInput(&src2);
        const auto notch = pullLines(n, 4, 7);
        for (int y = 4; y <= 7; ++y)
            for (int x = L; x <= R + 3; ++x) {
                EXPECT_EQ(lines[size_t(y - 4)][size_t(x)], horizontalGreen(x, y, L, R)) << "x " << x << " y " << y;
                // The notch doubles a green sample and adds the two neighbours elsewhere. At the
                // ends only the neighbour inside the run counts, twice: column L is not green on
                // even lines, and column R + 3 is not green on odd ones.
                int32_t want;
                if (green(x, y))
                    want = 2 * mosaicAt(x, y);
                else if (y % 2 == 0 && x == L)
                    want = 2 * mosaicAt(L + 1, y);
                else if (y % 2 == 1 && x == R + 3)
                    want = 2 * mosaicAt(R + 2, y);
                else
                    want = mosaicAt(x - 1, y) + mosaicAt(x + 1, y);
                EXPECT_EQ(notch[size_t(y - 4)][size_t(x)], want) << "notch x " << x << " y " << y;
            }
    }
}

// Greens in a column lie two lines apart, so a green pixel meets only the centre and even-distance
// taps, and another pixel only the odd-distance ones. Each set must sum to 16, which over 4 is a
// gain of 4. For the second kernel that is 2 + 12 + 2 and 8 + 8, hence 2800 from a flat 700.
TEST(AFilterGreens, VerticalLowPassesUseTheirKernelsAndAFlatGreenGivesFourTimesIt)
{
    const qlcImgLayout l = layoutOf(20, 40, 0, 13);
    FunctionStage src(30, l, mosaicAt);
    qlcVerLpfForAFilterProc v("", l, 4);  // reference setting 28: 0 0 8 16 8 0 0
    v.AddInput(&src);
    const auto lines = pullLines(v, 8, 11);
    for (int y = 8; y <= 11; ++y)
        for (int x = 0; x <= 15; ++x) {
            const int32_t want = green(x, y) ? (16 * mosaicAt(x, y) + 0) / 4
                                             : (8 * (mosaicAt(x, y - 1) + mosaicAt(x, y + 1))) / 4;
            EXPECT_EQ(lines[size_t(y - 8)][size_t(x)], want) << x << " " << y;
        }
    FunctionStage flat(30, l, [](int, int) { return 700; });
    qlcVerLpfForAFilterProc2 v2("", l, 4);  // reference setting 58: 0 2 8 12 8 2 0
    v2.AddInput(&flat);
    for (const Row& r : pullLines(v2, 8, 9))
        for (int x = 0; x <= 15; ++x)
            EXPECT_EQ(r[size_t(x)], 2800);
    // The horizontal stage has gain 2 instead of 4, so the same flat input gives 1400.
    qlcAFilterHokanHorProc h("", l, 4);
    h.AddInput(&flat);
    for (const Row& r : pullLines(h, 8, 9))
        for (int x = 0; x <= 15; ++x)
            EXPECT_EQ(r[size_t(x)], 1400);
}

// These stages got an input of kind 30 in the tests above; kind 6 must make the pull report status
// 96.
TEST(AFilterGreens, RefuseAnInputOfAnotherKind)
{
    const qlcImgLayout l = layoutOf(20, 20, 0, 13);
    FunctionStage other(6, l, mosaicAt);
    qlcAFilterHokanHorProc h("", l, 4);
    qlcHpaiNotch n("", l, 4);
    h.AddInput(&other);
    n.AddInput(&other);
    int32_t status = 0;
    pullLines(h, 3, 3, 0, &status);
    EXPECT_EQ(status, 96);
    pullLines(n, 3, 3, 0, &status);
    EXPECT_EQ(status, 96);
}

TEST(AFilter, WeighsTheDirectionalGreenAgainstTheLowPass)
{
    const qlcImgLayout l = layoutOf(20, 20, 0, 13);
    // Over the tested pixels D takes both signs, so both directional greens get used.
    auto dmap = [](int x, int y) { return (x * 37 + y * 11) % 700 - 350; };
    FunctionStage d(4, l, dmap);
    FunctionStage vertical(38, l, mosaicAt);
    FunctionStage lowpass(3, l, [](int x, int y) { return 16 * mosaicAt(x + 1, y); });
    FunctionStage horizontal(32, l, [](int x, int y) { return mosaicAt(x, y + 1); });
    FunctionStage demosaic(2, l, [](int x, int) { return x * 900 - 100000 * 4; }, 5);
    qlcAFilterProc a("", l, 4);
    for (qlcImgProc* in : std::initializer_list<qlcImgProc*>{&d, &vertical, &lowpass, &horizontal, &demosaic})
        a.AddInput(in);
    const auto lines = pullLines(a, 5, 8);
    for (int y = 5; y <= 8; ++y)
        for (int x = 0; x <= 14; ++x) {
            // Plane 4 of the demosaicing stand-in: x * 900.
            const int level = std::clamp((x * 900) >> 8, 0, 64);
            // Across columns 0 ... 14 the level climbs from 0 to 49, which reaches all three
            // ranges of the scaling below: up to 16 for x <= 4, up to 32 for x <= 9, and above
            // that from x = 10.
            const int D = dmap(x, y);
            int v = std::abs(D);
            // The factor falls from 1/2 to 1/4 at level 32 and towards 1/8 at 64, and the pieces
            // meet at levels 16 and 32.
            v = level <= 16 ? v >> 1 : level <= 32 ? (v * (192 - 4 * level)) >> 8 : (v * (192 - 2 * level)) >> 9;
            // The weight runs from 0 to 32 parts of 32. At x = 0, y = 5, D is -295 and the level
            // 0, so v is 147 and w is 116 * 2 / 8 = 29.
            const int w = v < 31 ? 0 : v < 156 ? (v - 31) * 2 / 8 : 32;
            // A negative D takes the vertical green, otherwise the horizontal one. The factors 4
            // and 8 suit greens of gain 4 and 2, bringing them to the 16 of the low-pass.
            const int A = D < 0 ? 4 * mosaicAt(x, y) : 8 * mosaicAt(x, y + 1);
            EXPECT_EQ(lines[size_t(y - 5)][size_t(x)], w * (A - 16 * mosaicAt(x + 1, y)) / 32) << x << " " << y;
        }
    // Only two of the five inputs are attached, and the pull must report status 96.
    qlcAFilterProc missing("", l, 4);
    missing.AddInput(&d);
    missing.AddInput(&vertical);
    int32_t status = 0;
    pullLines(missing, 3, 3, 0, &status);
    EXPECT_EQ(status, 96);
}

}  // namespace
