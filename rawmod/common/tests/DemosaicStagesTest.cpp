// The direction map and the bilinear stages on small mosaics, against plain computations of
// their descriptions over the whole image.
#include <gtest/gtest.h>

#include "stages/qlcHokan_VH.h"
#include "stages/qlcMakeVHDiffProc.h"
#include "stages/qlcPreHokanVHProcs.h"
#include "support/MosaicReference.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

// Active columns left to right, both inclusive, on a line of width samples.
struct Area {
    int width, left, right;
};
// The areas cover an odd right edge, an odd left edge, a start at column 0 and a single column.
// Each width leaves room for the columns up to R + 3 that the references fill.
const Area kAreas[] = {{24, 2, 17}, {24, 3, 16}, {20, 0, 15}, {12, 4, 4}};

// Even lines carry the R samples. There planes 0 and 1 come from the line itself and planes 2 and
// 3 from the lines above and below; on odd lines it is the other way round.
bool isR(int y)
{
    return (y & 1) == 0;
}

TEST(MakeVHDiff, MatchesTheFormulaAtEverySite)
{
    for (const Area& a : kAreas) {
        const qlcImgLayout l = layoutOf(a.width, 40, a.left, a.right);
        FunctionStage src(30, l, mosaicAt);
        qlcMakeVHDiffProc d("", l, 4);
        d.AddInput(&src);
        const auto lines = pullLines(d, 3, 20);
        // Both edges are rounded down to even columns, so that L starts a colour pair: 3 ... 16
        // becomes 2 ... 16, and 2 ... 17 becomes the same.
        const int L = 2 * (a.left / 2), R = 2 * (a.right / 2);
        for (int y = 3; y <= 20; ++y) {
            const Row want = directionMap(mosaicAt, y, L, R, a.width);
            for (int x = L; x <= R + 2; ++x)
                EXPECT_EQ(lines[size_t(y - 3)][size_t(x)], want[size_t(x)]) << a.left << " x " << x << " y " << y;
        }
    }
}

TEST(MakeVHDiff, StripesGiveTheSignOfTheirDirection)
{
    const qlcImgLayout l = layoutOf(16, 20, 0, 11);
    // The stripes are two samples wide because samples of one colour lie two apart: stripes of one
    // sample would look flat within each colour.
    FunctionStage horizontal(30, l, [](int, int y) { return (y / 2) % 2 ? 3000 : 100; });
    FunctionStage vertical(30, l, [](int x, int) { return (x / 2) % 2 ? 3000 : 100; });
    FunctionStage flat(30, l, [](int, int) { return 700; });
    for (auto [src, sign] : {std::pair{&horizontal, 1}, std::pair{&vertical, -1}, std::pair{&flat, 0}}) {
        qlcMakeVHDiffProc d("", l, 4);
        d.AddInput(src);
        const auto lines = pullLines(d, 4, 8);
        for (const Row& r : lines)
            for (int x = 2; x <= 10; ++x)
                EXPECT_EQ((r[size_t(x)] > 0) - (r[size_t(x)] < 0), sign) << x;
    }
}

// The bilinear stage's four planes for line y, from its description.
std::vector<Row> bilinearReference(int y, int L, int R, int width, int threshold)
{
    // The vertical pass leaves twice the sample level and the horizontal pass doubles it again, so
    // a flat 1000 becomes 2000 and then 4000.
    std::vector<Row> p(4, Row(size_t(width), 0));
    auto f = mosaicAt;
    // Running to R + 2 also fills the odd planes at R + 3, which the horizontal pass reads as the
    // right neighbour of column R + 2.
    for (int x = L; x <= R + 2; x += 2) {
        const int own0 = 2 * f(x, y), near0 = f(x, y - 1) + f(x, y + 1);
        const int own1 = 2 * f(x + 1, y), near1 = f(x + 1, y - 1) + f(x + 1, y + 1);
        p[0][size_t(x)] = isR(y) ? own0 : near0;
        p[2][size_t(x)] = isR(y) ? near0 : own0;
        p[1][size_t(x + 1)] = isR(y) ? own1 : near1;
        p[3][size_t(x + 1)] = isR(y) ? near1 : own1;
    }
    std::vector<Row> h = p;
    for (int k = 0; k < 4; ++k) {
        const Row& o = p[size_t(k)];
        for (int x = L; x <= R + 2; ++x) {
            // Planes 0 and 2 hold samples at even columns, planes 1 and 3 at odd ones. An odd
            // plane has no sample to the left of L, so there the one at L + 1 counts twice.
            const bool evenPlane = k == 0 || k == 2;
            int32_t v;
            if (evenPlane)
                v = x % 2 == 0 ? 2 * o[size_t(x)] : o[size_t(x - 1)] + o[size_t(x + 1)];
            else if (x % 2 == 1)
                v = 2 * o[size_t(x)];
            else
                v = x == L ? 2 * o[size_t(L + 1)] : o[size_t(x - 1)] + o[size_t(x + 1)];
            h[size_t(k)][size_t(x)] = v;
        }
    }
    const Row d = directionMap(f, y, L, R, width);
    // Planes 1 and 2 are the two green estimates. They change places, column by column, where the
    // map is clearly negative, the sign that vertical stripes give. The comparison is strict: at a
    // threshold of 384, -384 leaves them as they are and -385 swaps them.
    for (int x = L; x <= R + 2; ++x)
        if (d[size_t(x)] < -threshold)
            std::swap(h[1][size_t(x)], h[2][size_t(x)]);
    return h;
}

TEST(Hokan_VH, MatchesTheDescriptionOnEveryPlane)
{
    for (const Area& a : kAreas) {
        const qlcImgLayout l = layoutOf(a.width, 40, a.left, a.right);
        const int L = 2 * (a.left / 2), R = 2 * (a.right / 2);
        for (int k = 0; k < 4; ++k) {
            // Each plane is pulled through new stages, so no line buffered for one plane can reach
            // the next. The bilinear stage takes both the mosaic and the direction map made from
            // it.
            qlcMakeVHDiffProc d2("", l, 4);
            qlcHokan_VH h2("", l, 4);
            FunctionStage s2(30, l, mosaicAt);
            d2.AddInput(&s2);
            h2.AddInput(&s2);
            h2.AddInput(&d2);
            const auto lines = pullLines(h2, 5, 16, k);
            for (int y = 5; y <= 16; ++y) {
                const auto want = bilinearReference(y, L, R, a.width, 384);
                for (int x = L; x <= R + 2; ++x)
                    EXPECT_EQ(lines[size_t(y - 5)][size_t(x)], want[size_t(k)][size_t(x)])
                        << "plane " << k << " left " << a.left << " x " << x << " y " << y;
            }
        }
    }
}

TEST(Hokan_VH, RefusesWithoutItsInputs)
{
    const qlcImgLayout l = layoutOf(16, 20, 0, 11);
    FunctionStage src(30, l, mosaicAt);
    qlcHokan_VH h("", l, 4);
    // With the mosaic alone the stage must report an error and not treat the missing map as flat.
    h.AddInput(&src);
    int32_t status = 0;
    pullLines(h, 2, 3, 0, &status);
    EXPECT_EQ(status, 98) << "no direction map";
    qlcHokan_VH alone("", l, 4);
    pullLines(alone, 2, 3, 0, &status);
    EXPECT_EQ(status, 98);
}

// The pre-interpolation's four planes for line y, smoothed with weights 1, 6, 1 where samples
// exist and summed from two neighbours where they don't. Each pass has a gain of 2: a flat 1000
// gives 8000 / 4 = 2000, then 16000 / 4 = 4000. Both passes truncate, so their order is part of
// the expected result.
std::vector<Row> preReference(int y, int L, int R, int width)
{
    std::vector<Row> p(4, Row(size_t(width), 0));
    auto f = mosaicAt;
    auto s = [&](int x) { return (f(x, y - 2) + 6 * f(x, y) + f(x, y + 2)) / 4; };
    auto n = [&](int x) { return f(x, y - 1) + f(x, y + 1); };
    for (int x = L; x <= R + 2; x += 2) {
        p[0][size_t(x)] = isR(y) ? s(x) : n(x);
        p[2][size_t(x)] = isR(y) ? n(x) : s(x);
        p[1][size_t(x + 1)] = isR(y) ? s(x + 1) : n(x + 1);
        p[3][size_t(x + 1)] = isR(y) ? n(x + 1) : s(x + 1);
    }
    std::vector<Row> h = p;
    for (int k = 0; k < 4; ++k) {
        const Row& o = p[size_t(k)];
        Row& out = h[size_t(k)];
        auto O = [&](int x) { return o[size_t(x)]; };
        if (k == 0 || k == 2) {
            // The edge formula is the 1, 6, 1 filter with the missing neighbour mirrored: (6 O(L)
            // + 2 O(L + 2)) / 4 is (3 O(L) + O(L + 2)) / 2.
            out[size_t(L)] = (3 * O(L) + O(L + 2)) / 2;
            for (int x = L + 2; x <= R; x += 2)
                out[size_t(x)] = (O(x - 2) + 6 * O(x) + O(x + 2)) / 4;
            for (int x = L + 1; x <= R + 1; x += 2)
                out[size_t(x)] = O(x - 1) + O(x + 1);
            out[size_t(R + 2)] = (3 * O(R + 2) + O(R)) / 2;
            out[size_t(R + 3)] = 2 * O(R + 2);
        } else {
            out[size_t(L)] = 2 * O(L + 1);
            out[size_t(L + 1)] = (3 * O(L + 1) + O(L + 3)) / 2;
            for (int x = L + 3; x <= R + 1; x += 2)
                out[size_t(x)] = (O(x - 2) + 6 * O(x) + O(x + 2)) / 4;
            for (int x = L + 2; x <= R; x += 2)
                out[size_t(x)] = O(x - 1) + O(x + 1);
            // Unlike the bilinear reference, this doubles the sample at R + 1 and leaves out the
            // one at R + 3.
            out[size_t(R + 2)] = 2 * O(R + 1);
            out[size_t(R + 3)] = (3 * O(R + 3) + O(R + 1)) / 2;
        }
    }
    return h;
}

TEST(PreHokanVH, MatchesTheDescriptionOnEveryPlane)
{
    for (const Area& a : kAreas) {
        const qlcImgLayout l = layoutOf(a.width, 40, a.left, a.right);
        const int L = 2 * (a.left / 2), R = 2 * (a.right / 2);
        for (int k = 0; k < 4; ++k) {
            FunctionStage src(6, l, mosaicAt);
            qlcPreHokanVHProcs p("", l, 4);
            p.AddInput(&src);
            const auto lines = pullLines(p, 4, 14, k);
            for (int y = 4; y <= 14; ++y) {
                const auto want = preReference(y, L, R, a.width);
                // The comparison goes one column further than the bilinear test's, to R + 3, so
                // the special formulas at both ends are covered.
                for (int x = L; x <= R + 3; ++x)
                    EXPECT_EQ(lines[size_t(y - 4)][size_t(x)], want[size_t(k)][size_t(x)])
                        << "plane " << k << " x " << x << " y " << y;
            }
        }
    }
}

TEST(PreHokanVH, AFlatMosaicGivesFourTimesItsValueAndOnlyReadsAReader)
{
    const qlcImgLayout l = layoutOf(16, 20, 0, 11);
    FunctionStage src(6, l, [](int, int) { return 1000; });
    qlcPreHokanVHProcs p("", l, 4);
    p.AddInput(&src);
    for (int k = 0; k < 4; ++k) {
        const auto lines = pullLines(p, 5, 5, k);
        // The area 0 ... 11 gives R = 10, so columns 0 to 13 are the whole output, and the edge
        // formulas must keep the gain of 4 too.
        for (int x = 0; x <= 13; ++x)
            EXPECT_EQ(lines[0][size_t(x)], 4000) << k << " " << x;
    }
    // Kind 30 serves as the mosaic for the other two stages, but this one expects kind 6 and must
    // refuse it.
    FunctionStage notReader(30, l, mosaicAt);
    qlcPreHokanVHProcs q("", l, 4);
    q.AddInput(&notReader);
    int32_t status = 0;
    pullLines(q, 2, 2, 0, &status);
    EXPECT_EQ(status, 98);
}

}  // namespace
