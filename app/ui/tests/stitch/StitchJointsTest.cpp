// The joints of the result card, found from the placement quads the engine reported.
#include "StitchTestSupport.h"

#include "phases/CQLTStitchJoints.h"

namespace {

// Checks which neighbouring photographs count as joined. The tests run a stitch and hand the
// merged record to make_joints; PairsOf reduces each joint to its two photograph numbers, counted
// from 1, and its ordinal, so whole lists can be compared. The record refers to the engine's
// quads, so a test can move corners after the merge and ask again.
struct Pair {
    int first, second, ordinal;
    bool operator==(const Pair&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pair& pair)
{
    // GoogleTest prints failed comparisons through this, as 1-2#1; it must share Pair's namespace
    // to be found.
    return out << pair.first << "-" << pair.second << "#" << pair.ordinal;
}

std::vector<Pair> PairsOf(const QList<qlt_SJointInfo>& joints)
{
    std::vector<Pair> pairs;
    for (const qlt_SJointInfo& joint : joints)
        pairs.push_back({joint.firstIndex, joint.secondIndex, joint.stitchCount});
    return pairs;
}

}  // namespace

TEST_F(StitchTest, AGridHasTheJointsWithItsLeftAndUpperNeighbours)
{
    ASSERT_TRUE(start(QLDEF_2DIM, 2, 2));
    bridge->mergePreview();
    const QList<qlt_SJointInfo> joints = stitchjoints::make_joints(bridge->getMergeImage());
    // Photograph 4 meets 3 on its left before 2 above it, which fixes the order of the last two.
    EXPECT_EQ(PairsOf(joints), (std::vector<Pair>{{1, 2, 1}, {1, 3, 2}, {3, 4, 3}, {2, 4, 4}}));
    // 400 x 300 photographs overlapping by 100: the joint areas span the two meeting edges.
    const Rect across = joints[0].frame;
    EXPECT_EQ((std::vector<int>{across.left, across.top, across.right, across.bottom}),
              (std::vector<int>{300, 0, 400, 300}));
    const Rect down = joints[1].frame;
    EXPECT_EQ((std::vector<int>{down.left, down.top, down.right, down.bottom}), (std::vector<int>{0, 200, 400, 300}));
}

TEST_F(StitchTest, ARowCancelledAfterTwoJoinsHasTwoJoints)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    // Two joins place photographs 1 to 3, so 4 gets no joint.
    cancelAfterJoin(2);
    bridge->mergePreview();
    EXPECT_EQ(PairsOf(stitchjoints::make_joints(bridge->getMergeImage())),
              (std::vector<Pair>{{1, 2, 1}, {2, 3, 2}}));
}

TEST_F(StitchTest, ACollapsedPhotographHasNoJointOnEitherSideAndACircleNoClosingJoint)
{
    ASSERT_TRUE(start(QLDEF_360, 4, 1));
    bridge->mergePreview();
    EXPECT_EQ(PairsOf(stitchjoints::make_joints(bridge->getMergeImage())),
              (std::vector<Pair>{{1, 2, 1}, {2, 3, 2}, {3, 4, 3}}));
    // Index 1 is photograph 2. Without width it loses both its joints, and 3-4 is renumbered from
    // 3 to 1.
    tagPOINT* quad = Engine().quads[1];
    quad[QLDEF_RIGHTTOP].x = quad[QLDEF_LEFTTOP].x;
    quad[QLDEF_RIGHTBOTTOM].x = quad[QLDEF_LEFTBOTTOM].x;
    EXPECT_EQ(PairsOf(stitchjoints::make_joints(bridge->getMergeImage())), (std::vector<Pair>{{3, 4, 1}}));
    EXPECT_TRUE(stitchjoints::make_joints(qlt_SMergedImg{}).isEmpty());
}

TEST_F(StitchTest, AfterTheEngineStateEndsNoRecordPointsAtItsQuads)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
    bridge->mergePreview();
    // Joints must exist here, or the empty list after terminate would prove nothing.
    ASSERT_EQ(stitchjoints::make_joints(bridge->getMergeImage()).size(), 2);
    bridge->terminate();
    EXPECT_EQ(bridge->getMergeImage().secImgPlacePtPP, nullptr);
    EXPECT_EQ(bridge->getMergeImage().dibH, 0u);
    EXPECT_TRUE(stitchjoints::make_joints(bridge->getMergeImage()).isEmpty());
}
