// Storing a pair geometry, the plausibility check, the seam updates and the optimiser's
// seam points, on pairs whose geometry is known.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "registration/tests/PairFixture.h"
#include "threads/LinePool.h"

using namespace testsupport;

namespace {

void ExpectSameTransform(const double* a, const double* b, double tol)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "entry " << i;
}

TEST(CMergeTwoStore, OrdinaryPairChainsTheWholeGeometry)
{
    // The first image sits at column 1 with a whole geometry of its own.
    PairFixture f(PanView(0, 0, 0), PanView(0, -20, 0), PanFocal(), CPoint(1, 0), CPoint(2, 0));
    CGeometry firstWhole = TruePair(&f.focal, 0, -15, 0);
    f.First().SetWlGeometry(&firstWhole);
    CMergeTwo registrar(QLDEF_HDIR, 3.0);
    f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);

    CGeometry pairGeometry = TruePair(&f.focal, 0, -20, 0);
    registrar.SetMergeTwoParam(f.pair, &pairGeometry, 0);

    CGeometry expected(CSize(kWidth, kHeight), &f.focal);
    expected.Multiply2(&pairGeometry, &firstWhole);
    ASSERT_NE(f.Second().m_pWlGeometry, nullptr);
    ExpectSameTransform(f.Second().m_pWlGeometry->GetTransform(), expected.GetTransform(), 1e-12);
    EXPECT_NEAR(f.Second().m_pWlGeometry->GetParamAt(1), DEGtoRAD(-35), 1e-12);
    ExpectSameTransform(f.Second().m_ppLcGeometry[0]->GetTransform(),
                        pairGeometry.GetTransform(), 1e-12);
    EXPECT_EQ(f.Second().m_pBoundary[4], CPoint(kWidth - 1, kHeight - 1));
    // A first image away from the origin gets no identity geometry or boundary.
    EXPECT_EQ(f.First().m_ppLcGeometry[0], nullptr);
    EXPECT_EQ(f.First().m_pBoundary, nullptr);
    EXPECT_NE(f.First().m_ppWlColorTable[2], nullptr);
}

TEST(CMergeTwoStore, ClosingPairOfARingKeepsTheInverseInTheLastImage)
{
    // Pair (last image of a ring of 4, image 0), slot 1.
    PairFixture f(PanView(0, 0, 0), PanView(0, -20, 0), PanFocal(), CPoint(3, 0), CPoint(0, 0));
    CMergeTwo registrar(QLDEF_360, 3.0);
    f.Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_VCYLINDER);

    CGeometry g = TruePair(&f.focal, 0, -20, 0);
    g.SetParamAt(4, 0.01);
    const CGeometry direct(g);
    registrar.SetMergeTwoParam(f.pair, &g, 1);

    const CGeometry* imageZero = f.Second().m_ppLcGeometry[1];
    const CGeometry* last = f.First().m_ppLcGeometry[1];
    ASSERT_NE(imageZero, nullptr);
    ASSERT_NE(last, nullptr);
    ExpectSameTransform(imageZero->GetTransform(), direct.GetTransform(), 1e-12);
    ExpectSameTransform(last->GetTransform(), direct.GetTransformInv(), 1e-12);
    EXPECT_DOUBLE_EQ(last->GetParamAt(4), -0.01);
    EXPECT_DOUBLE_EQ(last->GetParamAt(1), direct.GetParamAt(1));
    // Both get identity slot-0 geometries and boundaries; image 0 an identity whole one.
    EXPECT_NE(f.First().m_ppLcGeometry[0], nullptr);
    EXPECT_NE(f.Second().m_ppLcGeometry[0], nullptr);
    ASSERT_NE(f.Second().m_pWlGeometry, nullptr);
    ExpectSameTransform(f.Second().m_pWlGeometry->GetTransform(),
                        CGeometry().GetTransform(), 0);
    ASSERT_NE(f.First().m_ppLcColorTable[1], nullptr);
    EXPECT_EQ(f.First().m_ppLcColorTable[1][200], 200);
    EXPECT_EQ(f.First().m_pWlGeometry, nullptr);
}

enum class Tweak { None, TiltParam, Shrink, NaN };

struct CheckCase {
    const char* name;
    double pan;  // degrees
    int mapping;
    Tweak tweak;
    bool plausible;
};

TEST(CMergeTwoCheck, RefusesImplausibleAndNonFiniteGeometries)
{
    const CheckCase cases[] = {
        {"neighbour to the right", -20, QLDEF_MAP_SPHERE, Tweak::None, true},
        {"same on the plane", -20, QLDEF_MAP_PLANE, Tweak::None, true},
        // 50 degrees of a 52.6-degree view leave about 5 % of overlap.
        {"overlap under a tenth", -50, QLDEF_MAP_SPHERE, Tweak::None, false},
        {"tilt beyond 120 degrees", -20, QLDEF_MAP_SPHERE, Tweak::TiltParam, false},
        // Shrunk to 0.3: the image spreads over about 117 degrees, past twice its view.
        {"spread past twice the view", 0, QLDEF_MAP_SPHERE, Tweak::Shrink, false},
        {"the plane has no spread limit", 0, QLDEF_MAP_PLANE, Tweak::Shrink, true},
        {"transform of NaNs", -20, QLDEF_MAP_SPHERE, Tweak::NaN, false},
        {"NaNs on the plane", -20, QLDEF_MAP_PLANE, Tweak::NaN, false},
    };
    for (const CheckCase& c : cases) {
        double focal = PanFocal();
        CGeometry g = TruePair(&focal, 0, c.pan, 0);
        double t[9];
        for (int i = 0; i < 9; ++i)
            t[i] = g.GetTransform()[i];
        switch (c.tweak) {
        case Tweak::None:
            break;
        case Tweak::TiltParam:  // the angle alone, the transform stays plausible
            g.SetParamAt(0, DEGtoRAD(121));
            break;
        case Tweak::Shrink:
            t[0] = t[4] = 0.3;
            g.SetTransform(t);
            break;
        case Tweak::NaN:
            t[4] = std::numeric_limits<double>::quiet_NaN();
            g.SetTransform(t);
            break;
        }
        CMergeTwo registrar(QLDEF_HDIR, 3.0);
        CParamBox* none[2] = {nullptr, nullptr};
        registrar.Initialize(none, 0, &focal, QLDEF_SHOOT_PAN, c.mapping, CSize(), CSize());
        EXPECT_EQ(registrar.CheckMergeTwoParam(&g), c.plausible) << c.name;
    }
}

// A pair stored from a known geometry, ready for the seam search.
class StoredPair : public PairFixture {
public:
    explicit StoredPair(double panDeg)
        : PairFixture(PanView(0, 0, 0), PanView(0, -20, 0), PanFocal())
    {
        Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
        CGeometry g = TruePair(&focal, 0, panDeg, 0);
        registrar.SetMergeTwoParam(pair, &g, 0);
    }
    CMergeTwo registrar{static_cast<unsigned short>(QLDEF_HDIR), 3.0};
};

TEST(CMergeTwoAdjust, PairWithoutOverlapIsRefusedUntouched)
{
    // 70 degrees apart: the second image starts beyond the first one's right edge.
    StoredPair f(-70);
    const CPoint before = f.First().m_pBoundary[2];
    EXPECT_FALSE(f.registrar.AdjustMergeTwoImg(f.pair, 0, 1));
    EXPECT_EQ(f.First().m_pBoundary[2], before);
    EXPECT_EQ(f.Second().m_ppMatchPntList[0], nullptr);
    EXPECT_EQ(f.Second().m_ppColorPntList[0], nullptr);
    EXPECT_EQ(f.Second().m_ppLcColorTable[0], nullptr);
    EXPECT_EQ(f.First().m_nColorRatio, 100);

    CMergeTwo seamOnly(static_cast<unsigned short>(QLDEF_HDIR), static_cast<unsigned short>(0));
    const CPoint secondBefore = f.Second().m_pBoundary[1];
    EXPECT_FALSE(seamOnly.AdjustMergeTwoImg(&f.Second(), f.Second().m_ppLcGeometry[0], 400));
    EXPECT_EQ(f.Second().m_pBoundary[1], secondBefore);
}

// What a seam search leaves in a pair: its colour samples in order, both boundaries,
// the fitted table and the first image's colour share.
struct AdjustOutcome {
    bool adjusted = false;
    std::vector<int> samples;  // point, point, value and colours of each sample
    std::vector<int> boundaries;
    std::vector<int> table;
    int ratio = 0;
};

AdjustOutcome AdjustOnThreads(double panDeg, int threads)
{
    platform::LinePool::SetThreadCount(threads);
    StoredPair f(panDeg);
    AdjustOutcome o;
    o.adjusted = f.registrar.AdjustMergeTwoImg(f.pair, 0, 1);
    if (const CTwoPointList* list = f.Second().m_ppColorPntList[0])
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            const CTwoPoint<int>* s = list->NextRecord(pos);
            o.samples.insert(o.samples.end(), {s->m_ptFst.x, s->m_ptFst.y, s->m_ptSnd.x,
                                               s->m_ptSnd.y, s->m_nValue, s->m_nColorFst,
                                               s->m_nColorSnd});
        }
    for (const CParamBox* r : {&f.First(), &f.Second()})
        for (int k = 0; r->m_pBoundary && k < 8; ++k)
            o.boundaries.insert(o.boundaries.end(), {r->m_pBoundary[k].x, r->m_pBoundary[k].y});
    if (const unsigned char* t = f.Second().m_ppLcColorTable[0])
        o.table.assign(t, t + COLOR_TABLE_BYTES);
    o.ratio = f.First().m_nColorRatio;
    return o;
}

// The colour samples of a pair are taken a row at a time on several threads; one
// thread or four, the pair must come out the same, sample for sample.
TEST(CMergeTwoAdjust, PairComesOutTheSameOnOneThreadAndOnFour)
{
    struct Restore {
        ~Restore() { platform::LinePool::SetThreadCount(0); }
    } restore;
    const struct {
        const char* name;
        double pan;
        bool adjusted;
    } cases[] = {
        {"wide overlap, many samples", -20, true},
        {"narrow overlap, a few samples", -45, true},
        {"no overlap", -70, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AdjustOutcome serial = AdjustOnThreads(c.pan, 1);
        EXPECT_EQ(serial.adjusted, c.adjusted);
        EXPECT_EQ(serial.samples.empty(), !c.adjusted);
        // Row by row from the top, left to right along each row, as the overlap is walked.
        for (size_t k = 7; k < serial.samples.size(); k += 7) {
            const int y = serial.samples[k + 1], x = serial.samples[k];
            const int py = serial.samples[k - 6], px = serial.samples[k - 7];
            EXPECT_TRUE(y > py || (y == py && x > px)) << "sample " << k / 7;
        }
        const AdjustOutcome parallel = AdjustOnThreads(c.pan, 4);
        EXPECT_EQ(parallel.adjusted, serial.adjusted);
        EXPECT_EQ(parallel.samples, serial.samples);
        EXPECT_EQ(parallel.boundaries, serial.boundaries);
        EXPECT_EQ(parallel.table, serial.table);
        EXPECT_EQ(parallel.ratio, serial.ratio);
    }
}

TEST(CMergeTwoAdjust, SeamUpdateFollowsTheGivenSeam)
{
    StoredPair f(-20);
    CMergeTwo seamOnly(static_cast<unsigned short>(QLDEF_HDIR), static_cast<unsigned short>(0));
    CGeometry* g = f.Second().m_ppLcGeometry[0];
    for (int seam : {300, 400}) {
        ASSERT_TRUE(seamOnly.AdjustMergeTwoImg(&f.Second(), g, seam));
        const CPoint* b = f.Second().m_pBoundary;
        EXPECT_EQ(b[1].y, 0);
        EXPECT_EQ(b[6].y, kHeight - 1);
        // The seam column crosses the second image's top and bottom rows there.
        CPoint back;
        g->GetPointInv(CPoint(b[1].x, 0), &back, 3, 0);
        EXPECT_NEAR(back.x, seam, 3) << seam;
        g->GetPointInv(CPoint(b[6].x, kHeight - 1), &back, 3, 0);
        EXPECT_NEAR(back.x, seam, 3) << seam;
    }
}

TEST(CMergeTwoAdjust, OptimiserPointsLieOnThreeLinesAroundTheSeam)
{
    double focal = PanFocal();
    CGeometry g = TruePair(&focal, 0, -20, 0);
    CMergeTwo registrar(static_cast<unsigned short>(QLDEF_HDIR), static_cast<unsigned short>(0));
    CTwoPointList list;
    list.AddTail(new CTwoPoint<int>);  // emptied first
    registrar.SetUseOptimizePoint(300, &g, &list);

    // Columns 252, 300, 348; rows 0, 60, ..., 300.
    ASSERT_EQ(list.GetCount(), 18);
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        const CTwoPoint<int>* r = list.NextRecord(pos);
        EXPECT_EQ(r->m_ptFst, CPoint(252 + 48 * (i / 6), 60 * (i % 6))) << i;
        // The nearest pixel to where the geometry maps the first point.
        CDoublePoint q;
        g.GetPoint(CDoublePoint(r->m_ptFst.x, r->m_ptFst.y), &q, 3);
        EXPECT_LE(std::fabs(r->m_ptSnd.x - q.x), 0.5) << i;
        EXPECT_LE(std::fabs(r->m_ptSnd.y - q.y), 0.5) << i;
    }

    // An image under six pixels high has no step along the seam: no points, no hang.
    CGeometry flat(CSize(40, 5), &focal);
    registrar.SetUseOptimizePoint(20, &flat, &list);
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
