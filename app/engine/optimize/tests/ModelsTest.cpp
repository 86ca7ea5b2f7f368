// The model functions: their derivatives against central differences on spoilt camera
// rigs, and the values the loop, ring, row and horizon models must give in the cases
// where the answer is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "CameraRig.h"
#include "optimize/COptimize.h"
#include "qlproc.h"

using rig::Mat3;
using rig::SmallRotation;

namespace {

// One small error per link, with components of about 0.01 and mixed signs. They keep the residuals
// away from zero, so the models have real slopes to compare.
const Mat3 kBlockErrors[3] = {SmallRotation(0.012, -0.008, 0.010),
                              SmallRotation(-0.009, 0.011, -0.006),
                              SmallRotation(0.007, 0.010, -0.012)};
const Mat3 kNoErrors[3] = {Mat3::Identity(), Mat3::Identity(), Mat3::Identity()};

// Gives each link its own repeatable error without a random generator; no component exceeds scale.
// For j = 0 and scale 0.01 the arguments are about 0.0084, 0.01 and 0.0039. A ring of n images
// takes n - 1 errors, hence 7 for the ring of 8.
std::vector<Mat3> RingErrors(int links, double scale)
{
    std::vector<Mat3> e;
    for (int j = 0; j < links; ++j)
        e.push_back(SmallRotation(scale * std::sin(j + 1.0), scale * std::cos(2.0 * j),
                                  scale * std::sin(3.0 * j + 0.4)));
    return e;
}

// The optimisers are handed pointers into these members (records, focal length, pair list), so a
// Rigs object has to outlive every optimiser built from it.
struct Rigs {
    rig::Block block{kBlockErrors};
    rig::Ring ring{8, RingErrors(7, 0.01)};
    CTwoPointList pairs;
    Rigs() { block.cams.Pairs(0, 1, &pairs); }
};

// ma is the number of parameters the model reads. Parameters count from 1, so the arrays passed to
// the model need ma + 1 elements.
struct GradientCase {
    const char* name;
    COptimize::ModelFn model;
    int ma;
    // Builds the optimiser over the rigs; the fixed list stays alive with the case.
    std::function<std::unique_ptr<COptimize>(Rigs&)> make;
};

std::unique_ptr<COptimize> OverBlock(Rigs& r)
{
    return std::make_unique<COptimize>(r.block.pointers, &r.block.cams.focal, QLDEF_2DIM, 0,
                                       nullptr);
}
std::unique_ptr<COptimize> OverRing(Rigs& r)
{
    return std::make_unique<COptimize>(r.ring.pointers.data(), &r.ring.cams.focal, QLDEF_360,
                                       int(r.ring.pointers.size()), nullptr);
}
std::unique_ptr<COptimize> OverPairs(Rigs& r)
{
    return std::make_unique<COptimize>(&r.block.cams.focal, &r.pairs, QLDEF_HDIR, nullptr);
}

// Both a and d are indexed from 1, so slot 0 is only padding, and index picks the observation,
// also from 1. The value comes back as a float, which limits how small a difference step the
// callers can use.
float CallModel(COptimize& o, COptimize::ModelFn model, const std::vector<float>& a,
                CSize size, std::vector<float>* d, int index)
{
    float value = 0;
    (o.*model)(a.data(), size, &value, d->data(), index);
    return value;
}

TEST(OptimizeModels, DerivativesMatchCentralDifferences)
{
    Rigs rigs;
    const GradientCase cases[] = {
        {"func2", &COptimize::func2, 18, OverBlock},
        {"func", &COptimize::func, 18, OverBlock},
        {"func3", &COptimize::func3, 18, OverBlock},
        {"func4", &COptimize::func4, 18, OverBlock},
        {"func5", &COptimize::func5, 42, OverRing},
        {"func55", &COptimize::func55, 6, OverRing},
        {"func66", &COptimize::func66, 6, OverPairs},
        {"func67", &COptimize::func67, 6, OverPairs},
        {"func68", &COptimize::func68, 6, OverPairs},
        {"func6", &COptimize::func6, 6, OverPairs},
    };
    const CSize size = rigs.block.cams.size;
    for (const GradientCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = c.make(rigs);
        std::vector<float> a(c.ma + 1, 0.0f);
        // Moves away from zero, where terms that are quadratic in a parameter have no slope and an
        // error in them would go unseen. Values stay within 0.004; j = 1 gives 0.004 * sin(1.8),
        // about 0.0039.
        for (int j = 1; j <= c.ma; ++j) a[j] = 0.004f * float(std::sin(1.3 * j + 0.5));
        for (int index : {1, 5, 23}) {
            std::vector<float> d(c.ma + 1, 0.0f), scratch(c.ma + 1, 0.0f);
            CallModel(*o, c.model, a, size, &d, index);
            double largest = 0;
            for (int j = 1; j <= c.ma; ++j) largest = std::max(largest, std::fabs(double(d[j])));
            // The tolerance below scales with the largest derivative. If all were zero, a model
            // that ignored its parameters would match its flat differences and pass.
            ASSERT_GT(largest, 0.0);
            for (int j = 1; j <= c.ma; ++j) {
                const float h = 1e-4f;
                std::vector<float> up = a, down = a;
                up[j] += h;
                down[j] -= h;
                // Divides by the step that was really taken: adding 1e-4 to a float rounds, so
                // up[j] - down[j] is not exactly 2h. The first value is widened to double so that
                // the subtraction adds no further rounding.
                const double fd = (double(CallModel(*o, c.model, up, size, &scratch, index)) -
                                   CallModel(*o, c.model, down, size, &scratch, index)) /
                                  (double(up[j]) - down[j]);
                // The error is measured against the largest derivative, not against d[j] itself,
                // because float noise in the value is the same for every parameter and would swamp
                // a derivative close to zero.
                EXPECT_NEAR(d[j], fd, 2e-3 * largest + 1e-7) << "parameter " << j;
            }
        }
    }
}

TEST(OptimizeModels, LoopModelsVanishOnConsistentLinksAndCycleTheirLists)
{
    rig::Block exact(kNoErrors);
    COptimize o(exact.pointers, &exact.cams.focal, QLDEF_2DIM, 0, nullptr);
    const CSize size = exact.cams.size;
    std::vector<float> a(19, 0.0f), d(19, 1.0f);
    // Rounding the target pixels leaves residuals of under a pixel.
    const double pixel = exact.cams.focal / exact.cams.Diagonal();
    // The bound is in squared pixels converted to sensor units, because the models return sums of
    // squared residuals. The spread terms of func3 and func4 have to stay below it as well.
    for (COptimize::ModelFn m : {&COptimize::func2, &COptimize::func3, &COptimize::func4}) {
        EXPECT_LT(CallModel(o, m, a, size, &d, 3), 8 * pixel * pixel);
    }

    rig::Block spoilt(kBlockErrors);
    COptimize s(spoilt.pointers, &spoilt.cams.focal, QLDEF_2DIM, 0, nullptr);
    const int n1 = spoilt.records[1].m_ppMatchPntList[0]->GetCount();
    // With one pair left in the other lists, observation n1 + 1 reads the first pair of
    // L1 again.
    auto onlyFirstList = [&](CParamBox& r, int slot, int keep) {
        CTwoPointList cut;
        CTwoPointList* full = r.m_ppMatchPntList[slot];
        // Copies the pairs, since the full list still sits in the record until SetMatchPntList
        // replaces it. keep must not exceed the length of that list.
        for (int i = 0; i < keep; ++i) cut.AddTail(new CTwoPoint<int>(*(*full)[i]));
        r.SetMatchPntList(&cut, slot);
    };
    onlyFirstList(spoilt.records[2], 0, 1);
    onlyFirstList(spoilt.records[3], 1, 1);
    onlyFirstList(spoilt.records[3], 0, 1);
    std::vector<float> d1(19), d2(19);
    // Exact equality is fair here: the same pairs go through the same arithmetic, so the floats
    // must agree bit for bit.
    EXPECT_EQ(CallModel(s, &COptimize::func2, a, size, &d1, 1),
              CallModel(s, &COptimize::func2, a, size, &d2, n1 + 1));
    // Counterpart to the check above: index 2 changes only the pair taken from the first list, so
    // a model that ignored its index would fail here.
    EXPECT_NE(CallModel(s, &COptimize::func2, a, size, &d1, 1),
              CallModel(s, &COptimize::func2, a, size, &d2, 2));
}

TEST(OptimizeModels, SpreadModelsWeighOneUnequalPairError)
{
    // Only pair A is off (its targets moved far along x), so with its error E and the
    // others at rounding level func3 gives E + 0.75 E^2 and func4 0.75 E^2 (mean E / 4).
    rig::Block b(kNoErrors);
    CTwoPointList* listA = b.records[1].m_ppMatchPntList[0];
    // Shifts every pair of the list in place, so the change reaches the record without setting the
    // list again. NextRecord advances pos, which is why the loop header has no step.
    for (POSITION pos = listA->GetHeadPosition(); pos;) listA->NextRecord(pos)->m_ptSnd.x += 300;
    COptimize o(b.pointers, &b.cams.focal, QLDEF_2DIM, 0, nullptr);

    std::vector<float> a(19, 0.0f), d(19);
    const double e = CallModel(o, &COptimize::func2, a, b.cams.size, &d, 1);
    // Keeps the quadratic part visible: at e = 0.01 it is 7.5e-5, while the func3 check tolerates
    // only 1e-6.
    ASSERT_GT(e, 0.01);
    // The spread is the sum of squared distances from the mean. For the errors E, 0, 0, 0 the mean
    // is E / 4, which gives (3E/4)^2 + 3 (E/4)^2 = 0.75 E^2.
    EXPECT_NEAR(CallModel(o, &COptimize::func3, a, b.cams.size, &d, 1), e + 0.75 * e * e,
                1e-4 * e);
    EXPECT_NEAR(CallModel(o, &COptimize::func4, a, b.cams.size, &d, 1), 0.75 * e * e,
                1e-3 * e * e);
}

TEST(OptimizeModels, JacobianOfTheLoopProduct)
{
    // Jacobian returns an array that the caller must free with delete[]. It holds nine entries per
    // parameter, so entry e of parameter k is at 9 * k + e, and parameter 3 starts at 27.
    COptimize o;
    double zero[18] = {};
    std::unique_ptr<double[]> j0(o.Jacobian(zero));
    const Mat3& g1 = optimize::Generator(1);
    for (int e = 0; e < 9; ++e) {
        EXPECT_EQ(j0[e], g1.m[e]);
        EXPECT_EQ(j0[9 * 3 + e], e == 2 ? 1.0 : 0.0);
    }

    double p[18];
    for (int k = 0; k < 18; ++k) p[k] = 0.05 * std::sin(0.7 * k + 1);
    std::unique_ptr<double[]> j(o.Jacobian(p));
    // The second argument block multiplies last and the third first. Matrix products do not
    // commute, so this order has to match the one Jacobian differentiates.
    auto product = [](const double* q) {
        return optimize::Correction(q + 12) * optimize::Correction(q) *
               optimize::Correction(q + 6);
    };
    for (int k = 0; k < 18; ++k) {
        double up[18], down[18];
        std::copy(p, p + 18, up);
        std::copy(p, p + 18, down);
        up[k] += 1e-6;
        down[k] -= 1e-6;
        const Mat3 diff = product(up) - product(down);
        for (int e = 0; e < 9; ++e) EXPECT_NEAR(j[9 * k + e], diff.m[e] / 2e-6, 1e-8);
    }
}

TEST(OptimizeModels, LinearEstimateFindsTheLinkErrors)
{
    // With identity links the moved lists are the lists themselves; the spoilt pairs
    // come from cameras rotated by the errors relative to their neighbours.
    rig::Cameras cams{CSize(640, 480), 0.8,
                      {Mat3::Identity(), SmallRotation(0.01, -0.008, 0.006),
                       SmallRotation(-0.007, 0.009, 0.004), Mat3::Identity()}};
    // Set after the list above because it builds on camera 1. Camera 3 is linked to camera 1, not
    // to camera 0, so its error has to be relative to that neighbour.
    cams.rotations[3] = SmallRotation(0.005, 0.006, -0.009) * cams.rotations[1];
    CParamBox records[4];
    CParamBox* pointers[4] = {&records[0], &records[1], &records[2], &records[3]};
    rig::SetLink(records[1], 0, Mat3::Identity(), cams);
    rig::SetLink(records[2], 0, Mat3::Identity(), cams);
    rig::SetLink(records[3], 1, Mat3::Identity(), cams);
    rig::SetMatches(records[1], 0, 0, 1, cams);
    rig::SetMatches(records[2], 0, 0, 2, cams);
    rig::SetMatches(records[3], 1, 1, 3, cams);
    // Cameras 2 and 3 get matches but no link of their own; this side closes the loop formed by
    // the three links.
    rig::SetMatches(records[3], 0, 2, 3, cams);

    COptimize o(pointers, &cams.focal, QLDEF_2DIM, 0, nullptr);
    // The estimate samples the pairs at random; a fixed seed keeps the test repeatable.
    o.SetSampleSeed(1);
    double estimate[18];
    EXPECT_EQ(o.EstParam(cams.size, estimate), 1.0);
    // Block 2 corrects the inverse link (left to upper-left), hence the opposite sign.
    const double expected[9] = {0.01, -0.008, 0.006, 0.007, -0.009, -0.004,
                                0.005, 0.006, -0.009};
    // Only the first three of each block's six parameters are compared. The smallest expected size
    // is 0.004, so a wrong sign would miss by at least 0.008, well over the tolerance.
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(estimate[6 * b + k], expected[3 * b + k], 2.5e-3) << b << " " << k;
}

TEST(OptimizeModels, RingModelsCloseOnExactRings)
{
    rig::Ring exact(8, std::vector<Mat3>(7, Mat3::Identity()));
    COptimize o(exact.pointers.data(), &exact.cams.focal, QLDEF_360, 8, nullptr);
    // The derivatives start at 1, so a model that failed to write them would not pass the zero
    // checks below.
    std::vector<float> a(43, 0.0f), d(43, 1.0f);
    for (int index = 1; index <= 9; ++index) {
        EXPECT_NEAR(CallModel(o, &COptimize::func55, a, exact.cams.size, &d, index), 0.0, 1e-12);
        for (int k = 1; k <= 6; ++k) EXPECT_NEAR(d[k], 0.0, 1e-6);
    }
    const double pixel = exact.cams.focal / exact.cams.Diagonal();
    EXPECT_LT(CallModel(o, &COptimize::func5, a, exact.cams.size, &d, 4), 16 * pixel * pixel);

    // A fixed position adds its square for every block and is driven by it alone.
    const int fix[] = {1, 2};
    // The list begins with its length, followed by zero-based positions within a block of six.
    // Position 2 therefore means a[3], a[9] and so on up to a[39], one per link.
    o.m_pnFixList = fix;
    for (int j = 0; j < 7; ++j) a[6 * j + 3] = 0.01f * (j + 1);
    std::vector<float> fixedD(43), freeD(43);
    const float withFix = CallModel(o, &COptimize::func5, a, exact.cams.size, &fixedD, 4);
    o.m_pnFixList = nullptr;
    const float without = CallModel(o, &COptimize::func5, a, exact.cams.size, &freeD, 4);
    // The squares add up to 0.0001 * (1 + 4 + ... + 49) = 0.014, far above the tolerance.
    double squares = 0;
    for (int j = 0; j < 7; ++j) squares += double(a[6 * j + 3]) * a[6 * j + 3];
    EXPECT_NEAR(withFix - without, squares, 1e-6);
    for (int h = 1; h <= 42; ++h) {
        if ((h - 1) % 6 == 2)
            EXPECT_EQ(fixedD[h], 2 * a[h]);
        else
            EXPECT_EQ(fixedD[h], freeD[h]);
    }
}

TEST(OptimizeModels, RowModelsAtZeroAndFixedPenalty)
{
    // One pair on different rows: func66 at a = 0 is (y1 - y2)^2 in sensor units.
    CTwoPointList pairs;
    auto* p = new CTwoPoint<int>;
    p->m_ptFst = CPoint(100, 200);
    p->m_ptSnd = CPoint(300, 230);
    pairs.AddTail(p);
    const double focal = 0.8;
    const CSize size(640, 480);
    COptimize o(&focal, &pairs, QLDEF_HDIR, nullptr);
    std::vector<float> a(7, 0.0f), d(7);
    const double diag = 800;
    // Pixels are measured from the image centre and divided by the diagonal: x2 = -0.025, y1 =
    // -0.05 and y2 = -0.0125. So ry is -0.0375 and the model value 0.00140625.
    const double x2 = (300 - 320) / diag, y1 = (200 - 240) / diag, y2 = (230 - 240) / diag;
    const double ry = y1 - y2;
    EXPECT_NEAR(CallModel(o, &COptimize::func66, a, size, &d, 1), ry * ry, 1e-9);
    // Slopes of the unsquared row difference; the factor 2 * ry below is the chain rule for its
    // square. The fourth parameter does not move the row at all.
    const double expected[6] = {-y1 * y2 - 1, x2 * y1, x2, 0, 1, -y2};
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(d[k], 2 * ry * expected[k - 1], 1e-7) << k;

    // func68 = func66 + func67 - one penalty; a listed parameter keeps only its penalty.
    const int fix[] = {1, 0};
    o.m_pnFixList = fix;
    for (int k = 1; k <= 6; ++k) a[k] = 0.01f * k;
    const float row = CallModel(o, &COptimize::func66, a, size, &d, 1);
    const float col = CallModel(o, &COptimize::func67, a, size, &d, 1);
    // d was last written by func67, so this checks that the fixed first parameter has lost its
    // share of the column residual.
    EXPECT_EQ(d[1], 2 * a[1]);
    const float both = CallModel(o, &COptimize::func68, a, size, &d, 1);
    // Row and column values each contain the penalty a[1]^2 = 0.0001, so their sum counts it twice
    // and one has to come off.
    EXPECT_NEAR(both, row + col - a[1] * a[1], 1e-7);

    // func6 ignores the fixed list and carries its own penalty on a2 and a4.
    std::vector<float> flat(7, 0.0f), d6(7);
    // With only a2 set, the extra penalty is 0.1^2 = 0.01 and its slope 2 * 0.1 = 0.2; a4 is zero
    // and adds nothing.
    flat[2] = 0.1f;
    o.m_pnFixList = nullptr;
    const float plain = CallModel(o, &COptimize::func66, flat, size, &d, 1);
    o.m_pnFixList = fix;
    EXPECT_NEAR(CallModel(o, &COptimize::func6, flat, size, &d6, 1), plain + 0.01f, 1e-7);
    EXPECT_NEAR(d6[2], d[2] + 0.2f, 1e-6);
}

TEST(OptimizeModels, HorizonTermsOfUntiltedImages)
{
    const rig::Cameras cams{CSize(64, 48), 1.0, {}};
    CParamBox r;
    rig::SetWhole(r, Mat3::Identity(), cams);
    CParamBox* records[1] = {&r};
    COptimize o(records, &cams.focal, 65535, 1, nullptr);
    const float a[2] = {0, 0.1f};
    float value = 0, d[2] = {};
    o.funcd(a, &value, d, 1);
    // Without tilt the term reduces to the square of the parameter: 0.1^2 = 0.01, with slope 0.2.
    EXPECT_NEAR(value, 0.01, 1e-7);
    EXPECT_NEAR(d[1], 0.2, 1e-6);
    // Both start at values the call must change. A slope of -1 where the value is 0 also shows
    // that funcd2 is signed and not a square.
    double v = 1, dv = 0;
    o.funcd2(0.0, &v, &dv);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(dv, -1.0);

    // Tilted images: both derivatives against central differences.
    CParamBox tilted[2];
    rig::SetWhole(tilted[0], SmallRotation(0.1, 0.2, 0.05), cams);
    rig::SetWhole(tilted[1], rig::Rx(0.3) * rig::Ry(1.0), cams);
    CParamBox* both[2] = {&tilted[0], &tilted[1]};
    COptimize t(both, &cams.focal, 65535, 2, nullptr);
    // funcd returns floats and needs this coarse step to rise above rounding; funcd2 works in
    // doubles, so 1e-6 is enough there.
    const float h = 1e-3f;
    const float at[2] = {0, 0.07f}, up[2] = {0, 0.07f + h}, down[2] = {0, 0.07f - h};
    float vUp = 0, vDown = 0, scratch[2];
    t.funcd(at, &value, d, 1);
    t.funcd(up, &vUp, scratch, 1);
    t.funcd(down, &vDown, scratch, 1);
    EXPECT_NEAR(d[1], (double(vUp) - vDown) / (double(up[1]) - down[1]), 1e-3 * std::fabs(d[1]));
    double v2Up, v2Down, unused;
    t.funcd2(0.07, &v, &dv);
    t.funcd2(0.07 + 1e-6, &v2Up, &unused);
    t.funcd2(0.07 - 1e-6, &v2Down, &unused);
    EXPECT_NEAR(dv, (v2Up - v2Down) / 2e-6, 1e-6 * std::fabs(dv));
}

}  // namespace
