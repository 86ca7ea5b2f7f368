// The filter stages against plain computations of their kernels and copy rules.
#include <gtest/gtest.h>

#include "stages/qlcHorFilterProc.h"
#include "stages/qlcHorLpfForColor.h"
#include "stages/qlcVerFilterProc.h"
#include "support/MosaicReference.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

// The weights k are summed and divided by n. When set is false the test never calls SetTaps, so k
// and n then state the kernel the filter must have by default for that tap count.
struct Kernel {
    int taps;
    std::vector<int32_t> k;
    int32_t n;
    bool set;
};

// Expected line: columns L ... last, filtered where the whole kernel fits inside the run
// (the undivided three-tap filter one column shorter at the right), the others copied times
// the kernel's gain.
Row horizontalReference(int y, int L, int R, int width, const Kernel& kn)
{
    const int h = kn.taps / 2;
    const bool undivided = kn.taps == 3 && kn.n == 1;
    // For the area 3 to 12, L is 2 and R is 12: the divided three-tap filter ends at column 15,
    // all others at 14.
    const int last = kn.taps == 3 && !undivided ? R + 3 : R + 2;
    int gain = 0;
    for (int32_t v : kn.k)
        gain += v;
    // The gain is an integer division, so {2, 5, 3} over 3 copies its edge columns times 3, not
    // 3.33.
    gain /= kn.n;
    Row out(size_t(width), 0);
    for (int x = L; x <= last; ++x) {
        // A run can be too short for the kernel. Nine taps on the area 0 to 4 have columns 0 to 6,
        // where x would have to be at least 4 and at most 2, so every column is copied.
        const bool inside = x - h >= L && x + h <= last;
        if (!inside) {
            out[size_t(x)] = gain * mosaicAt(x, y);
            continue;
        }
        int32_t sum = 0;
        for (int j = 0; j < kn.taps; ++j)
            sum += kn.k[size_t(j)] * mosaicAt(x - h + j, y);
        out[size_t(x)] = undivided ? sum : sum / kn.n;
    }
    return out;
}

TEST(HorFilter, EveryTapCountMatchesItsKernelAndCopyRule)
{
    const Kernel kernels[] = {
        {3, {1, 2, 1}, 4, false},          {3, {1, 2, 1}, 1, true},  {3, {2, 5, 3}, 3, true},
        {5, {1, 2, 2, 2, 1}, 8, false},    {5, {1, 1, 1, 1, 1}, 1, true},
        {7, {1, 2, 3, 4, 3, 2, 1}, 16, false}, {9, {1, 2, 3, 4, 5, 4, 3, 2, 1}, 25, false},
    };
    // The areas cover an odd right edge, an odd left edge and a run shorter than the widest
    // kernel.
    for (const Kernel& kn : kernels)
        for (auto [left, right] : {std::pair{2, 21}, std::pair{3, 12}, std::pair{0, 4}}) {
            const qlcImgLayout l = layoutOf(28, 20, left, right);
            FunctionStage src(31, l, mosaicAt);
            qlcHorFilterProc f("", kn.taps, l, 4, 1);
            if (kn.set)
                f.SetTaps(kn.k.data(), kn.n);
            f.AddInput(&src);
            const auto lines = pullLines(f, 3, 6);
            // The area is widened or cut to even columns: 3 to 12 starts at 2, and 2 to 21 gives R
            // = 20. Columns outside L to last are not compared.
            const int L = 2 * (left / 2), R = 2 * (right / 2);
            for (int y = 3; y <= 6; ++y) {
                const Row want = horizontalReference(y, L, R, 28, kn);
                const int last = kn.taps == 3 && kn.n != 1 ? R + 3 : R + 2;
                for (int x = L; x <= last; ++x)
                    EXPECT_EQ(lines[size_t(y - 3)][size_t(x)], want[size_t(x)])
                            << kn.taps << " taps / " << kn.n << " area " << left << " x " << x;
            }
        }
}

// The undivided 1, 2, 1 sums to 4, so 250 becomes 1000. The copied end columns carry the same
// gain, which keeps the line flat from column 0 to 14.
TEST(HorFilter, ThePipelinesFilterGivesFourTimesAFlatLineAndRefusesOtherTapCounts)
{
    const qlcImgLayout l = layoutOf(20, 10, 1, 13);
    FunctionStage src(31, l, [](int, int) { return 250; });
    qlcHorFilterProc f("", 3, l, 4, 1);
    const int32_t taps[3] = {1, 2, 1};
    f.SetTaps(taps, 1);
    f.AddInput(&src);
    const auto lines = pullLines(f, 2, 2);
    for (int x = 0; x <= 14; ++x)
        EXPECT_EQ(lines[0][size_t(x)], 1000) << x;
    // Constructing with four taps reports nothing; the refusal appears as status 1 when lines are
    // pulled.
    qlcHorFilterProc four("", 4, l, 4, 1);
    four.AddInput(&src);
    int32_t status = 0;
    pullLines(four, 2, 2, 0, &status);
    EXPECT_EQ(status, 1);
    // Five taps are a supported count, so the 96 comes from the normaliser alone.
    qlcHorFilterProc zero("", 5, l, 4, 1);
    const int32_t fiveTaps[5] = {1, 2, 2, 2, 1};
    zero.SetTaps(fiveTaps, 0);
    zero.AddInput(&src);
    pullLines(zero, 2, 2, 0, &status);
    EXPECT_EQ(status, 96) << "a zero normaliser is refused, not divided by";
}

// Unlike the horizontal filter, this one has no copied edge columns: 2 to 12 are all filtered, one
// past the area's right edge of 11.
TEST(VerFilter, DividesEveryColumnOfTheWorkRange)
{
    for (int window : {3, 5, 7, 9}) {
        const qlcImgLayout l = layoutOf(16, 40, 2, 11);
        FunctionStage src(31, l, mosaicAt);
        qlcVerFilterProc v("", window, l, 4, 1);
        std::vector<int32_t> k;
        k.resize(size_t(window));
        // The weights are lopsided, {-1, 6, 1} for a window of 3, so a filter reading its rows in
        // reverse order would fail.
        for (int j = 0; j < window; ++j)
            k[size_t(j)] = j % 3 - 1 + (j == window / 2 ? 6 : 0);
        v.SetTaps(k.data(), 3);
        v.AddInput(&src);
        // Rows 6 to 12 leave room for the widest window, which reads rows 2 to 16 of the 40.
        const auto lines = pullLines(v, 6, 12);
        for (int y = 6; y <= 12; ++y)
            for (int x = 2; x <= 12; ++x) {
                int32_t sum = 0;
                for (int j = 0; j < window; ++j)
                    sum += k[size_t(j)] * mosaicAt(x, y - window / 2 + j);
                EXPECT_EQ(lines[size_t(y - 6)][size_t(x)], sum / 3) << window << " x " << x << " y " << y;
            }
    }
}

TEST(HorLpfForColor, LowPassesTheMatrixAndBothMediansWithTheChosenKernel)
{
    const qlcImgLayout l = layoutOf(30, 10, 0, 23);
    FunctionStage matrix(14, l, mosaicAt);
    FunctionStage median(16, l, [](int x, int y) { return mosaicAt(x + 3, y) - 2000; }, 2);
    qlcHorLpfForColor c("", l);
    // The medians are attached before the matrix, yet plane 0 must carry the matrix and planes 1
    // and 2 the medians, so the planes do not follow the order of attachment.
    c.AddInput(&median);
    c.AddInput(&matrix);
    // These are the centre weight and those at distances 1 to 4. They sum to 32 + 2 * (26 + 16 +
    // 6) = 128, so dividing by 128 keeps a flat line unchanged.
    const int32_t w7[] = {32, 26, 16, 6, 0};
    for (int plane = 0; plane < 3; ++plane) {
        const auto lines = pullLines(c, 4, 4, plane);
        auto in = [&](int x) {
            return plane == 0 ? mosaicAt(x, 4) : mosaicAt(x + 3, 4) - 2000 + (plane - 1) * 100000;
        };
        for (int x = 0; x <= 24; ++x) {
            int32_t want = in(x);
            // The outermost weight is 0 but still limits the range: column 20 reaches to 24, the
            // last one. Columns 0 to 3 and 21 to 24 pass through unfiltered.
            if (x >= 4 && x <= 20) {  // L + 4 ... R - 2 with R = 22
                int32_t s = w7[0] * in(x);
                for (int d = 1; d <= 4; ++d)
                    s += w7[d] * (in(x - d) + in(x + d));
                want = s / 128;
            }
            EXPECT_EQ(lines[0][size_t(x)], want) << "plane " << plane << " x " << x;
        }
    }
    // With the matrix alone the stage has no medians to read and reports 98.
    qlcHorLpfForColor lonely("", l);
    lonely.AddInput(&matrix);
    int32_t status = 0;
    pullLines(lonely, 2, 2, 0, &status);
    EXPECT_EQ(status, 98);
}

TEST(HorLpfForRGBtoY, FiltersTheDemosaicedRAndBUndivided)
{
    const qlcImgLayout l = layoutOf(20, 10, 0, 13);
    FunctionStage demosaic(2, l, mosaicAt, 4);
    qlcHorLpfForRGBtoYProc f("", l);
    f.AddInput(&demosaic);
    for (int plane : {0, 1}) {
        const auto lines = pullLines(f, 3, 3, plane);
        // The source adds 100000 per plane, so an offset of 300000 means that output plane 1 is
        // taken from demosaic plane 3.
        const int offset = plane == 0 ? 0 : 300000;
        for (int x = 1; x <= 13; ++x)
            EXPECT_EQ(lines[0][size_t(x)], mosaicAt(x - 1, 3) + 2 * mosaicAt(x, 3) + mosaicAt(x + 1, 3) + 4 * offset)
                << plane << " " << x;
        // Column 0 has no left neighbour, so it is copied times the kernel's sum of 4 to match the
        // undivided columns beside it.
        EXPECT_EQ(lines[0][0], 4 * (mosaicAt(0, 3) + offset));
    }
    // No input is attached at all here, and pulling a line reports 96.
    qlcHorLpfForRGBtoYProc lonely("", l);
    int32_t status = 0;
    pullLines(lonely, 2, 2, 0, &status);
    EXPECT_EQ(status, 96);
}

}  // namespace
