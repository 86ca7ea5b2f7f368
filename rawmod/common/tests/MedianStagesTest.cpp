// Median selection and the median stages against a plain sort of every neighbourhood.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "stages/qlMedianSelect.h"
#include "stages/qlcMedianProc.h"
#include "support/MosaicReference.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

int32_t kthOf(std::vector<int32_t> v, size_t k)
{
    // The vector came in by value, so sorting leaves the caller's window alone. k counts from 0:
    // the median is 7 of 15 or 12 of 25.
    std::sort(v.begin(), v.end());
    return v[k];
}

std::vector<int32_t> plainMedian(const std::vector<std::vector<int32_t>>& rows, int n)
{
    const size_t centre = rows.size() / 2;
    std::vector<int32_t> out(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        // The five-wide window does not fit at the first and last two columns, which take the
        // centre row's sample unchanged. Up to n = 4 this covers the whole line.
        if (j < 2 || j > n - 3) {
            out[size_t(j)] = rows[centre][size_t(j)];
            continue;
        }
        std::vector<int32_t> w;
        for (const auto& r : rows)
            for (int k = -2; k <= 2; ++k)
                w.push_back(r[size_t(j + k)]);
        out[size_t(j)] = kthOf(w, w.size() / 2);
    }
    return out;
}

TEST(MedianSelect, BothThreeByFiveRoutesAndTheFiveByFiveAgreeWithASort)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 300; ++trial) {
        // Lengths run from 4, where nothing but copied columns exist, to 32.
        const int n = 4 + trial % 29;
        // Few distinct values make runs of equal samples; negative samples occur as well.
        const int spread = trial % 3 == 0 ? 3 : 5000;
        std::vector<std::vector<int32_t>> rows(5, std::vector<int32_t>(size_t(n)));
        for (auto& r : rows)
            for (auto& v : r)
                v = int32_t(rng() % uint32_t(spread)) - spread / 2;
        const size_t count = static_cast<size_t>(n);
        std::vector<int32_t> out(count), alt(count), five(count), plain(count);
        // The 3 x 5 routes use the middle three of the five rows, so both window sizes share the
        // same centre row.
        qlMedian3x5(rows[1].data(), rows[2].data(), rows[3].data(), n, out.data());
        qlMedian3x5Plain(rows[1].data(), rows[2].data(), rows[3].data(), n, plain.data());
        qlMedian3x5Alt(rows[1].data(), rows[2].data(), rows[3].data(), n, alt.data());
        qlMedian5x5(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data(), n, five.data());
        EXPECT_EQ(out, plainMedian({rows[1], rows[2], rows[3]}, n)) << "n " << n;
        EXPECT_EQ(alt, out);
        EXPECT_EQ(plain, out);
        EXPECT_EQ(five, plainMedian(rows, n)) << "n " << n;
    }
}

// The wide loop against its plain twin: lines of every length around the eights, starting at
// every alignment, with the extremes of the sample type among the samples; nothing is written
// past the line's end.
TEST(MedianSelect, TheWideLoopGivesThePlainOnesOutputs)
{
    std::mt19937 rng(45);
    // With these values a comparison by subtraction would overflow, so they show that the
    // selection compares the samples themselves.
    const int32_t extremes[] = {INT32_MIN, INT32_MAX, 0, -1};
    for (int n = 3; n <= 70; ++n)
        for (int shift = 0; shift < 8; ++shift) {
            // The eight spare entries after the line hold the guard value and show writes past its
            // end.
            const size_t count = size_t(n) + 8 + size_t(shift);
            std::vector<std::vector<int32_t>> rows(3, std::vector<int32_t>(count));
            for (auto& r : rows)
                for (auto& v : r)
                    v = rng() % 7 == 0 ? extremes[rng() % 4] : int32_t(rng() % 9000) - 4500;
            std::vector<int32_t> wide(count, 77), plain(count, 77);
            const int32_t* a = rows[0].data() + shift;
            const int32_t* b = rows[1].data() + shift;
            const int32_t* c = rows[2].data() + shift;
            qlMedian3x5(a, b, c, n, wide.data() + shift);
            qlMedian3x5Plain(a, b, c, n, plain.data() + shift);
            // Whole buffers are compared, including the entries before the shifted start and after
            // the line's end.
            ASSERT_EQ(wide, plain) << "n " << n << " shift " << shift;
            // A line of three still writes four outputs, so the first guard entry lies after
            // max(n, 4) and not after n.
            const size_t written = size_t(std::max(n, 4));
            EXPECT_EQ(wide[size_t(shift) + written], 77) << "n " << n;
        }
}

// The 5 x 5 run, wide and plain, against a sort of each window: runs of every length around the
// eights at every alignment, with the extremes of the sample type and runs of equal samples; the
// run writes its own outputs and nothing past them.
TEST(MedianSelect, TheFiveByFiveRunWideAndPlainAgreeWithASort)
{
    std::mt19937 rng(25);
    const int32_t extremes[] = {INT32_MIN, INT32_MAX, 0, -1};
    for (int count = 1; count <= 40; ++count)
        for (int shift = 0; shift < 8; ++shift) {
            const int width = count + 4 + shift + 8;
            const int spread = (count + shift) % 3 == 0 ? 3 : 9000;  // few values: many ties
            std::vector<std::vector<int32_t>> rows(5, std::vector<int32_t>(size_t(width)));
            for (auto& r : rows)
                for (auto& v : r)
                    v = rng() % 9 == 0 ? extremes[rng() % 4] : int32_t(rng() % uint32_t(spread)) - spread / 2;
            const int32_t* line[5];
            for (int r = 0; r < 5; ++r)
                line[r] = rows[size_t(r)].data();
            // The run reads two columns on either side, so first must be at least 2 and the rows
            // must reach last + 2. With a count of 3 and a shift of 1 it covers columns 3 to 5 and
            // reads 1 to 7.
            const int32_t first = 2 + shift, last = first + count - 1;
            std::vector<int32_t> wide(size_t(count) + 1, 77), plain(size_t(count) + 1, 77);
            // Outputs start at index 0 of the buffer and not at column first; last is included.
            qlMedianRun5x5(line, first, last, wide.data());
            qlMedianRun5x5Plain(line, first, last, plain.data());
            for (int i = 0; i < count; ++i) {
                std::vector<int32_t> window;
                for (const auto& r : rows)
                    for (int k = -2; k <= 2; ++k)
                        window.push_back(r[size_t(first + i + k)]);
                ASSERT_EQ(wide[size_t(i)], kthOf(window, 12)) << "count " << count << " shift " << shift << " at " << i;
            }
            // The plain run is compared including the guard entry, so the check of the wide run's
            // guard below holds for both.
            EXPECT_EQ(plain, wide) << "count " << count << " shift " << shift;
            EXPECT_EQ(wide[size_t(count)], 77) << "count " << count;
        }
}

TEST(MedianSelect, OutliersReachTheOutputOnlyAsAMajority)
{
    std::vector<int32_t> a(9, 10), b(9, 10), c(9, 10), out(9);
    // The window of column 4 spans columns 2 to 6 of the three rows, 15 samples, and returns the
    // eighth in order. One outlier cannot move it.
    b[4] = 9999;
    qlMedian3x5(a.data(), b.data(), c.data(), 9, out.data());
    EXPECT_EQ(out[4], 10);
    // Five outliers here, with those at b[4] and b[3], make seven and leave the eighth sample at
    // 10; b[5] then tips it.
    for (int k = 2; k <= 6; ++k)
        a[size_t(k)] = 9999;
    b[3] = 9999;
    qlMedian3x5(a.data(), b.data(), c.data(), 9, out.data());
    EXPECT_EQ(out[4], 10) << "seven of fifteen";
    b[5] = 9999;
    qlMedian3x5(a.data(), b.data(), c.data(), 9, out.data());
    EXPECT_EQ(out[4], 9999) << "eight of fifteen";
    // Output and rows need room for at least four values even when n is 3, because a fourth is
    // written.
    std::vector<int32_t> three(4);
    const int32_t row[4] = {1, 2, 3, 4};
    qlMedian3x5(row, row, row, 3, three.data());
    EXPECT_EQ(three, (std::vector<int32_t>{1, 2, 3, 4})) << "n = 3 writes four";
}

TEST(CrCbMedian, MediansBothColourDifferencesOfTheDemosaicingStage)
{
    const qlcImgLayout l = layoutOf(24, 20, 3, 16);
    // The source has three planes, told apart by an offset of 100000 per plane, so a median taken
    // from the wrong plane cannot match.
    FunctionStage demosaic(2, l, mosaicAt, 3);
    qlcCrCbMedianProc m("", l, 1);
    m.AddInput(&demosaic);
    const int L = 2, R = 16;
    for (int plane : {0, 1}) {
        const auto lines = pullLines(m, 4, 9, plane);
        for (int y = 4; y <= 9; ++y) {
            std::vector<std::vector<int32_t>> rows;
            for (int k = -1; k <= 1; ++k) {
                std::vector<int32_t> r;
                for (int x = L; x <= R + 2; ++x)
                    r.push_back(mosaicAt(x, y + k) + (plane + 1) * 100000);
                rows.push_back(r);
            }
            // The run covers L to R + 2, here 17 columns, so the two copied columns at either end
            // are counted from these borders and not from the ends of the full line.
            const auto want = plainMedian(rows, R - L + 3);
            for (int x = L; x <= R + 2; ++x)
                EXPECT_EQ(lines[size_t(y - 4)][size_t(x)], want[size_t(x - L)]) << plane << " x " << x;
        }
    }
}

TEST(CrCbMedian, SettingZeroWritesNothingAndAPlainMedianCopies)
{
    const qlcImgLayout l = layoutOf(16, 20, 0, 11);
    FunctionStage demosaic(2, l, mosaicAt, 3);
    qlcCrCbMedianProc off("", l, 0);
    off.AddInput(&demosaic);
    // The start value differs from success, so the 0 checked below must have been stored by the
    // pull.
    int32_t status = -1;
    const auto lines = pullLines(off, 3, 3, 0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines[0][5], 0) << "unwritten";
    // With the median switched on a missing demosaicing stage is refused, whereas setting 0 above
    // reports success.
    qlcCrCbMedianProc lonely("", l, 1);
    pullLines(lonely, 3, 3, 0, &status);
    EXPECT_EQ(status, 98);

    FunctionStage src(31, l, mosaicAt);
    qlcMedianProc copy("", 3, l, 4, 1, 0);
    copy.AddInput(&src);
    const auto copied = pullLines(copy, 3, 5);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(copied[1][size_t(x)], mosaicAt(x, 4));
}

}  // namespace
