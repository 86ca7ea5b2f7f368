// The directional filters and direction detectors of the EC223 module's stair-step reduction,
// against computations written out from their description on small planes.
#include <gtest/gtest.h>

#include <algorithm>

#include "extra/qlcJaggyDirectionStages.h"
#include "support/Ec223ExtraRig.h"

using namespace ec223;
using namespace rawtest;

namespace ec223_jaggy_direction_test {

constexpr int kL = 4, kR = 31;
const qlcImgLayout kLayout = layoutOf(40, 30, kL, kR);

int32_t mosaic(int x, int y)
{
    return hashNoise(x, y, 17) % 4096;
}

int at(int x)
{
    return std::clamp(x, kL, kR);
}

// The four filter stages chained over one mosaic.
struct FilterChain {
    // The stages are linked by the addresses of members, so a chain must not be moved or copied
    // after construction. The parameters go to all four filters before they are connected.
    FilterChain(const qlEC223ExtraParams& p, PlaneFunction w)
        : wb(30, kLayout, {std::move(w)}), f1("", kLayout, 4), f2("", kLayout, 4), f3("", kLayout, 4), f4("", kLayout, 4)
    {
        for (qlEC223ExtraStage* s : {(qlEC223ExtraStage*)&f1, (qlEC223ExtraStage*)&f2, (qlEC223ExtraStage*)&f3,
                                     (qlEC223ExtraStage*)&f4})
            s->SetParams(p);
        feed(f1, {&wb});
        feed(f2, {&f1});
        feed(f3, {&f2, &f1});
        feed(f4, {&f3, &f2});
    }
    PlanesStage wb;
    qlcJaggy_SWY_HV_FILProc_1 f1;
    qlcJaggy_SWY_HV_FILProc_2 f2;
    qlcJaggy_SWY_HV_FILProc_3 f3;
    qlcJaggy_SWY_HV_FILProc_4 f4;
};

TEST(EC223JaggyDirection, FlatMosaicPassesEveryFilterUnchanged)
{
    // Covers the eight accepted selector pairs. A flat plane has to come out the same whichever
    // kernel is chosen, because their weights sum to their divisor: 1 - 6 + 18 - 6 + 1 = 8, taken
    // over 8. The remaining gain is 16, so 300 becomes 4800.
    for (int h = 0; h < 4; ++h)
        for (int v = 0; v < 2; ++v) {
            qlEC223ExtraParams p{};
            p.jagHFilterSel = h;
            p.jagVFilterSel = v;
            FilterChain chain(p, constant(300));
            int32_t status = -1;
            const auto out = runStage(chain.f4, 10, 10, &status);
            ASSERT_EQ(status, 0);
            for (int x : {kL, kL + 1, kL + 9, kR - 1, kR}) {
                for (int plane = 0; plane < 3; ++plane)
                    EXPECT_EQ(chain.f1.GetLineData(0, plane)[x], 4800) << plane;
                for (int plane = 0; plane < 4; ++plane)
                    EXPECT_EQ(chain.f2.GetLineData(0, plane)[x], 4800) << h << v << " plane " << plane;
                for (int plane : {0, 2, 3})
                    EXPECT_EQ(chain.f3.GetLineData(0, plane)[x], 4800) << plane;
                EXPECT_EQ(out[0][0][x], 4800);
                EXPECT_EQ(out[0][1][x], 4800);
                // The second difference of a flat plane is 0; what is left is the constant 2 that
                // the stage adds without dividing afterwards.
                EXPECT_EQ(out[0][2][x], 2);
                EXPECT_EQ(out[0][3][x], 2);
            }
        }
}

TEST(EC223JaggyDirection, FiltersOfANoisyMosaic)
{
    qlEC223ExtraParams p{};
    p.jagHFilterSel = 2;  // 1, -6, 18, -6, 1
    p.jagVFilterSel = 1;  // -1, 2, 6, 2, -1 over 8
    FilterChain chain(p, mosaic);
    auto W = [](int x, int y) { return mosaic(at(x), y); };
    // The horizontal 4, 8, 4 pass. Like the vertical 1, 4, 6, 4, 1 pass below, it has a gain of
    // 16, and the later steps divide by their own weight sum to keep that scale.
    auto p2 = [&](int x, int y) { x = at(x); return 4 * W(x - 1, y) + 8 * W(x, y) + 4 * W(x + 1, y); };
    auto p1 = [&](int x, int y) {
        x = at(x);
        return W(x, y - 2) + 4 * W(x, y - 1) + 6 * W(x, y) + 4 * W(x, y + 1) + W(x, y + 2);
    };
    auto s0 = [&](int x, int y) {
        x = at(x);
        return (p1(x - 2, y) + 4 * p1(x - 1, y) + 6 * p1(x, y) + 4 * p1(x + 1, y) + p1(x + 2, y)) / 16;
    };
    // Expects an x inside the area and clamps the neighbours alone. At kL the weights gather into
    // 13, -6, 1. Negative weights can make the sum negative, so the truncating division must not
    // be replaced by a shift: -6 / 4 is -1, but -6 >> 2 is -2.
    auto hboost = [&](auto q, int x, int y) {
        return (q(at(x - 2), y) - 6 * q(at(x - 1), y) + 18 * q(x, y) - 6 * q(at(x + 1), y) + q(at(x + 2), y)) / 8;
    };
    // A fixed 1, 2, 1 kernel with rounding, while v2 follows jagVFilterSel and has no rounding
    // term. The two feed different planes of the second filter.
    auto v3 = [&](int x, int y) { return (p2(x, y - 1) + 2 * p2(x, y) + p2(x, y + 1) + 2) / 4; };
    auto v2 = [&](int x, int y) {
        return (2 * p2(x, y - 1) + 6 * p2(x, y) + 2 * p2(x, y + 1) - p2(x, y - 2) - p2(x, y + 2)) / 8;
    };
    auto u = [&](int x, int y) { return hboost(v3, at(x), y); };   // kind 62 plane 1
    auto vv = [&](int x, int y) { return hboost(v2, at(x), y); };  // kind 62 plane 0
    // Smooths along the diagonal that climbs to the right; falling uses the other one. Rows are
    // not clamped, which is fine at row 12, far from the top and bottom.
    auto rising = [&](auto f, int x, int y) { return (f(at(x + 1), y - 1) + 2 * f(x, y) + f(at(x - 1), y + 1) + 2) / 4; };
    auto falling = [&](auto f, int x, int y) { return (f(at(x - 1), y - 1) + 2 * f(x, y) + f(at(x + 1), y + 1) + 2) / 4; };
    auto d2 = [&](int x, int y) { return rising(u, at(x), y); };
    auto d3 = [&](int x, int y) { return falling(u, at(x), y); };
    auto t1 = [&](int x, int y) { return (s0(x, y - 1) + 2 * s0(x, y) + s0(x, y + 1) + 2) / 4; };
    int32_t status = -1;
    const auto out = runStage(chain.f4, 12, 12, &status);
    ASSERT_EQ(status, 0);
    const int y = 12;
    for (int x = kL; x <= kR; ++x) {
        ASSERT_EQ(chain.f1.GetLineData(0, 0)[x], s0(x, y)) << x;
        ASSERT_EQ(chain.f2.GetLineData(0, 1)[x], u(x, y)) << x;
        ASSERT_EQ(chain.f2.GetLineData(0, 0)[x], vv(x, y)) << x;
        ASSERT_EQ(chain.f3.GetLineData(0, 0)[x], (t1(at(x - 1), y) + 2 * t1(x, y) + t1(at(x + 1), y) + 2) / 4) << x;
        ASSERT_EQ(chain.f3.GetLineData(0, 2)[x], d2(x, y)) << x;
        ASSERT_EQ(out[0][0][x], rising(vv, x, y)) << x;
        ASSERT_EQ(out[0][1][x], falling(vv, x, y)) << x;
        // The plane smoothed along one diagonal is differenced along the other. The centre counts
        // twice against its two neighbours, and the 2 is added without a division.
        ASSERT_EQ(out[0][2][x], 2 * d2(x, y) - d2(at(x - 1), y - 1) - d2(at(x + 1), y + 1) + 2) << x;
        ASSERT_EQ(out[0][3][x], 2 * d3(x, y) - d3(at(x + 1), y - 1) - d3(at(x - 1), y + 1) + 2) << x;
    }
}

TEST(EC223JaggyDirection, SelectorsAndMissingSecondPassInputs)
{
    // One step outside the accepted ranges, 0 to 3 for the horizontal selector and 0 to 1 for the
    // vertical one.
    for (auto sel : {std::pair{4, 0}, std::pair{0, 2}, std::pair{-1, 0}}) {
        qlEC223ExtraParams p{};
        p.jagHFilterSel = sel.first;
        p.jagVFilterSel = sel.second;
        FilterChain chain(p, constant(1));
        int32_t status = 0;
        runStage(chain.f2, 5, 5, &status);
        EXPECT_EQ(status, 96);
    }
    // Without the high-boost stage the third filter refuses, its first pass's planes written.
    PlanesStage wb(30, kLayout, {constant(10)});
    qlcJaggy_SWY_HV_FILProc_1 f1("", kLayout, 4);
    qlcJaggy_SWY_HV_FILProc_3 f3("", kLayout, 4);
    f1.AddInput(&wb);
    f3.AddInput(&f1);
    int32_t status = 0;
    const auto out = runStage(f3, 5, 5, &status);
    EXPECT_EQ(status, 96);
    // The refusal comes after the first pass has run: the flat 10 is already there with its gain
    // of 16. A caller therefore has to go by the status and not by whether the plane is filled.
    EXPECT_EQ(f3.GetLineData(0, 0)[kL + 3], 160);
}

namespace {

struct DetectorChain {
    // The level function becomes plane 4 of the image input, and the base supplies level 20 in
    // plane 3, for which swy sets the weight to 1024.
    DetectorChain(const qlEC223ExtraParams& p, PlaneFunction level)
        : hokan(2, kLayout, {nullptr, nullptr, nullptr, nullptr, std::move(level)}),
          base(60, kLayout, {nullptr, nullptr, nullptr, constant(20)}),
          d1("", kLayout, 4),
          d2("", kLayout, 4)
    {
        d1.SetParams(p);
        d2.SetParams(p);
        feed(d1, {&hokan});
        feed(d2, {&d1, &base});
    }
    PlanesStage hokan, base;
    qlcJaggy_SWY_USE_DetProc_1 d1;
    qlcJaggy_SWY_USE_DetProc_2 d2;
};

qlEC223ExtraParams swy()
{
    qlEC223ExtraParams p{};
    p.jagLevelCurve[2] = 8;  // level weight 1024 at level 20
    p.jagSwyNegOffset = -16;
    p.jagSwyNegSlope = 8;
    p.jagSwyPosThreshold = 72;
    p.jagSwyPosSlope = 8;
    return p;
}

// The replacement weight of a signed direction measure m, step by step as the stage's
// description gives it: a negative and a positive ramp, held at 128 times the gain.
int32_t replacementWeight(int32_t m, const qlEC223ExtraParams& p)
{
    const int32_t g = p.jagSwyGain == 0 ? 8 : p.jagSwyGain;
    int32_t u = 0;
    if (m < 1) {
        const int32_t t = (m + p.jagSwyNegOffset) * p.jagSwyNegSlope / 8;
        u = t > 0 ? 0 : t < -128 ? -128 * g : t * g;
    } else {
        const int32_t t = (m - p.jagSwyPosThreshold) * p.jagSwyPosSlope / 8;
        u = t < 0 ? 0 : t > 128 ? 128 * g : t * g;
    }
    return std::abs(u / 8);
}

}  // namespace

TEST(EC223JaggyDirection, ReplacementWeightByBranch)
{
    struct Case {
        int32_t gain, m, weight;
    } const cases[] = {
        {0, 0, 16},     // negative branch, t = -16: gain 0 acts as 8
        {8, 16, 0},     // t = (16 - 72) < 0 on the positive branch
        {8, 200, 128},  // t = 128
        {8, 900, 128},  // held at 128 g
        {4, 200, 64},
        {8, -500, 128},  // t below -128: held at -128 g
        {8, -10, 26},    // t = (-10 - 16) x 8 / 8
    };
    for (const Case& c : cases) {
        qlEC223ExtraParams p = swy();
        p.jagSwyGain = c.gain;
        DetectorChain chain(p, constant(0));
        EXPECT_EQ(chain.d2.ReplacementWeight(c.m), c.weight) << c.gain << " " << c.m;
    }
    // A flat level plane: no second differences, m = 0, the negative branch.
    DetectorChain chain(swy(), constant(500));
    // Equal neighbours cancel in both diagonals, so plane 0 holds m = 0 and plane 1 the weight of
    // 16 that belongs to it.
    int32_t status = -1;
    const auto out = runStage(chain.d2, 6, 6, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out[0][0][kL + 5], 0);
    EXPECT_EQ(out[0][1][kL + 5], 16);
}

TEST(EC223JaggyDirection, DiagonalSecondDifferencesAndTheirContrast)
{
    qlEC223ExtraParams p = swy();
    p.jagSwyShift = 1;
    auto K = [](int x, int y) { return hashNoise(x, y, 19) % 1000; };
    DetectorChain chain(p, K);
    // The factor 2 comes from jagSwyShift = 1. The results are multiples of 8, so the shifts below
    // lose nothing and the offset of 2048 cancels: a centre of 600 between two neighbours of 500
    // gives 1376 - 488 - 488 = 400.
    auto f = [](int64_t v) { return v * 2 * 4 - 2048; };
    auto falling = [&](int x, int y) {
        return std::abs((f(K(x, y)) >> 1) - (f(K(at(x - 1), y - 1)) >> 2) - (f(K(at(x + 1), y + 1)) >> 2));
    };
    auto rising = [&](int x, int y) {
        return std::abs((f(K(x, y)) >> 1) - (f(K(at(x + 1), y - 1)) >> 2) - (f(K(at(x - 1), y + 1)) >> 2));
    };
    int32_t status = -1;
    const auto out = runStage(chain.d2, 9, 9, &status);
    ASSERT_EQ(status, 0);
    for (int x = kL; x <= kR; ++x) {
        ASSERT_EQ(chain.d1.GetLineData(0, 0)[x], falling(x, 9)) << x;
        ASSERT_EQ(chain.d1.GetLineData(0, 1)[x], rising(x, 9)) << x;
        // The maxima are taken separately, so a and b may come from different pixels of the
        // window.
        int64_t a = INT64_MIN, b = INT64_MIN;
        for (int j = -1; j <= 1; ++j)
            for (int i = std::max(kL, x - 1); i <= std::min(kR, x + 1); ++i)
                a = std::max<int64_t>(a, falling(i, 9 + j)), b = std::max<int64_t>(b, rising(i, 9 + j));
        // Positive when the rising diagonal has the larger second difference, which selects the
        // positive ramp. At weight 1024 the shift amounts to a division by 4 that rounds down on
        // both sides of zero: a difference of 5 gives 1, and -5 gives -2.
        const int64_t v = (b - a) * 1024;
        const int32_t m = int32_t(std::clamp<int64_t>(v < 0 ? (v + 1023) >> 12 : v >> 12, -1024, 1023));
        ASSERT_EQ(out[0][0][x], m) << x;
        ASSERT_EQ(out[0][1][x], replacementWeight(m, p)) << x;
    }
}

}  // namespace ec223_jaggy_direction_test
