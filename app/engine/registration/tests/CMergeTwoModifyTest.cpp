// Registration from the user's corresponding points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "registration/tests/PairFixture.h"

using namespace testsupport;

namespace {

constexpr double kPanDeg = -20;
// The joints are the user's, not matched: the tolerance is that of the automatic
// registration (1.5 fine pixels), which the search's fine stage and fit work to.
constexpr double kAngleTolDeg = 0.5;

struct Joint {
    CPoint first, second;
};

// A pack as the application builds it: count records of x1, y1, x2, y2.
class Pack {
public:
    explicit Pack(const std::vector<Joint>& joints, unsigned long bytes = 0)
    {
        const unsigned long size = bytes ? bytes : 16 * joints.size();
        m_pack.dwCount = joints.size();
        m_pack.hPoints = GlobalAlloc(GHND, size ? size : 16);
        auto* v = static_cast<int32_t*>(GlobalLock(m_pack.hPoints));
        for (size_t i = 0; i < joints.size() && 16 * (i + 1) <= size; ++i) {
            v[4 * i + 0] = joints[i].first.x;
            v[4 * i + 1] = joints[i].first.y;
            v[4 * i + 2] = joints[i].second.x;
            v[4 * i + 3] = joints[i].second.y;
        }
    }
    ~Pack() { GlobalFree(m_pack.hPoints); }
    const tagTWO_POINTS_PACK* get() const { return &m_pack; }

private:
    tagTWO_POINTS_PACK m_pack;
};

// Where the true second camera sees the first image's points.
std::vector<Joint> TrueJoints(const CGeometry& truth, std::vector<CPoint> firsts)
{
    std::vector<Joint> joints;
    for (const CPoint& p : firsts) {
        CPoint q;
        truth.GetPoint(p, &q, 3);
        joints.push_back({p, q});
    }
    return joints;
}

// A pair as the stitch manager has it when the user corrects a joint: both images
// already registered once, so both records hold a slot-0 local geometry.
class JointFixture : public PairFixture {
public:
    JointFixture() : PairFixture(PanView(0, 0, 0), PanView(0, kPanDeg, 0), PanFocal())
    {
        CGeometry identity(CSize(kWidth, kHeight), &focal);
        First().SetLcGeometry(&identity, 0);
        Second().SetLcGeometry(&identity, 0);
        Initialize(registrar, 0, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE);
    }
    CMergeTwo registrar{static_cast<unsigned short>(QLDEF_HDIR), 5.0};
};

struct KindCase {
    const char* name;
    unsigned short kind;
};

class GoodJoints : public ::testing::TestWithParam<KindCase> {};

TEST_P(GoodJoints, RecoverThePan)
{
    JointFixture f;
    const CGeometry truth = TruePair(&f.focal, 0, kPanDeg, 0);
    // Kinds 1 and 3 use the first joint alone.
    Pack pack(TrueJoints(truth, {{350, 180}, {300, 60}, {400, 300}, {420, 100}}));
    double result[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(f.registrar.GetMergeModify(0, GetParam().kind, pack.get(), nullptr, 0, 100, result),
              QLPROC_OK);
    EXPECT_NEAR(RADtoDEG(result[0]), 0, kAngleTolDeg);
    EXPECT_NEAR(RADtoDEG(result[1]), kPanDeg, kAngleTolDeg);
    EXPECT_NEAR(RADtoDEG(result[2]), 0, kAngleTolDeg);
    EXPECT_EQ(result[5], 0.0);

    // The stored geometry carries the joint's point where the user put it.
    CPoint q;
    f.Second().m_ppLcGeometry[0]->GetPoint(CPoint(350, 180), &q, 3);
    CPoint expected;
    truth.GetPoint(CPoint(350, 180), &expected, 3);
    EXPECT_NEAR(q.x, expected.x, 3);
    EXPECT_NEAR(q.y, expected.y, 3);
    ASSERT_NE(f.Second().m_ppWarpPntList[0], nullptr);
    // Only kind 1 has matched pairs to keep as warp points.
    EXPECT_EQ(f.Second().m_ppWarpPntList[0]->IsEmpty(), GetParam().kind != 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoodJoints,
                         ::testing::Values(KindCase{"FirstThenMatched", 1},
                                           KindCase{"AllPairs", 2},
                                           KindCase{"ShiftOnly", 3}),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             return info.param.name;
                         });

struct BadCase {
    const char* name;
    unsigned short kind;
    std::vector<Joint> joints;
    unsigned long bytes;  // the pack's block size; 0 for count * 16
    int code;
};

TEST(CMergeTwoModify, JointsThatCannotBeFittedAreRefusedBeforeAnyChange)
{
    const CPoint a(300, 60), b(400, 300), c(350, 180);
    const CPoint qa(128, 57), qb(225, 294), qc(178, 180);
    // Rotating (x, y) by 60 degrees about (240, 180) in the second image.
    auto turned = [](CPoint p) {
        const double t = DEGtoRAD(60), dx = p.x - 240, dy = p.y - 180;
        return CPoint(int(240 + dx * std::cos(t) - dy * std::sin(t)),
                      int(180 + dx * std::sin(t) + dy * std::cos(t)));
    };
    const BadCase cases[] = {
        {"one pair where all are fitted", 2, {{a, qa}}, 0, QLPROC_ERR_ARGUMENT},
        {"all first points coincide", 2, {{a, qa}, {a, qb}, {a, qc}}, 0, QLPROC_ERR_ARGUMENT},
        {"all second points coincide", 2, {{a, qa}, {b, qa}, {c, qa}}, 0, QLPROC_ERR_ARGUMENT},
        {"one point given thrice", 2, {{a, qa}, {a, qa}, {a, qa}}, 0, QLPROC_ERR_ARGUMENT},
        {"empty pack", 1, {}, 0, QLPROC_ERR_ARGUMENT},
        {"block shorter than its count", 2, {{a, qa}, {b, qb}, {c, qc}}, 32, QLPROC_ERR_ARGUMENT},
        {"unknown kind", 4, {{a, qa}}, 0, QLPROC_ERR_ARGUMENT},
        {"rotation above 40 degrees", 2,
         {{a, turned(qa)}, {b, turned(qb)}, {c, turned(qc)}}, 0, QLPROC_ERR_ROTATION},
    };
    for (const BadCase& bad : cases) {
        JointFixture f;
        Pack pack(bad.joints, bad.bytes);
        double result[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(f.registrar.GetMergeModify(0, bad.kind, pack.get(), nullptr, 0, 100, result),
                  bad.code)
            << bad.name;
        EXPECT_EQ(result[1], 9.0) << bad.name;
        // Nothing was stored: slot 0 still holds the identity of the fixture.
        EXPECT_EQ(f.Second().m_ppLcGeometry[0]->GetParamAt(1), 0.0) << bad.name;
        EXPECT_EQ(f.Second().m_ppWarpPntList[0], nullptr) << bad.name;
        EXPECT_EQ(f.First().m_pBoundary, nullptr) << bad.name;
    }
}

std::vector<unsigned short> g_seen;

signed char RefuseHalfway(unsigned short percent)
{
    g_seen.push_back(percent);
    return percent < 50 ? 1 : 0;
}

TEST(CMergeTwoModify, CancelAfterTheSearchLeavesTheRecordsUntouched)
{
    JointFixture f;
    const CGeometry truth = TruePair(&f.focal, 0, kPanDeg, 0);
    Pack pack(TrueJoints(truth, {{350, 180}, {300, 60}, {400, 300}}));
    g_seen.clear();
    double result[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(f.registrar.GetMergeModify(0, 2, pack.get(), RefuseHalfway, 0, 100, result),
              QLPROC_ERR_CANCELLED);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back(), 50);
    EXPECT_EQ(f.Second().m_ppWarpPntList[0], nullptr);
    EXPECT_EQ(f.First().m_pBoundary, nullptr);
}

}  // namespace
