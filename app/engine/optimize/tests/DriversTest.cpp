// The drivers on camera rigs with known link errors: the 2 x 2 block and the ring find
// the true links again; broken input is refused without touching the records.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "CameraRig.h"
#include "optimize/COptimize.h"
#include "qlproc.h"

using rig::Mat3;
using rig::SmallRotation;

namespace {

// Rotations about x, y and z in radians for the upper, left and current link. With focal 0.8 and a
// diagonal of 800 pixels the focal length is 640 pixels, so the first error's 0.012 and 0.008 move
// the image centre by about 0.0144 * 640 = 9 pixels, far above pixel rounding.
const Mat3 kBlockErrors[3] = {SmallRotation(0.012, -0.008, 0.010),
                              SmallRotation(-0.009, 0.011, -0.006),
                              SmallRotation(0.007, 0.010, -0.012)};

// Chi-square of the loop model at zero corrections, as the core computes it.
double LoopChiSquare(rig::Block& b)
{
    COptimize o(b.pointers, &b.cams.focal, QLDEF_2DIM, 0, nullptr);
    // At least as many points as the loop model has parameters, and more if a list is longer;
    // func2 gets one index for all of its lists.
    int ndata = 18;
    for (int r = 1; r <= 3; ++r)
        for (int s = 0; s < 2; ++s)
            if (b.records[r].m_ppMatchPntList[s])
                ndata = std::max(ndata, b.records[r].m_ppMatchPntList[s]->GetCount());
    // One-based like the core's arrays, hence 19 entries. The zero corrections measure the links
    // as they are stored at the time of the call.
    std::vector<float> a(19, 0.0f), d(19);
    double chisq = 0;
    for (int i = 1; i <= ndata; ++i) {
        float v = 0;
        o.func2(a.data(), b.cams.size, &v, d.data(), i);
        // The model value is itself treated as a residual against 0, so it is squared here.
        chisq += double(v) * v;
    }
    return chisq;
}

// The fitted geometry of a record, borrowed from its list. Null when the list is absent or does
// not hold exactly one entry, so a second append by a driver would fail the test too.
CGeometry* OnlyGeometry(CParamBox& r)
{
    CObList* list = r.m_pOptiGmtyList;
    if (!list || list->GetCount() != 1) return nullptr;
    return static_cast<CGeometry*>(list->GetAt(list->GetHeadPosition()));
}

// The reference cell stored beside the fitted geometry. The list keeps CPoint addresses in a
// CObList, so the entry has to be reinterpreted; (-9, -9) matches no cell of the block and marks a
// wrong count.
CPoint OnlyReference(CParamBox& r)
{
    CObList* list = r.m_pOptiRefList;
    if (!list || list->GetCount() != 1) return CPoint(-9, -9);
    return *reinterpret_cast<CPoint*>(list->GetAt(list->GetHeadPosition()));
}

TEST(OptimizeDrivers, BlockFitRecoversTheLinkErrors)
{
    rig::Block b(kBlockErrors);
    // Must be taken before the loop below stores fitted links, because it reads the records'
    // slots.
    const double before = LoopChiSquare(b);
    COptimize o(b.pointers, &b.cams.focal, QLDEF_2DIM, 0, nullptr);
    ASSERT_TRUE(o.GetOptimizeParam(b.cams.size));

    const int slots[3] = {0, 0, 1};  // the left record has only slot 0
    const CPoint references[3] = {CPoint(0, 0), CPoint(0, 0), CPoint(1, 0)};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        CParamBox& r = b.records[k + 1];
        CGeometry* fitted = OnlyGeometry(r);
        ASSERT_NE(fitted, nullptr);
        EXPECT_EQ(OnlyReference(r), references[k]);
        EXPECT_EQ(fitted->GetDimensions(), b.cams.size);
        // The perspective terms of a narrow view are weakly determined, so the link is
        // judged by where it carries the image's pixels: the rounding of the matched
        // pixels bounds the recovery.
        const CTwoPointList& pairs = *r.m_ppMatchPntList[slots[k]];
        // Read from the slot that SetLcGeometry overwrites at the end of this pass, so it has to
        // come first.
        const double spoilt = b.cams.MaxPixelShift(
            Mat3::From(r.m_ppLcGeometry[slots[k]]->GetTransform()), b.trueLinks[k], pairs);
        const double error =
            b.cams.MaxPixelShift(Mat3::From(fitted->GetTransform()), b.trueLinks[k], pairs);
        EXPECT_GT(spoilt, 8.0);
        EXPECT_LT(error, 1.5);
        // The pair geometries themselves stay as they were.
        r.SetLcGeometry(fitted, slots[k]);
    }
    EXPECT_EQ(b.records[0].m_pOptiGmtyList, nullptr);
    // The slots now hold the fitted links, so zero corrections measure the result of the fit.
    EXPECT_LT(LoopChiSquare(b), before / 50);
}

TEST(OptimizeDrivers, RingFitSpreadsTheClosingErrorOverItsLinks)
{
    struct Case {
        int n;
        double panStep;  // 0: a full circle
        double focal;
    };
    // The smallest ring is one link plus the closing pair; the last case goes full circle in eight
    // steps of 45 degrees.
    const Case cases[] = {{2, 0.3, 0.8}, {3, 0.3, 0.8}, {8, 0, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const int n = c.n;
        std::vector<Mat3> errors;
        double panErrors = 0;
        for (int j = 0; j < n - 1; ++j) {
            // For n = 3 the y angles are 0.008 and 0.008 * cos(1.7) = -0.001, so panErrors is
            // about 0.007.
            const double ay = 0.008 * std::cos(1.7 * j);
            panErrors += ay;
            errors.push_back(
                SmallRotation(0.006 * std::sin(j + 0.3), ay, 0.007 * std::sin(2.1 * j + 1)));
        }
        rig::Ring ring(n, errors, c.panStep, c.focal);
        // Image 0 has the identity rotation, so the last image's rotation is also the true link
        // from image 0 into it.
        const Mat3 trueLast = ring.cams.rotations[n - 1];
        // Judged where the closing pairs lie: their second points in image 0, their
        // first in the last image.
        const CTwoPointList& closingPairs = *ring.records[0]->m_ppMatchPntList[1];
        // Second points by default, for transforms out of image 0; the link back into image 0
        // starts in the last image and passes false.
        auto shift = [&](const double* t, const Mat3& truth, bool fromFirstImage = true) {
            return ring.cams.MaxPixelShift(Mat3::From(t), truth, closingPairs, fromFirstImage);
        };
        // The chain of spoilt links has to miss visibly at the start, or the bounds after the fit
        // would prove nothing.
        ASSERT_GT(shift(ring.records[n - 1]->m_pWlGeometry->GetTransform(), trueLast), 5.0);

        // The model follows the driver, not the mode word: a grid mode word would pick
        // the 18-parameter loop model.
        COptimize o(ring.pointers.data(), &ring.cams.focal, QLDEF_2DIM, n, nullptr);
        double total[2] = {0, 0};
        ASSERT_TRUE(o.GetOptimizeParam360(ring.cams.size, total));

        // The total gathers each link's rotation about y, read back here from the
        // corrected links M_i = W_(i+1) W_i^-1 T_i^-1 (p2 = -M[2][0]); with tilt and roll
        // in the ring the rotation about y trades against the shift p4, so the errors
        // themselves are met only loosely.
        double gathered = 0;
        // Slot 0 must still hold the stored link, as it is the T_i taken out here; with a
        // corrected link in it m would be the identity and the sum 0. An error of 0.008 about y
        // gives m(2, 0) = -0.008 and so adds 0.008.
        for (int i = 0; i + 1 < n; ++i) {
            const Mat3 m = Mat3::From(ring.records[i + 1]->m_pWlGeometry->GetTransform()) *
                           Mat3::From(ring.records[i]->m_pWlGeometry->GetTransformInv()) *
                           Mat3::From(ring.records[i + 1]->m_ppLcGeometry[0]->GetTransformInv());
            gathered -= m(2, 0);
        }
        EXPECT_NEAR(total[1], gathered, 1e-5);
        EXPECT_NEAR(total[1], panErrors, 3e-3);
        EXPECT_EQ(total[0], 0.0);
        EXPECT_LT(shift(ring.records[n - 1]->m_pWlGeometry->GetTransform(), trueLast), 1.5);
        EXPECT_LT(shift(ring.records[n - 1]->m_ppLcGeometry[1]->GetTransform(), trueLast), 1.5);
        EXPECT_LT(shift(ring.records[0]->m_ppLcGeometry[1]->GetTransform(),
                        rig::Transposed(trueLast), false),
                  1.5);

        // Without a total the same fit changes nothing else.
        rig::Ring again(n, errors, c.panStep, c.focal);
        // Same input with the ring's own mode word and no total: the exact comparison shows that
        // neither changes the arithmetic.
        COptimize o2(again.pointers.data(), &again.cams.focal, QLDEF_360, n, nullptr);
        ASSERT_TRUE(o2.GetOptimizeParam360(again.cams.size, nullptr));
        const Mat3 withTotal = Mat3::From(ring.records[n - 1]->m_pWlGeometry->GetTransform());
        EXPECT_EQ(
            rig::MaxDifference(again.records[n - 1]->m_pWlGeometry->GetTransform(), withTotal),
            0.0);
    }
}

TEST(OptimizeDrivers, SharedRingCorrectionKeepsAClosedRing)
{
    const int n = 5;
    rig::Ring ring(n, std::vector<Mat3>(n - 1, Mat3::Identity()));
    std::vector<Mat3> links;
    for (int i = 1; i < n; ++i)
        links.push_back(Mat3::From(ring.records[i]->m_ppLcGeometry[0]->GetTransform()));
    COptimize o(ring.pointers.data(), &ring.cams.focal, QLDEF_360, n, nullptr);
    // With true links the product of links 1 to n-1 equals the inverse of the closing link, so the
    // closing difference starts at rounding level and the shared correction should stay near zero.
    ASSERT_TRUE(o.GetOptimizeParam360_2(ring.cams.size));
    for (int i = 1; i < n; ++i)
        EXPECT_LT(rig::MaxDifference(ring.records[i]->m_ppLcGeometry[0]->GetTransform(),
                                     links[i - 1]),
                  1e-6);
    EXPECT_LT(rig::MaxDifference(ring.records[n - 1]->m_ppLcGeometry[1]->GetTransform(),
                                 ring.cams.rotations[n - 1]),
              1e-6);
}

// Pairs whose second points are the first ones carried through M(p) after a shift
// along the pair direction, which neither model sees.
void ShiftedPairs(const rig::Cameras& cams, const float* p, bool sideBySide, CTwoPointList* out)
{
    const double diag = cams.Diagonal();
    // p points at the first of six parameters, not at a one-based array, matching Correction(a +
    // 1) in the models.
    const Mat3 m = optimize::Correction(p);
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const int X = cams.size.cx * (2 * gx + 1) / 16, Y = cams.size.cy * (2 * gy + 1) / 16;
            // The third coordinate is 1, not the focal length, because the row and column models
            // work on (x, y, 1).
            double v[3] = {(X - cams.size.cx / 2.0) / diag, (Y - cams.size.cy / 2.0) / diag, 1};
            // 0.2 of the diagonal is 160 pixels, along x for side-by-side images and along y for
            // stacked ones.
            v[sideBySide ? 0 : 1] += 0.2;
            double q[3];
            for (int i = 0; i < 3; ++i)
                q[i] = m.m[3 * i] * v[0] + m.m[3 * i + 1] * v[1] + m.m[3 * i + 2] * v[2];
            auto* pair = new CTwoPoint<int>;
            pair->m_ptFst = CPoint(X, Y);
            pair->m_ptSnd = CPoint(int(std::lround(q[0] / q[2] * diag + cams.size.cx / 2.0)),
                                   int(std::lround(q[1] / q[2] * diag + cams.size.cy / 2.0)));
            out->AddTail(pair);
        }
}

// Largest distance in pixels, across the pair direction, between point 1 and point 2
// carried back through the inverse of m.
double WorstOffset(const rig::Cameras& cams, const CTwoPointList& pairs, const double* m,
                   bool sideBySide)
{
    CGeometry g(cams.size, &cams.focal);
    g.SetTransform(m);
    // The carried point is divided through below, so the overall scale of the inverse does not
    // matter and the result is a true pixel distance, unlike the models' undivided residuals.
    const double* n = g.GetTransformInv();
    const double diag = cams.Diagonal();
    double worst = 0;
    for (POSITION pos = pairs.GetHeadPosition(); pos;) {
        const CTwoPoint<int>* r = pairs.NextRecord(pos);
        const double x2 = (r->m_ptSnd.x - cams.size.cx / 2.0) / diag;
        const double y2 = (r->m_ptSnd.y - cams.size.cy / 2.0) / diag;
        double q[3];
        for (int i = 0; i < 3; ++i) q[i] = n[3 * i] * x2 + n[3 * i + 1] * y2 + n[3 * i + 2];
        const double across = sideBySide ? q[1] / q[2] : q[0] / q[2];
        const double own = sideBySide ? (r->m_ptFst.y - cams.size.cy / 2.0) / diag
                                      : (r->m_ptFst.x - cams.size.cx / 2.0) / diag;
        worst = std::max(worst, std::fabs(across - own) * diag);
    }
    return worst;
}

TEST(OptimizeDrivers, EpiLineFitPutsThePairsOnCommonRowsOrColumns)
{
    struct Case {
        const char* name;
        unsigned short mode;
        float p[6];
    };
    // The fourth parameter is 0 for rows and the fifth for columns, the ones those residuals do
    // not see at first order. In the rows case a second point at the centre goes back by about
    // 0.012 - 0.004 = 0.008 in y, or 6.4 pixels.
    const Case cases[] = {{"rows", QLDEF_HDIR, {0.012f, 0.009f, 0.015f, 0, 0.004f, 0}},
                          {"columns", QLDEF_VDIR, {0.010f, -0.011f, -0.013f, 0.005f, 0, 0}}};
    const rig::Cameras cams{CSize(640, 480), 0.8, {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool sideBySide = c.mode == QLDEF_HDIR;
        CTwoPointList pairs;
        ShiftedPairs(cams, c.p, sideBySide, &pairs);
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        ASSERT_GT(WorstOffset(cams, pairs, identity, sideBySide), 5.0);
        COptimize o(&cams.focal, &pairs, c.mode, nullptr);
        double m[9] = {};
        ASSERT_TRUE(o.GetOptimizeEpiLine(m, cams.size));
        // The correction matrix has ones at these two places whatever the parameters, so the
        // result must keep that scale.
        EXPECT_EQ(m[0], 1.0);
        EXPECT_EQ(m[4], 1.0);
        EXPECT_LT(WorstOffset(cams, pairs, m, sideBySide), 1.0);
    }
}

TEST(OptimizeDrivers, IdentityInputsGiveExactlyTheIdentity)
{
    // Links that are the identity and pairs of equal points leave nothing to correct:
    // the first step fails and every driver writes its inputs back unchanged.
    const Mat3 none[3] = {Mat3::Identity(), Mat3::Identity(), Mat3::Identity()};
    rig::Block b(none);
    for (CParamBox& r : b.records)
        for (int s = 0; s < 2; ++s)
            if (r.m_ppLcGeometry[s]) rig::SetLink(r, s, Mat3::Identity(), b.cams);
    // The pairs are computed from the rotations, so these become the identity before the lists are
    // rebuilt; a grid pixel then maps onto itself.
    b.cams.rotations.assign(4, Mat3::Identity());
    rig::SetMatches(b.records[1], 0, 0, 1, b.cams);
    rig::SetMatches(b.records[2], 0, 0, 2, b.cams);
    rig::SetMatches(b.records[3], 0, 2, 3, b.cams);
    rig::SetMatches(b.records[3], 1, 1, 3, b.cams);
    COptimize block(b.pointers, &b.cams.focal, QLDEF_2DIM, 0, nullptr);
    ASSERT_TRUE(block.GetOptimizeParam(b.cams.size));

    // The tiny step is there because 0 would select the full circle; rotations, links and pairs
    // are replaced right after.
    rig::Ring ring(3, std::vector<Mat3>(2, Mat3::Identity()), 1e-9, 0.8);
    ring.cams.rotations.assign(3, Mat3::Identity());
    for (int i = 0; i < 3; ++i) {
        rig::SetLink(*ring.records[i], 0, Mat3::Identity(), ring.cams);
        rig::SetLink(*ring.records[i], 1, Mat3::Identity(), ring.cams);
        rig::SetWhole(*ring.records[i], Mat3::Identity(), ring.cams);
        // Record 0 keeps its closing pairs in slot 1; (i + 2) % 3 is the image before i, which
        // wraps to image 2 for i = 0.
        rig::SetMatches(*ring.records[i], i == 0 ? 1 : 0, (i + 2) % 3, i, ring.cams);
    }
    COptimize ringFit(ring.pointers.data(), &ring.cams.focal, QLDEF_360, 3, nullptr);
    ASSERT_TRUE(ringFit.GetOptimizeParam360(ring.cams.size, nullptr));
    // Runs on what the first driver wrote, so the identity has to survive both fits.
    ASSERT_TRUE(ringFit.GetOptimizeParam360_2(ring.cams.size));

    CTwoPointList level;
    b.cams.Pairs(0, 1, &level);
    COptimize epi(&b.cams.focal, &level, QLDEF_HDIR, nullptr);
    double m[9];
    ASSERT_TRUE(epi.GetOptimizeEpiLine(m, b.cams.size));

    std::vector<const double*> results = {m};
    for (int k = 1; k <= 3; ++k) results.push_back(OnlyGeometry(b.records[k])->GetTransform());
    for (int i = 0; i < 3; ++i) {
        results.push_back(ring.records[i]->m_pWlGeometry->GetTransform());
        results.push_back(ring.records[i]->m_ppLcGeometry[i == 0 ? 1 : 0]->GetTransform());
    }
    results.push_back(ring.records[2]->m_ppLcGeometry[1]->GetTransform());
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(rig::MaxDifference(results[i], Mat3::Identity()), 0.0) << "result " << i;

    CParamBox flat;
    rig::SetWhole(flat, Mat3::Identity(), b.cams);
    CParamBox* one[1] = {&flat};
    // For an identity transform the horizon term is -h, so its square has its minimum at exactly
    // 0.
    COptimize horizon(one, &b.cams.focal, 0, 1, nullptr);
    double height = 1;
    ASSERT_TRUE(horizon.GetOptimizeHor(b.cams.size, &height));
    EXPECT_EQ(height, 0.0);
}

// One way to make a block unusable: spoil edits the rig, while nullFocal and size alter what the
// driver itself is given.
struct BrokenBlock {
    const char* name;
    std::function<void(rig::Block&)> spoil;
    bool nullFocal;
    CSize size;
};

TEST(OptimizeDrivers, BlockFitRefusesIncompleteInput)
{
    const CSize ok(640, 480);
    auto emptyList = [](CParamBox& r, int slot) {
        CTwoPointList none;
        r.SetMatchPntList(&none, slot);
    };
    // Nulled along with the delete, so that the driver meets an absent link and not freed memory.
    auto dropGeometry = [](CParamBox& r, int slot) {
        delete r.m_ppLcGeometry[slot];
        r.m_ppLcGeometry[slot] = nullptr;
    };
    auto dropList = [](CParamBox& r, int slot) {
        delete r.m_ppMatchPntList[slot];
        r.m_ppMatchPntList[slot] = nullptr;
    };
    const BrokenBlock cases[] = {
        {"no current record", [](rig::Block& b) { b.pointers[3] = nullptr; }, false, ok},
        {"upper without link", [&](rig::Block& b) { dropGeometry(b.records[1], 0); }, false, ok},
        {"current without upper link", [&](rig::Block& b) { dropGeometry(b.records[3], 1); },
         false, ok},
        {"left without pairs", [&](rig::Block& b) { emptyList(b.records[2], 0); }, false, ok},
        {"current without loop list", [&](rig::Block& b) { dropList(b.records[3], 0); }, false,
         ok},
        {"zero size", [](rig::Block&) {}, false, CSize(0, 480)},
        {"no focal length", [](rig::Block&) {}, true, ok},
    };
    for (const BrokenBlock& c : cases) {
        SCOPED_TRACE(c.name);
        rig::Block b(kBlockErrors);
        c.spoil(b);
        COptimize o(b.pointers, c.nullFocal ? nullptr : &b.cams.focal, QLDEF_2DIM, 0, nullptr);
        EXPECT_FALSE(o.GetOptimizeParam(c.size));
        // No record may have a result list, including those whose own input was whole: the checks
        // have to finish before the first write.
        for (CParamBox& r : b.records) {
            EXPECT_EQ(r.m_pOptiGmtyList, nullptr);
            EXPECT_EQ(r.m_pOptiRefList, nullptr);
        }
    }
    COptimize none(nullptr, nullptr, QLDEF_2DIM, 0, nullptr);
    EXPECT_FALSE(none.GetOptimizeParam(ok));
}

TEST(OptimizeDrivers, RingAndPairDriversRefuseIncompleteInput)
{
    const int n = 4;
    auto fresh = [&] {
        return std::make_unique<rig::Ring>(n, std::vector<Mat3>(n - 1, Mat3::Identity()));
    };
    double total[2] = {0, 0};
    {
        auto ring = fresh();
        // The count passed in decides, not the four records behind it: one image has no link to
        // close.
        COptimize one(ring->pointers.data(), &ring->cams.focal, QLDEF_360, 1, nullptr);
        EXPECT_FALSE(one.GetOptimizeParam360(ring->cams.size, total));
        EXPECT_FALSE(one.GetOptimizeParam360_2(ring->cams.size));
    }
    {
        auto ring = fresh();
        CTwoPointList none;
        ring->records[2]->SetMatchPntList(&none, 0);
        COptimize o(ring->pointers.data(), &ring->cams.focal, QLDEF_360, n, nullptr);
        EXPECT_FALSE(o.GetOptimizeParam360(ring->cams.size, total));
        EXPECT_EQ(total[1], 0.0);
    }
    {
        auto ring = fresh();
        // The shared correction needs the closing link of record 0 as its target, even though
        // func55 reads no pairs.
        delete ring->records[0]->m_ppLcGeometry[1];
        ring->records[0]->m_ppLcGeometry[1] = nullptr;
        COptimize o(ring->pointers.data(), &ring->cams.focal, QLDEF_360, n, nullptr);
        EXPECT_FALSE(o.GetOptimizeParam360_2(ring->cams.size));
    }
    {
        auto ring = fresh();
        delete ring->records[1]->m_pWlGeometry;
        // HorizonTerm would skip this record, but the driver demands a whole geometry from it and
        // leaves height alone.
        ring->records[1]->m_pWlGeometry = nullptr;
        COptimize o(ring->pointers.data(), &ring->cams.focal, 65535, n, nullptr);
        double height = 7;
        EXPECT_FALSE(o.GetOptimizeHor(ring->cams.size, &height));
        EXPECT_EQ(height, 7);
    }
    const double focal = 0.8;
    double m[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    CTwoPointList empty;
    CTwoPointList one;
    auto* p = new CTwoPoint<int>;
    p->m_ptFst = CPoint(10, 10);
    p->m_ptSnd = CPoint(12, 11);
    one.AddTail(p);
    COptimize noList(&focal, nullptr, QLDEF_HDIR, nullptr);
    COptimize emptyList(&focal, &empty, QLDEF_HDIR, nullptr);
    // The list is usable here; the mode is what fails, being neither the row nor the column
    // direction.
    COptimize gridMode(&focal, &one, QLDEF_2DIM, nullptr);
    for (COptimize* o : {&noList, &emptyList, &gridMode})
        EXPECT_FALSE(o->GetOptimizeEpiLine(m, CSize(640, 480)));
    EXPECT_EQ(m[0], 5.0);
}

}  // namespace
