// The stitch bridge against the scripted engine: engine codes and alerts, the projection of a
// shooting, gathering the inputs, merging, cancelling and resuming, the full-size result.
#include "StitchTestSupport.h"
#include "model/TempWriteFailure.h"

#include "GlobalMemory.h"
#include "common/CQLTProgressCtrl.h"
#include "ui/StringsTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <cstring>

namespace {

QString Text(const char* key)
{
    return platform::LocalizedString(key);
}

int Count(const std::vector<std::string>& calls, const std::string& name)
{
    return int(std::count(calls.begin(), calls.end(), name));
}

}  // namespace

TEST_F(StitchTest, EngineCodesBecomeAlertCodesAndOnlySomeAreShown)
{
    struct Row {
        uint32_t engineCode;
        int alertCode;
        const char* key;  // null: silent
    };
    const Row rows[] = {
        {1, 11900, "#ErrorMsg_30005"},
        {2, 11901, "#ErrorMsg_30006"},
        {3, 11902, "#ErrorMsg_30007"},
        {4, -34, "#ErrorMsg_TempFileNotWritten"},  // a failed write with room on the disk: see below
        {5, -108, "#MacOSErrors_InsufficientFreeMemory"},
        {6, -50, nullptr},
        {7, -128, nullptr},
        {8, 11904, nullptr},
        {9, 11905, nullptr},
        {10, 11906, "#ErrorMsg_30006"},
        {11, 11907, nullptr},
        {12, 11908, "#ErrorMsg_30008"},
        {13, 11909, nullptr},
        {999, 11909, nullptr},
    };
    EXPECT_NO_THROW(CQLTStitch::throw_if_error(0));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.engineCode);
        try {
            CQLTStitch::throw_if_error(row.engineCode);
            ADD_FAILURE() << "no exception";
        } catch (const CQLTStitchException& error) {
            EXPECT_EQ(error.name, "StitchError");
            EXPECT_EQ(error.reason, QString::number(row.alertCode));
        }
        // A failing start shows exactly the alert of its code.
        alerts.shown.clear();
        Engine().initializeCode = int(row.engineCode);
        EXPECT_FALSE(start(QLDEF_HDIR, 3, 1));
        EXPECT_FALSE(bridge->isInitialized());
        if (row.key) {
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_EQ(alerts.shown[0].message, Text(row.key));
            EXPECT_EQ(alerts.shown[0].style, platform::AlertStyle::Critical);
            EXPECT_EQ(alerts.shown[0].defaultButton, Text("#AlertOKButtons_OK"));
            // A failed write names the folder of the temporary files; the others say it all.
            EXPECT_EQ(alerts.shown[0].informative.isEmpty(), row.engineCode != 4);
        } else {
            EXPECT_TRUE(alerts.shown.empty());
        }
    }
    // A failed start ends nothing: the engine released its own state.
    EXPECT_EQ(Engine().terminations, 0);
}

// The engine's write code is the disk-space text only when the disk lacks the room; any other
// failed write says that the file could not be written.
TEST(TempWriteFailure, TheDiskSpaceTextOnlyForADiskShortOfRoom)
{
    struct Row {
        qint64 available, needed;
        const char* key;
    } rows[] = {
        {41LL << 30, 6LL << 20, "#ErrorMsg_TempFileNotWritten"},
        {5LL << 20, 6LL << 20, "#MacOSErrors_NotEnoughedDiskSpace"},
        {6LL << 20, 6LL << 20, "#ErrorMsg_TempFileNotWritten"},
        {0, 1, "#MacOSErrors_NotEnoughedDiskSpace"},
        {-1, 6LL << 20, "#ErrorMsg_TempFileNotWritten"},  // the free room is not known
    };
    for (const Row& row : rows)
        EXPECT_STREQ(TempWriteFailureKey(row.available, row.needed), row.key) << row.available;
}

TEST_F(StitchTest, ProjectionFollowsShootingModeAndDirection)
{
    struct Row {
        int shootingMode, mergeDir, perRow, rows, mapping;
    };
    const Row rows[] = {
        {1, QLDEF_HDIR, 3, 1, QLDEF_MAP_PLANE},     {1, QLDEF_2DIM, 2, 2, QLDEF_MAP_PLANE},
        {2, QLDEF_VDIR, 1, 3, QLDEF_MAP_NONE},      {2, QLDEF_360, 4, 1, QLDEF_MAP_NONE},
        {0, QLDEF_HDIR, 3, 1, QLDEF_MAP_VCYLINDER}, {0, QLDEF_VDIR, 1, 3, QLDEF_MAP_HCYLINDER},
        {0, QLDEF_2DIM, 2, 2, QLDEF_MAP_SPHERE},    {0, QLDEF_360, 4, 1, QLDEF_MAP_VCYLINDER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.shootingMode << "/" << row.mergeDir);
        ASSERT_TRUE(start(row.mergeDir, row.perRow, row.rows, row.shootingMode));
        EXPECT_EQ(Engine().mapping, row.mapping);
        EXPECT_EQ(bridge->mergedImg().mapping, row.mapping);
        EXPECT_EQ(Engine().perRow, unsigned(row.perRow));
        EXPECT_EQ(Engine().rows, unsigned(row.rows));
    }
    EXPECT_EQ(CQLTStitch::thinkMapping(7, 0), QLDEF_MAP_SPHERE);
    EXPECT_EQ(CQLTStitch::thinkMapping(QLDEF_HDIR, 3), 3);
    // Every start but the first ended the stitch held before it, once.
    EXPECT_EQ(Engine().terminations, int(std::size(rows)) - 1);
}

TEST_F(StitchTest, StartHandsThePhotographsInOrderAndSetsTheJoinCount)
{
    FakeSource photos(4);
    ASSERT_TRUE(bridge->stitchInitialize(QLDEF_360, 4, 1, photos, 0, 28.0f, true, true, 100, 0, {400, 2048}));
    EXPECT_EQ(Engine().files, photos.files);
    EXPECT_EQ(Engine().dibs, photos.dibs);
    EXPECT_FLOAT_EQ(Engine().focal, 28.0f);
    EXPECT_EQ(bridge->mergedImg().mergeCntMax, 4);  // a full circle also closes the ring
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    EXPECT_EQ(bridge->mergedImg().mergeCntMax, 3);
}

TEST_F(StitchTest, FailuresWhileGatheringStopTheStartBeforeTheEngine)
{
    FakeSource noPreview(3);
    noPreview.dibs[1] = 0;
    EXPECT_FALSE(start(QLDEF_HDIR, 3, 1, 0, &noPreview));
    EXPECT_EQ(alerts.messages(), QStringList{Text("#MacOSErrors_InsufficientFreeMemory")});

    alerts.shown.clear();
    FakeSource noFile(3);
    noFile.files[2].clear();
    EXPECT_FALSE(start(QLDEF_HDIR, 3, 1, 0, &noFile));
    EXPECT_TRUE(alerts.shown.empty());  // the photograph told of its file itself

    // A layout asking for more photographs than given, or more than the arrays hold.
    FakeSource three(3);
    EXPECT_FALSE(bridge->stitchInitialize(QLDEF_2DIM, 2, 2, three, 0, 35, true, true, 100, 0, {400, 2048}));
    FakeSource tooMany(CQLTStitch::kMaxImages + 1);
    EXPECT_FALSE(bridge->stitchInitialize(QLDEF_HDIR, CQLTStitch::kMaxImages + 1, 1, tooMany, 0, 35, true, true, 100,
                                          0, {400, 2048}));
    EXPECT_EQ(Count(Engine().calls, "Initialize"), 0);
    EXPECT_FALSE(bridge->isInitialized());
}

TEST_F(StitchTest, EntriesOfAnEarlierStitchNeverReachTheEngine)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    FakeSource fewer(2);
    ASSERT_TRUE(start(QLDEF_HDIR, 2, 1, 0, &fewer));
    EXPECT_EQ(Engine().files, fewer.files);
}

TEST_F(StitchTest, ACancelWhileGatheringEndsTheStartBeforeTheEngine)
{
    // A click already waiting when the dialog first runs.
    bool clicked = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            if (CQLTProgressCtrl::current()) {
                CQLTProgressCtrl::current()->_button->click();
                clicked = true;
            }
        },
        Qt::QueuedConnection);
    EXPECT_FALSE(start(QLDEF_HDIR, 3, 1));
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(Engine().calls.empty());
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(StitchTest, AMergeHandsEveryJoinToTheModelButNotTheOpeningCall)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    int updates = 0;
    Engine().duringCallback = [&](int, int joins) {
        // The model has seen the joins before this one, never the opening call.
        EXPECT_EQ(model->isStitched(), joins > 1);
        ++updates;
    };
    bridge->mergePreview();
    EXPECT_EQ(updates, 4);
    EXPECT_TRUE(model->isStitched());
    const qlt_SMergedImg merged = bridge->getMergeImage();
    EXPECT_EQ(merged.mergeCnt, 3);
    EXPECT_EQ(merged.mergeCntNow, 3);
    EXPECT_EQ(merged.dibH, Engine().panorama);
    EXPECT_EQ(merged.secImgPlacePtPP, Engine().quads.data());
    EXPECT_EQ(bridge->progressCtrl(), nullptr);
    EXPECT_TRUE(bridge->isInitialized());
    // A completed merge asked again returns at once.
    bridge->mergePreview();
    EXPECT_EQ(bridge->getMergeImage().mergeCntNow, 3);
}

TEST_F(StitchTest, ACancelledMergeKeepsTheEngineStateAndTheNextMergeResumes)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    cancelAfterJoin(2);
    bridge->mergePreview();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(bridge->isInitialized());
    EXPECT_EQ(Engine().terminations, 0);
    // The join just made still reached the model before the callback answered stop.
    EXPECT_EQ(bridge->getMergeImage().mergeCntNow, 2);
    EXPECT_EQ(Engine().joinsDone, 2);

    Engine().duringCallback = nullptr;
    bridge->mergePreview();
    EXPECT_EQ(Engine().joinsDone, 3);
    EXPECT_EQ(bridge->getMergeImage().mergeCntNow, 3);
    EXPECT_EQ(Count(Engine().calls, "Initialize"), 1);
}

TEST_F(StitchTest, AFailedMergeEndsTheEngineState)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    Engine().mergeFailAtJoin = 2;
    Engine().mergeFailCode = QLPROC_ERR_GEOMETRY;
    bridge->mergePreview();
    EXPECT_EQ(alerts.messages(), QStringList{Text("#ErrorMsg_30008")});
    EXPECT_FALSE(bridge->isInitialized());
    EXPECT_EQ(Engine().terminations, 1);
    // Nor is the join it made left behind: no panorama stands whose engine state is gone.
    EXPECT_FALSE(model->isStitched());
    bridge->terminate();  // the engine's terminate runs once per start
    EXPECT_EQ(Engine().terminations, 1);
}

namespace {

// An entry of the engine's joint report, of the photos at 0-based first and second; a joint
// whose focal length is wrong would fit at half the one used.
tagQLPROC_JOINT Joint(int first, int second, bool joined, double misfit = -1, bool narrowed = false,
                      bool focalWrong = false)
{
    tagQLPROC_JOINT joint{};
    joint.wFstImg = (unsigned short)first;
    joint.wSndImg = (unsigned short)second;
    joint.chJoined = joined ? 1 : 0;
    joint.dbMisfit = misfit;
    joint.chNarrowed = narrowed ? 1 : 0;
    joint.dbFocalFactor = focalWrong ? 0.5 : 1.0;
    joint.dbApartUsed = misfit;
    joint.dbApartFits = focalWrong ? 1.0 : misfit;
    joint.chFocalWrong = focalWrong ? 1 : 0;
    return joint;
}

// The engine's script of a row of four whose second join is refused: photos 2 and 3 do not
// overlap.
void ScriptRefusalOfPhotos2And3()
{
    Engine().joints = {Joint(0, 1, true), Joint(1, 2, false)};
    Engine().mergeFailAtJoin = 2;
    Engine().mergeFailCode = QLPROC_ERR_ARGUMENT;
}

}  // namespace

TEST_F(StitchTest, AMergeRefusedAtAJointShowsTheStitchErrorNamingItsPhotos)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    ScriptRefusalOfPhotos2And3();
    bridge->mergePreview();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, Text("#ErrorMsg_30006"));
    EXPECT_EQ(alerts.shown[0].informative, "Photos 2 and 3 do not overlap.");
    EXPECT_EQ(alerts.shown[0].style, platform::AlertStyle::Critical);
    EXPECT_EQ(bridge->refusedJoint(), QPoint(2, 3));
    EXPECT_FALSE(bridge->isInitialized());
    EXPECT_FALSE(model->isStitched());

    // The same code with no joint named, and any other failure without words of its own, still
    // says that the merge stopped and how far it came: photos are never left unjoined unsaid.
    for (int code : {int(QLPROC_ERR_ARGUMENT), 8, 13}) {
        SCOPED_TRACE(code);
        alerts.shown.clear();
        Engine().joints.clear();
        ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
        Engine().mergeFailAtJoin = 2;
        Engine().mergeFailCode = code;
        bridge->mergePreview();
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].message, Text("#ErrorMsg_30005"));
        EXPECT_EQ(alerts.shown[0].informative, platform::FormatString(Text("#StitchMergeStopped0Of1"), {1, 3}));
        EXPECT_EQ(bridge->refusedJoint(), QPoint(0, 0));
        EXPECT_FALSE(bridge->isInitialized());
    }
}

TEST_F(StitchTest, ARefusedJointTheUserWillCorrectIsKeptAndTheMergeGoesOn)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    ScriptRefusalOfPhotos2And3();
    alerts.answers = {platform::kAlertAlternateReturn};
    bridge->mergePreview();
    ASSERT_EQ(alerts.shown.size(), 1u);  // the refusal only, no second alert for the same code
    EXPECT_EQ(alerts.shown[0].alternateButton, Text("#StitchCorrectJointButton"));
    EXPECT_TRUE(bridge->jointToCorrect());
    EXPECT_EQ(bridge->refusedJoint(), QPoint(2, 3));
    EXPECT_TRUE(bridge->isInitialized());
    EXPECT_EQ(bridge->getMergeImage().mergeCntNow, 3);
    EXPECT_EQ(Count(Engine().calls, "KeepRefusedJoints"), 1);
    // Tried swapped, the pair did not join; the stitch then starts again, its inputs as before.
    EXPECT_EQ(Engine().trialFiles, (std::vector<std::string>{"/tmp/QLT3.DIB", "/tmp/QLT2.DIB"}));
    EXPECT_EQ(Count(Engine().calls, "Initialize"), 3);
    EXPECT_EQ(Engine().files, (std::vector<std::string>{"/tmp/QLT1.DIB", "/tmp/QLT2.DIB", "/tmp/QLT3.DIB",
                                                        "/tmp/QLT4.DIB"}));

    // Declined, the stitch ends as before and nothing is left to correct.
    alerts.shown.clear();
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    ScriptRefusalOfPhotos2And3();
    bridge->mergePreview();
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_FALSE(bridge->jointToCorrect());
    EXPECT_FALSE(bridge->isInitialized());
}

// What is wrong with a refused pair is said: photos that join swapped are in reverse order, and
// one picture twice is the same picture; neither is a joint to correct by hand. A ring the engine
// could not close names its turn and the focal length with its source.
TEST_F(StitchTest, TheStitchErrorSaysWhatIsWrongWithTheRefusedPair)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1));
    ScriptRefusalOfPhotos2And3();
    Engine().swappedPairJoins = true;
    bridge->mergePreview();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, Text("#ErrorMsg_30006"));
    EXPECT_EQ(alerts.shown[0].informative,
              "Photos 2 and 3 overlap the other way round: are the photos in reverse order?");
    EXPECT_TRUE(alerts.shown[0].alternateButton.isEmpty());
    EXPECT_FALSE(bridge->isInitialized());

    alerts.shown.clear();
    FakeSource twice(4);
    const auto* second = static_cast<const unsigned char*>(GlobalLock(twice.dibs[1]));
    std::memcpy(GlobalLock(twice.dibs[2]), second, GlobalSize(twice.dibs[1]));
    ASSERT_TRUE(start(QLDEF_HDIR, 4, 1, 0, &twice));
    ScriptRefusalOfPhotos2And3();
    bridge->mergePreview();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].informative, "Photos 2 and 3 are the same picture: is a photo there twice?");
    EXPECT_TRUE(alerts.shown[0].alternateButton.isEmpty());

    alerts.shown.clear();
    ASSERT_TRUE(start(QLDEF_360, 4, 1));
    tagQLPROC_JOINT pans[4]{};
    for (int i = 0; i < 4; ++i) {
        pans[i].wFstImg = (unsigned short)((i + 3) % 4);
        pans[i].wSndImg = (unsigned short)i;
        pans[i].chJoined = 1;
        pans[i].dbPan = -70.2;
    }
    pans[2].chJoined = 0;
    pans[2].chCause = QLDEF_CAUSE_RING_OPEN;
    Engine().joints.assign(std::begin(pans), std::end(pans));
    Engine().mergeFailAtJoin = 4;
    Engine().mergeFailCode = QLPROC_ERR_ARGUMENT;
    bridge->mergePreview();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].informative,
              "The ring does not close: its photos turn 281° in all, not 360°, at a focal length of 35.0 mm "
              "(the lens chosen in Merge Settings). A photo may be missing (the widest step is between photos 2 "
              "and 3), or the focal length may be wrong.");
    EXPECT_EQ(alerts.shown[0].alternateButton, Text("#StitchCorrectJointButton"));
    EXPECT_EQ(Count(Engine().calls, "Initialize"), 4);  // no pair tried alone for a ring

    // Joins that each fit but not into one ring: the focal length is named, not a work file.
    alerts.shown.clear();
    ASSERT_TRUE(start(QLDEF_360, 4, 1));
    Engine().mergeFailAtJoin = 4;
    Engine().mergeFailCode = QLPROC_ERR_GEOMETRY;
    bridge->mergePreview();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, Text("#ErrorMsg_30006"));
    EXPECT_EQ(alerts.shown[0].informative,
              "The joins between the photos do not fit together into a ring at a focal length of 35.0 mm (the lens "
              "chosen in Merge Settings): the focal length may be wrong.");
}

// A merge whose joints all joined, one of them not fitted: the panorama stands, and a warning
// names the joint, how far apart its photos stay and the focal length used.
TEST_F(StitchTest, AJointThatCouldNotBeFittedIsNamedAfterTheMerge)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
    Engine().joints = {Joint(0, 1, true, 0.4), Joint(1, 2, true, 6.43, true, true)};
    bridge->mergePreview();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].style, platform::AlertStyle::Warning);
    EXPECT_EQ(alerts.shown[0].message, Text("#StitchJointsNotFitted"));
    EXPECT_EQ(alerts.shown[0].informative,
              platform::FormatString(Text("#StitchJointNotFitted0And1Apart2Focal3"),
                                     {2, 3, "6.4",
                                      platform::FormatString(Text("#StitchFocal0From1"),
                                                             {"35.0", Text("#StitchFocalFromLens")})}));
    EXPECT_TRUE(bridge->isInitialized());
    EXPECT_EQ(bridge->getMergeImage().mergeCntNow, 2);

    // Every joint fitted, or one that stays apart and is narrowed though no other focal length
    // would bring it closer (a parallax, the lens's distortion): no word.
    for (const tagQLPROC_JOINT& second : {Joint(1, 2, true, 1.2), Joint(1, 2, true, 5.1, true)}) {
        alerts.shown.clear();
        ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
        Engine().joints = {Joint(0, 1, true, 0.4), second};
        bridge->mergePreview();
        EXPECT_TRUE(alerts.shown.empty());
    }
}

TEST_F(StitchTest, ProjectionChangeTakesTheNewPanoramaOrKeepsTheOld)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
    bridge->mergePreview();
    Engine().crop = tagRECT{0, 0, 700, 250};
    EXPECT_TRUE(bridge->changeMapping(1));
    EXPECT_EQ(Engine().mapping, QLDEF_MAP_PLANE);
    EXPECT_EQ(bridge->getMergeImage().midCropRect.right, 700);
    EXPECT_TRUE(alerts.shown.empty());

    Engine().overRange = 1;
    EXPECT_TRUE(bridge->changeMapping(1));
    EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_20007")});
    alerts.shown.clear();
    EXPECT_TRUE(bridge->changeMapping(0));  // Normal shows no over-range warning
    EXPECT_EQ(Engine().mapping, QLDEF_MAP_VCYLINDER);
    EXPECT_TRUE(alerts.shown.empty());

    Engine().changeMappingCode = QLPROC_ERR_NOTHING_DRAWN;
    Engine().crop = tagRECT{0, 0, 1, 1};
    EXPECT_FALSE(bridge->changeMapping(1));
    EXPECT_EQ(alerts.messages(), QStringList{Text("#ErrorMsg_30006")});
    EXPECT_EQ(bridge->getMergeImage().midCropRect.right, 700);
    EXPECT_TRUE(bridge->isInitialized());
}

TEST_F(StitchTest, JointCorrectionPassesTheJointFromZeroAndTruncatedPoints)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
    bridge->mergePreview();
    qlt_SJointInfo joint{2, 3, 2, {}};
    const qlt_STwoPoints pair{10.9f, -4.7f, 300.2f, 7.0f};
    const QList<QByteArray> points{QByteArray(reinterpret_cast<const char*>(&pair), sizeof pair)};
    EXPECT_TRUE(bridge->modify_joint(joint, 2, points));
    EXPECT_EQ(Engine().modifyFirst, 1);
    EXPECT_EQ(Engine().modifySecond, 2);
    EXPECT_EQ(Engine().modifyKind, 2);
    EXPECT_EQ(Engine().modifyPoints, (std::vector<int32_t>{10, -4, 300, 7}));
    EXPECT_EQ(bridge->getMergeImage().mergeCnt, 2);  // the joint's ordinal
    EXPECT_EQ(bridge->mergedImg().mergeCnt, 2);      // the working record keeps its own joins

    // An impossible rotation has its own alert; other codes the usual ones.
    Engine().modifyCode = QLPROC_ERR_ROTATION;
    EXPECT_FALSE(bridge->modify_joint(joint, 2, points));
    Engine().modifyCode = QLPROC_ERR_GEOMETRY;
    EXPECT_FALSE(bridge->modify_joint(joint, 2, points));
    EXPECT_EQ(alerts.messages(), (QStringList{Text("#ErrorMsg_10016"), Text("#ErrorMsg_30008")}));
}

TEST_F(StitchTest, TheFullSizeResultIsRenderedOnceAndOnlyACompletedRenderIsKept)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
    bridge->mergePreview();
    QString path;
    float angle = 0;
    ASSERT_TRUE(bridge->getFinalImageFile(path, angle, false));
    EXPECT_EQ(path, CQLTStitch::finalFilePath());
    EXPECT_FLOAT_EQ(angle, 123.5f);
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_TRUE(bridge->getFinalImageFile(path, angle, false));
    EXPECT_EQ(Count(Engine().calls, "MergeOriginalFile"), 1);

    // A change of the size deletes it; a render cancelled after it wrote, or one that failed
    // half-way, leaves nothing a later save would take for the render.
    bridge->set_save_image_org_size(900, 300);
    EXPECT_FALSE(QFile::exists(path));
    Engine().duringCallback = [](int percent, int) {
        if (percent == 50 && CQLTProgressCtrl::current())
            CQLTProgressCtrl::current()->dialogCancel();
    };
    EXPECT_FALSE(bridge->getFinalImageFile(path, angle, false));
    EXPECT_FALSE(QFile::exists(path));
    Engine().duringCallback = nullptr;
    Engine().renderCode = QLPROC_ERR_MEMORY;
    EXPECT_FALSE(bridge->getFinalImageFile(path, angle, false));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(alerts.messages(), QStringList{Text("#MacOSErrors_InsufficientFreeMemory")});
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).filter(".BMP"), QStringList{});

    Engine().renderCode = 0;
    ASSERT_TRUE(bridge->getFinalImageFile(path, angle, false));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Count(Engine().calls, "MergeOriginalFile"), 4);
    EXPECT_EQ(Engine().renderSize.cx, 900);
    EXPECT_EQ(Engine().renderSize.cy, 300);
}

TEST_F(StitchTest, TheFullSizeResultIsReusedOnlyForTheAreaItWasRenderedFrom)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
    bridge->mergePreview();
    bridge->set_cropping(true);
    tagRECT crop{};
    bridge->think_crop_rect(crop, false);
    crop.left += 100;
    crop.right -= 100;
    bridge->setMiddleCropRect(crop);
    QString path;
    float angle = 0;
    tagRECT circle{};
    bridge->think_crop_rect(crop, false);
    bridge->think_crop_rect(circle, true);
    ASSERT_NE(crop.right - crop.left, circle.right - circle.left);

    // A still of the crop, then a movie of the whole width, then the still again: each is
    // rendered from its own area, and asking twice for one area renders once.
    const struct {
        bool wholeWidth;
        tagRECT area;
        int renders;
    } steps[] = {{false, crop, 1}, {false, crop, 1}, {true, circle, 2}, {true, circle, 2}, {false, crop, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.renders);
        ASSERT_TRUE(bridge->getFinalImageFile(path, angle, step.wholeWidth));
        EXPECT_EQ(Count(Engine().calls, "MergeOriginalFile"), step.renders);
        EXPECT_EQ(Engine().renderRect.left, step.area.left);
        EXPECT_EQ(Engine().renderRect.right, step.area.right);
    }

    // A cancelled render of another area leaves no file of the old area for the next request.
    const int before = Count(Engine().calls, "MergeOriginalFile");
    Engine().duringCallback = [](int, int) {
        if (CQLTProgressCtrl::current())
            CQLTProgressCtrl::current()->dialogCancel();
    };
    EXPECT_FALSE(bridge->getFinalImageFile(path, angle, true));
    EXPECT_FALSE(QFile::exists(path));
    Engine().duringCallback = nullptr;
    ASSERT_TRUE(bridge->getFinalImageFile(path, angle, true));
    EXPECT_EQ(Count(Engine().calls, "MergeOriginalFile"), before + 2);
    EXPECT_EQ(Engine().renderRect.right, circle.right);
}

TEST_F(StitchTest, TheFullSizeRenderBarStopsShortOfTheEndUntilThePanoramaIsWritten)
{
    ASSERT_TRUE(start(QLDEF_HDIR, 3, 1));
    bridge->mergePreview();
    QString path;
    float angle = 0;
    // The engine has counted to 100 and is writing the panorama to its file: the bar is not full.
    double whileWriting = -1;
    Engine().duringCallback = [&](int percent, int) {
        if (percent == 100 && CQLTProgressCtrl::current())
            whileWriting = CQLTProgressCtrl::current()->getValue();
    };
    ASSERT_TRUE(bridge->getFinalImageFile(path, angle, false));
    Engine().duringCallback = nullptr;
    EXPECT_GT(whileWriting, 0);
    EXPECT_LT(whileWriting, 100);
}
