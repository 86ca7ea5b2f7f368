// Arrangements that cannot form a panorama are refused at the pair that shows it, and
// real neighbours are still joined: photos of the procedural scene and, where the shared
// photographs are at hand, real rows, given right and given wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/StitchFixture.h"
#include "image/ImageFile.h"
#include "registration/PairEvidence.h"

using namespace stitchtest;

namespace {

constexpr float kFocal35 = 35.0f;

double PanFocal() { return FL35toIMG(kFocal35); }

// A photo of something else: a flat sheet, nothing of the panning scene.
void AddOtherScene(StitchInputs& inputs)
{
    samples::SheetView view;
    view.centreU = 0.3;
    view.magnification = 1.4;
    inputs.AddSheet(view);
}

struct Arrangement {
    const char* name;
    unsigned short dir;
    unsigned long columns, rows;
    float focal35;
    // The pair that must be refused (0-based image indexes); {-1, -1}: joined; {-2, -2}:
    // refused at any pair.
    int refusedFirst, refusedSecond;
    std::function<void(StitchInputs&)> build;
};

struct Outcome {
    int code = -1;
    std::vector<tagQLPROC_JOINT> joints;
};

signed char GoOn(unsigned short, unsigned long, unsigned short, tagPOINT**, tagRECT,
                 unsigned short, unsigned short, unsigned long, unsigned long)
{
    return 1;
}

Outcome Stitch(const Arrangement& a)
{
    Outcome outcome;
    StitchInputs inputs;
    a.build(inputs);
    if (inputs.Initialize(a.dir, a.columns, a.rows, QLDEF_SHOOT_PAN, 0, a.focal35) != QLPROC_OK) {
        ADD_FAILURE() << a.name << ": not started";
        return outcome;
    }
    outcome.code = QLPROC_MergePreview(GoOn);
    tagQLPROC_JOINT joint{};
    for (unsigned long i = 0; QLPROC_GetJoint(i, &joint) == QLPROC_OK; ++i)
        outcome.joints.push_back(joint);
    return outcome;
}

// The measures of every pair, for judging the rule's margins.
void PrintJoints(const char* name, const Outcome& outcome)
{
    for (const tagQLPROC_JOINT& j : outcome.joints)
        std::printf("%-24s %2d-%-2d %-7s matched %3d consistent %3d support %.2f score %5.1f "
                    "overlap %6.3f across %5.3f pan %7.2f\n",
                    name, j.wFstImg + 1, j.wSndImg + 1, j.chJoined ? "joined" : "REFUSED",
                    j.nMatched, j.nConsistent,
                    j.nMatched > 0 ? double(j.nConsistent) / j.nMatched : 0.0, j.dbScore,
                    j.dbOverlap, j.dbAcross, j.dbPan);
}

void Check(const Arrangement& a)
{
    SCOPED_TRACE(a.name);
    const Outcome outcome = Stitch(a);
    PrintJoints(a.name, outcome);
    const tagQLPROC_JOINT* refused = nullptr;
    for (const tagQLPROC_JOINT& j : outcome.joints)
        if (!j.chJoined && !refused)
            refused = &j;
    if (a.refusedFirst == -1) {
        EXPECT_EQ(outcome.code, QLPROC_OK);
        EXPECT_EQ(refused, nullptr);
        return;
    }
    EXPECT_EQ(outcome.code, QLPROC_ERR_ARGUMENT);
    ASSERT_NE(refused, nullptr);
    if (a.refusedFirst == -2)
        return;
    EXPECT_EQ(refused->wFstImg, a.refusedFirst);
    EXPECT_EQ(refused->wSndImg, a.refusedSecond);
}

void AddPans(StitchInputs& inputs, const std::vector<double>& pans, double tilt = 0)
{
    for (double pan : pans)
        inputs.AddPan(PanFocal(), {tilt, pan, 0});
}

// A grid of 3 x 2 panning shots, row by row.
void AddGrid(StitchInputs& inputs)
{
    for (double tilt : {-12.0, 12.0})
        AddPans(inputs, {0, -25, -50}, tilt);
}

// A full turn in steps of 30 degrees, with one shot left out when gap >= 0.
void AddRing(StitchInputs& inputs, int gap)
{
    for (int i = 0; i < 12; ++i)
        if (i != gap)
            inputs.AddPan(PanFocal(), {0, -30.0 * i, 0});
}

TEST(PairRefusal, TheSceneJoinsRealNeighboursAndRefusesTheFirstPairThatIsNone)
{
    const Arrangement cases[] = {
        {"row", QLDEF_HDIR, 4, 1, kFocal35, -1, -1,
         [](StitchInputs& s) { AddPans(s, {0, -25, -50, -75}); }},
        {"grid", QLDEF_2DIM, 3, 2, kFocal35, -1, -1, AddGrid},
        {"reversed row", QLDEF_HDIR, 4, 1, kFocal35, 0, 1,
         [](StitchInputs& s) { AddPans(s, {-75, -50, -25, 0}); }},
        {"same photo twice", QLDEF_HDIR, 2, 1, kFocal35, 0, 1,
         [](StitchInputs& s) { AddPans(s, {-25, -25}); }},
        {"unrelated photos", QLDEF_HDIR, 2, 1, kFocal35, 0, 1,
         [](StitchInputs& s) {
             AddPans(s, {0});
             AddOtherScene(s);
         }},
        {"other scene inserted", QLDEF_HDIR, 4, 1, kFocal35, 1, 2,
         [](StitchInputs& s) {
             AddPans(s, {0, -25});
             AddOtherScene(s);
             AddPans(s, {-50});
         }},
        {"grid given as a row", QLDEF_HDIR, 6, 1, kFocal35, 2, 3, AddGrid},
        {"grid of 2 columns", QLDEF_2DIM, 2, 3, kFocal35, 0, 2, AddGrid},
    };
    for (const Arrangement& a : cases)
        Check(a);
}

// A shot left out of a ring leaves neighbours that do not overlap. A ring whose pans
// do not add up to a full turn cannot close, however well each pair matched: given a
// focal length far too long, every pan comes out short, and the widest pair is named.
TEST(PairRefusal, ARingMustCloseIntoAFullTurn)
{
    Check({"ring", QLDEF_360, 12, 1, kFocal35, -1, -1, [](StitchInputs& s) { AddRing(s, -1); }});
    Check({"ring with a gap", QLDEF_360, 11, 1, kFocal35, 6, 7,
           [](StitchInputs& s) { AddRing(s, 7); }});
    Check({"ring, focal too long", QLDEF_360, 12, 1, 1.5f * kFocal35, -2, -2,
           [](StitchInputs& s) { AddRing(s, -1); }});
    // A recorded focal length a few percent off, as real photos' often is, still closes.
    Check({"ring, focal 5% long", QLDEF_360, 12, 1, 1.05f * kFocal35, -1, -1,
           [](StitchInputs& s) { AddRing(s, -1); }});
}

// A refusal says what refused the pair: the ring rule marks the pair it names, which keeps its
// pan, so that the caller can tell a ring that does not close from a pair that shows no overlap.
TEST(PairRefusal, TheRingRuleMarksItsPairApartFromAPairWithoutOverlap)
{
    struct Case {
        Arrangement arrangement;
        int cause;
    } cases[] = {
        {{"ring, focal too long", QLDEF_360, 12, 1, 1.5f * kFocal35, -2, -2, [](StitchInputs& s) { AddRing(s, -1); }},
         QLDEF_CAUSE_RING_OPEN},
        {{"ring with a gap", QLDEF_360, 11, 1, kFocal35, 6, 7, [](StitchInputs& s) { AddRing(s, 7); }},
         QLDEF_CAUSE_NO_OVERLAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrangement.name);
        const Outcome outcome = Stitch(c.arrangement);
        ASSERT_EQ(outcome.code, QLPROC_ERR_ARGUMENT);
        double turn = 0;
        const tagQLPROC_JOINT* refused = nullptr;
        for (const tagQLPROC_JOINT& j : outcome.joints) {
            turn += j.dbPan;
            EXPECT_EQ(j.chCause, j.chJoined ? QLDEF_CAUSE_NO_OVERLAP : c.cause) << j.wFstImg << "-" << j.wSndImg;
            if (!j.chJoined && !refused)
                refused = &j;
        }
        ASSERT_NE(refused, nullptr);
        if (c.cause == QLDEF_CAUSE_RING_OPEN) {
            // Every pair is logged with its pan, and they come out a good way short of a turn.
            EXPECT_EQ(outcome.joints.size(), 12u);
            EXPECT_NE(refused->dbPan, 0.0);
            EXPECT_LT(std::fabs(turn), 360.0 - 36.0);
        }
    }
}

// A user who knows better may keep a refused pair: it is placed where the arrangement puts
// it, the merge goes on, and the pair stays refused until the user's own points place it.
TEST(PairRefusal, ARefusedPairCanBeKeptForTheUserToCorrect)
{
    EXPECT_EQ(QLPROC_KeepRefusedJoints(1), QLPROC_ERR_ARGUMENT);  // no stitch in progress
    StitchInputs inputs;
    AddPans(inputs, {0, -25});
    AddOtherScene(inputs);
    AddPans(inputs, {-50});
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 4, 1, QLDEF_SHOOT_PAN, 0, kFocal35), QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(GoOn), QLPROC_ERR_ARGUMENT);

    EXPECT_EQ(QLPROC_KeepRefusedJoints(2), QLPROC_ERR_ARGUMENT);
    ASSERT_EQ(QLPROC_KeepRefusedJoints(1), QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(GoOn), QLPROC_OK);
    std::vector<int> joined;
    tagQLPROC_JOINT joint{};
    for (unsigned long i = 0; QLPROC_GetJoint(i, &joint) == QLPROC_OK; ++i)
        joined.push_back(joint.chJoined);
    EXPECT_EQ(joined, (std::vector<int>{1, 0, 0}));
    ASSERT_EQ(QLPROC_GetRefusedJoint(&joint), QLPROC_OK);
    EXPECT_EQ(joint.wFstImg, 1);
    EXPECT_EQ(joint.wSndImg, 2);

    // The user's point: the second photo's right quarter on the sheet's left edge.
    HGLOBAL points = GlobalAlloc(GHND, 16);
    auto* xy = static_cast<int32_t*>(GlobalLock(points));
    xy[0] = 3 * kMidWidth / 4;
    xy[1] = kMidHeight / 2;
    xy[2] = 0;
    xy[3] = kMidHeight / 2;
    unsigned long dib = 0, width = 0, height = 0;
    tagPOINT** quads = nullptr;
    tagRECT crop{};
    unsigned short leftCut = 0, rightCut = 0;
    EXPECT_EQ(QLPROC_ModifyJoint(1, 2, 3, tagTWO_POINTS_PACK{1, points}, RecordProgress, &dib,
                                 &quads, &crop, &leftCut, &rightCut, &width, &height),
              QLPROC_OK);
    GlobalFree(points);
    ASSERT_EQ(QLPROC_GetRefusedJoint(&joint), QLPROC_OK);
    EXPECT_EQ(joint.wFstImg, 2);  // the user's pair is joined; the next is still refused
    EXPECT_EQ(QLPROC_Terminate(), QLPROC_OK);
}

// The shared photographs, when this checkout sits beside them.
std::string SharedPhotos()
{
    for (const char* folder : {PANOQUILT_SHARED_PHOTOS, PANOQUILT_SHARED_PHOTOS_ALT})
        if (std::filesystem::is_directory(folder))
            return folder;
    return {};
}

samples::RgbImage Photo(const std::string& path)
{
    platform::ImageFile file;
    const platform::ImageStatus status = platform::ReadImageFile(path, file);
    EXPECT_TRUE(status.ok()) << path;
    return file.pixels;
}

// Resized to another photo's size: a photo of another scene that passes the size check.
samples::RgbImage Resized(const samples::RgbImage& image, int width, int height)
{
    samples::RgbImage out;
    out.width = width;
    out.height = height;
    out.bgr.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                out.pixel(x, y)[c] = image.pixel(x * image.width / width, y * image.height / height)[c];
    return out;
}

struct RealRow {
    std::vector<samples::RgbImage> photos;  // left to right
    float focal35;                          // the lens's equivalent, not the Exif computation
};

void AddPhotos(StitchInputs& inputs, const std::vector<samples::RgbImage>& photos,
               const std::vector<int>& order)
{
    for (int i : order)
        inputs.Add(photos[size_t(i)], Halved(photos[size_t(i)]));
}

TEST(PairRefusal, RealRowsJoinAndTheirWrongArrangementsAreRefused)
{
    const std::string root = SharedPhotos();
    if (root.empty())
        GTEST_SKIP() << "the shared photographs are not beside this checkout";
    RealRow glacier{{}, 26.0f}, sunset{{}, 30.0f};
    for (const char* name : {"IMG_0491.JPG", "IMG_0490.JPG", "IMG_0489.JPG", "IMG_0488.JPG"})
        glacier.photos.push_back(Photo(root + "/row_glacierpoint/" + name));
    for (const char* name : {"sun1.jpg", "sun2.jpg", "sun3.jpg", "sun4.jpg", "sun5.jpg"})
        sunset.photos.push_back(Photo(root + "/row_sunset/" + name));
    ASSERT_EQ(glacier.photos[0].width, 1024);
    ASSERT_EQ(sunset.photos[0].width, 810);
    const samples::RgbImage sunInGlacierSize = Resized(sunset.photos[2], 1024, 682);
    const samples::RgbImage glacierInSunSize = Resized(glacier.photos[2], 810, 1080);

    auto row = [](const RealRow& r, std::vector<int> order) {
        return [&r, order](StitchInputs& s) { AddPhotos(s, r.photos, order); };
    };
    const Arrangement cases[] = {
        {"glacier row", QLDEF_HDIR, 4, 1, glacier.focal35, -1, -1, row(glacier, {0, 1, 2, 3})},
        {"sunset row", QLDEF_HDIR, 5, 1, sunset.focal35, -1, -1, row(sunset, {0, 1, 2, 3, 4})},
        {"glacier twice the focal", QLDEF_HDIR, 4, 1, 2 * glacier.focal35, -1, -1,
         row(glacier, {0, 1, 2, 3})},
        {"sunset twice the focal", QLDEF_HDIR, 5, 1, 2 * sunset.focal35, -1, -1,
         row(sunset, {0, 1, 2, 3, 4})},
        {"glacier reversed", QLDEF_HDIR, 4, 1, glacier.focal35, 0, 1, row(glacier, {3, 2, 1, 0})},
        {"sunset reversed", QLDEF_HDIR, 5, 1, sunset.focal35, 0, 1, row(sunset, {4, 3, 2, 1, 0})},
        {"glacier photo twice", QLDEF_HDIR, 3, 1, glacier.focal35, 1, 2, row(glacier, {0, 1, 1})},
        {"sunset photo twice", QLDEF_HDIR, 2, 1, sunset.focal35, 0, 1, row(sunset, {2, 2})},
        {"glacier and sunset", QLDEF_HDIR, 2, 1, glacier.focal35, 0, 1,
         [&](StitchInputs& s) {
             AddPhotos(s, glacier.photos, {1});
             s.Add(sunInGlacierSize, Halved(sunInGlacierSize));
         }},
        {"sunset in the glacier row", QLDEF_HDIR, 4, 1, glacier.focal35, 1, 2,
         [&](StitchInputs& s) {
             AddPhotos(s, glacier.photos, {0, 1});
             s.Add(sunInGlacierSize, Halved(sunInGlacierSize));
             AddPhotos(s, glacier.photos, {2});
         }},
        {"glacier in the sunset row", QLDEF_HDIR, 4, 1, sunset.focal35, 1, 2,
         [&](StitchInputs& s) {
             AddPhotos(s, sunset.photos, {0, 1});
             s.Add(glacierInSunSize, Halved(glacierInSunSize));
             AddPhotos(s, sunset.photos, {2});
         }},
        {"glacier row as a ring", QLDEF_360, 4, 1, glacier.focal35, 3, 0,
         row(glacier, {0, 1, 2, 3})},
    };
    for (const Arrangement& a : cases)
        Check(a);
}

}  // namespace
