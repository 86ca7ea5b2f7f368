// Every joined pair of a row reports how far apart its geometry leaves the two photos:
// photos of the procedural scene stitched with the focal length they were taken with lie
// on each other, and the same photos stitched with another focal length
// (twice, or 0.7 times) cannot be, whatever rotation joins them: they stay apart by more
// than two pixels, and their seams are narrowed. Their matches then show the focal length
// that would fit, which photos that stay apart for another reason do not.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "testsupport/StitchFixture.h"

using namespace stitchtest;

namespace {

constexpr float kTakenAt35 = 35.0f;
// Farther apart than this (pixels of the photos' size), a joint is not fitted: its seam
// is narrowed and the front ends warn of it.
constexpr double kUnfittedAbove = 2.0;

signed char GoOn(unsigned short, unsigned long, unsigned short, tagPOINT**, tagRECT,
                 unsigned short, unsigned short, unsigned long, unsigned long)
{
    return 1;
}

// The joints of a row of three pans 25 degrees apart, the middle one rolled by `roll`
// degrees, taken at `takenAt35` and stitched at `stitchedAt35`.
std::vector<tagQLPROC_JOINT> RowJoints(float stitchedAt35, double roll = 0, float takenAt35 = kTakenAt35)
{
    StitchInputs inputs;
    for (double pan : {0.0, -25.0, -50.0})
        inputs.AddPan(FL35toIMG(takenAt35), {0, pan * kTakenAt35 / takenAt35, pan == -25.0 ? roll : 0});
    std::vector<tagQLPROC_JOINT> joints;
    if (inputs.Initialize(QLDEF_HDIR, 3, 1, QLDEF_SHOOT_PAN, 0, stitchedAt35) != QLPROC_OK) {
        ADD_FAILURE() << "not started";
        return joints;
    }
    EXPECT_EQ(QLPROC_MergePreview(GoOn), QLPROC_OK);
    tagQLPROC_JOINT joint{};
    for (unsigned long i = 0; QLPROC_GetJoint(i, &joint) == QLPROC_OK; ++i) {
        std::printf("stitched at %.1f mm: photos %d and %d %.2f px apart\n", stitchedAt35,
                    joint.wFstImg + 1, joint.wSndImg + 1, joint.dbMisfit);
        joints.push_back(joint);
    }
    return joints;
}

TEST(JointMisfit, PhotosStitchedAtTheirFocalLengthLieOnEachOther)
{
    const std::vector<tagQLPROC_JOINT> joints = RowJoints(kTakenAt35);
    ASSERT_EQ(joints.size(), 2u);
    for (const tagQLPROC_JOINT& joint : joints) {
        EXPECT_TRUE(joint.chJoined);
        EXPECT_GE(joint.dbMisfit, 0) << "measured";
        EXPECT_LT(joint.dbMisfit, 1.0);
        EXPECT_FALSE(joint.chNarrowed);
        EXPECT_FALSE(joint.chFocalWrong);
        EXPECT_NEAR(joint.dbFocalFactor, 1.0, 0.05);
    }
}

// At this roll the geometry the 160-pixel search gives leaves the middle photo some 13
// pixels off its neighbours; the second look at the reduced copies mends it.
TEST(JointMisfit, ARollTheSearchMissesIsMended)
{
    const std::vector<tagQLPROC_JOINT> joints = RowJoints(kTakenAt35, 5.0);
    ASSERT_EQ(joints.size(), 2u);
    for (const tagQLPROC_JOINT& joint : joints) {
        EXPECT_TRUE(joint.chJoined);
        EXPECT_GE(joint.dbMisfit, 0) << "measured";
        EXPECT_LT(joint.dbMisfit, kUnfittedAbove);
        EXPECT_FALSE(joint.chNarrowed);
    }
}

TEST(JointMisfit, AWrongFocalLengthLeavesThePhotosApart)
{
    struct Case {
        float taken, stitched;
    };
    // Twice and 0.7 times the focal length the photos were taken at, and half of it (photos
    // of a longer lens, panned less, so that they still overlap). Much shorter than 0.7 times
    // and these pans no longer overlap enough to join.
    const Case cases[] = {{kTakenAt35, 2 * kTakenAt35}, {kTakenAt35, 0.7f * kTakenAt35}, {2 * kTakenAt35, kTakenAt35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stitched);
        SCOPED_TRACE(c.taken);
        const std::vector<tagQLPROC_JOINT> joints = RowJoints(c.stitched, 0, c.taken);
        ASSERT_EQ(joints.size(), 2u);
        for (const tagQLPROC_JOINT& joint : joints) {
            EXPECT_TRUE(joint.chJoined);
            EXPECT_GT(joint.dbMisfit, kUnfittedAbove);
            EXPECT_TRUE(joint.chNarrowed);
            EXPECT_TRUE(joint.chFocalWrong);
            EXPECT_NEAR(joint.dbFocalFactor * c.stitched, c.taken, 0.05 * c.taken);
            EXPECT_GT(joint.dbApartUsed, kUnfittedAbove);
            EXPECT_LT(joint.dbApartFits, joint.dbApartUsed / 2);
        }
    }
}

}  // namespace
