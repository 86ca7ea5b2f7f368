// The stitch phase over the real engine: the checks before a start, a merge of generated
// photographs from the arrange phase to the preview and the full-size BMP, cancel and resume.
#include "controls/CToolBarButton.h"
#include "common/CQLTProgressCtrl.h"
#include "dialogs/StitichSettingDialog/CStitchSettingDialogWinCntr.h"
#include "image/ImageFile.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "phases/CQLStitchCntr.h"
#include "prefs/CPreferences.h"
#include "qlproc.h"
#include "shell/CMainNib.h"
#include "controls/CToolBarTabViewCntr.h"
#include "controls/CTabButton.h"
#include "shell/CPanoquiltCntr.h"
#include "shell/CQLGuidanceCntr.h"
#include "common/CQLTGuidanceScrollView.h"
#include "shell/CQLTAppDelegator.h"
#include "SyntheticScene.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include "JointDialogRecorder.h"
#include "ShellFixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <tuple>

namespace {

constexpr double kFocal35mm = 35.0;
constexpr double kDegree = M_PI / 180.0;

QString Text(const char* key)
{
    return platform::LocalizedString(key);
}

class StitchPhaseTest : public ShellTest {
protected:
    // Photographs of the sample scene, numbered left to right: the azimuth grows to the right,
    // and the scene renderer's pan turns the camera the other way.
    void openPanRow(int count, double stepDegrees, int width = 640, int height = 480, bool reversed = false)
    {
        std::vector<double> azimuths;
        for (int n = 0; n < count; ++n) {
            const int i = reversed ? count - 1 - n : n;
            azimuths.push_back((i - (count - 1) / 2.0) * stepDegrees);
        }
        openPans(azimuths, width, height);
    }
    // One photograph per azimuth (degrees, growing to the right), named pan-1.jpg ... in order.
    void openPans(const std::vector<double>& azimuths, int width = 640, int height = 480)
    {
        for (size_t i = 0; i < azimuths.size(); ++i) {
            const double azimuth = azimuths[i];
            samples::CameraPose pose{0, -azimuth * kDegree, 0};
            samples::RgbImage photo = samples::RenderPanPhoto(width, height, kFocal35mm / 43.26, pose);
            const std::string file = path(QString("pan-%1.jpg").arg(i + 1)).toStdString();
            platform::WriteOptions options;
            options.jpegQuality = 92;
            ASSERT_TRUE(platform::WriteImageFile(file, platform::ImageFormat::Jpeg, photo, options).ok());
            ASSERT_TRUE(nib()->delegate()->application_openFile(QString::fromStdString(file)));
        }
    }

    void chooseLens(int focalLength)
    {
        model()->setFocalLengthData(QVariantMap{{prefkeys::kFocalLength, focalLength},
                                                {prefkeys::kLensName, QString()},
                                                {prefkeys::kIsUserEdit, false}});
    }

    // Start, with the user pressing the progress dialog's Cancel once the first join is in.
    void startCancellingAfterTheFirstJoin()
    {
        int updates = 0;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, platform::notify::kUpdateStitchList, [&](const platform::Notification&) {
                if (++updates == 1 && CQLTProgressCtrl::current())
                    CQLTProgressCtrl::current()->_button->click();
            });
        stitch()->clickStart();
        platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    }

    CQLTImageModel* model() const { return CQLTImageModel::GetCurrent(); }
    CQLTStitch* bridge() const { return CQLTStitch::GetCurrent(); }
    CQLStitchCntr* stitch() const { return nib()->mainController()->mQLStitchCntr; }
};

}  // namespace

TEST(StitchLayout, PhotographsPerRowAndRowsFollowTheMergeDirection)
{
    struct Row {
        int mergeDir, count;
        QPointF tiles;
        int perRow, rows;
    };
    const Row rows[] = {
        {0, 4, {}, 4, 1}, {3, 12, {}, 12, 1}, {1, 3, {}, 1, 3}, {2, 6, {3, 2}, 3, 2}, {7, 3, {}, 0, 0},
    };
    for (const Row& row : rows) {
        const CQLStitchCntr::StitchLayout layout = CQLStitchCntr::stitchLayout(row.mergeDir, row.count, row.tiles);
        EXPECT_EQ(layout.perRow, row.perRow) << row.mergeDir;
        EXPECT_EQ(layout.rows, row.rows) << row.mergeDir;
    }
}

TEST_F(StitchPhaseTest, ARowOfPhotographsMergesToAPreviewAndAFullSizeBMP)
{
    startApplication();
    openPanRow(4, 25);
    chooseLens(35);
    clickTab(1);
    stitch()->clickStart();
    EXPECT_TRUE(alerts.shown.empty()) << alerts.messages().join('\n').toStdString();
    ASSERT_TRUE(model()->isStitched());
    const qlt_SMergedImg merged = bridge()->getMergeImage();
    EXPECT_EQ(merged.mergeCntNow, 3);
    EXPECT_EQ(merged.mapping, QLDEF_MAP_VCYLINDER);
    EXPECT_EQ(CQLTProgressCtrl::current(), nullptr);

    // Placed left to right and level: the horizon, midway down every quad's left side on the
    // cylinder, has no step from one photograph to the next.
    ASSERT_NE(merged.secImgPlacePtPP, nullptr);
    for (int i = 1; i < 4; ++i) {
        const tagPOINT* before = merged.secImgPlacePtPP[i - 1];
        const tagPOINT* quad = merged.secImgPlacePtPP[i];
        ASSERT_NE(quad, nullptr);
        EXPECT_GT(quad[QLDEF_LEFTTOP].x, before[QLDEF_LEFTTOP].x) << i;
        EXPECT_LT(quad[QLDEF_LEFTTOP].x, before[QLDEF_RIGHTTOP].x) << i;  // they overlap
        const double horizon = (quad[QLDEF_LEFTTOP].y + quad[QLDEF_LEFTBOTTOM].y) / 2.0;
        const double horizonBefore = (before[QLDEF_LEFTTOP].y + before[QLDEF_LEFTBOTTOM].y) / 2.0;
        EXPECT_NEAR(horizon, horizonBefore, 2) << i;
    }

    QString file;
    float angle = 0;
    ASSERT_TRUE(bridge()->getFinalImageFile(file, angle, false));
    const QImage panorama = CQLTStitch::createNSImageFromBMPFile(file);
    ASSERT_FALSE(panorama.isNull());
    EXPECT_EQ(QSizeF(panorama.size()), bridge()->get_save_image_org_size());
    EXPECT_GT(panorama.width(), 2 * panorama.height());
    EXPECT_GT(angle, 60.0f);
    EXPECT_LT(angle, 160.0f);
}

// Photographs given in reverse order do not join: the merge names the pair and says that the two
// overlap the other way round; correcting the joint by hand is no help there, and is not offered.
TEST_F(StitchPhaseTest, PhotosInReverseOrderAreNamedAsSuch)
{
    startApplication();
    openPanRow(3, 25, 640, 480, true);
    chooseLens(35);
    clickTab(1);
    stitch()->clickStart();
    ASSERT_EQ(alerts.shown.size(), 1u) << alerts.messages().join('\n').toStdString();
    EXPECT_EQ(alerts.shown[0].message, Text("#ErrorMsg_30006"));
    EXPECT_EQ(alerts.shown[0].informative.toStdString(),
              "Photos 1 and 2 overlap the other way round: are the photos in reverse order?");
    EXPECT_TRUE(alerts.shown[0].alternateButton.isEmpty());
    EXPECT_FALSE(bridge()->isInitialized());

    // Reversed in the arrange phase, they join.
    alerts.shown.clear();
    clickTab(0);
    model()->reverseItem();
    clickTab(1);
    stitch()->clickStart();
    EXPECT_TRUE(alerts.shown.empty()) << alerts.messages().join('\n').toStdString();
    EXPECT_EQ(bridge()->getMergeImage().mergeCntNow, 2);
}

// A ring with a photo left out cannot close: the merge stops with the stitch-error alert naming
// the two photos beside the gap, as for any refused pair, and offers to correct the joint.
TEST_F(StitchPhaseTest, ARingThatCannotCloseShowsTheStitchErrorNamingItsPhotos)
{
    startApplication();
    std::vector<double> azimuths;
    for (int i = 0; i < 12; ++i)
        if (i != 7)
            azimuths.push_back(30.0 * i);
    openPans(azimuths, 480, 360);
    chooseLens(35);
    model()->setMergeDir(3);
    clickTab(1);
    JointDialogRecorder dialogs;
    bool placedWhileOpen = false;
    int mergedWhileOpen = 0;
    QString titleWhileOpen;
    bool saveWhileOpen = true;
    dialogs.whileOpen = [&] {
        placedWhileOpen = model()->isStitched() && bridge()->isInitialized();
        mergedWhileOpen = bridge()->getMergeImage().mergeCntNow;
        titleWhileOpen = nib()->guidance()->_guidanceScrollView->titleField()->text();
        saveWhileOpen = nib()->tabs()->mBtnSave->isEnabled();
    };
    alerts.answers = {platform::kAlertAlternateReturn};
    stitch()->clickStart();
    ASSERT_EQ(alerts.shown.size(), 1u) << alerts.messages().join('\n').toStdString();
    EXPECT_EQ(alerts.shown[0].message, Text("#ErrorMsg_30006"));
    EXPECT_EQ(alerts.shown[0].informative, "Photos 7 and 8 do not overlap.");
    EXPECT_EQ(alerts.shown[0].alternateButton, Text("#StitchCorrectJointButton"));

    // Chosen, the correction gets the ring placed by the arrangement and the joint dialog of the pair.
    EXPECT_TRUE(placedWhileOpen);
    EXPECT_EQ(mergedWhileOpen, 11);
    // Not even behind the dialog is the ring offered as finished.
    EXPECT_EQ(titleWhileOpen, Text("#Guidance_Page06Title"));
    EXPECT_FALSE(saveWhileOpen);
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(dialogs.seen[0].firstIndex, 7);
    EXPECT_EQ(dialogs.seen[0].secondIndex, 8);

    // Cancelled, the joint stays where the arrangement put it: that ring is no finished
    // panorama. It is not kept, not offered to the Save tab, and the pane asks for a new Start.
    EXPECT_FALSE(model()->isStitched());
    EXPECT_FALSE(bridge()->isInitialized());
    EXPECT_FALSE(nib()->tabs()->mBtnSave->isEnabled());
    nib()->guidance()->updateGuidance();
    EXPECT_NE(nib()->guidance()->_guidanceScrollView->titleField()->text(), Text("#Guidance_Page05Title"));
    EXPECT_TRUE(stitch()->mBtnStart->isEnabled());

    // Declined, the stitch ends with the same alert and no dialog; Start again says it again.
    dialogs.whileOpen = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        alerts.shown.clear();
        dialogs.seen.clear();
        stitch()->clickStart();
        EXPECT_EQ(alerts.messages(), QStringList{Text("#ErrorMsg_30006")});
        EXPECT_TRUE(dialogs.seen.empty());
        EXPECT_FALSE(bridge()->isInitialized());
        EXPECT_FALSE(model()->isStitched());
    }
}

TEST_F(StitchPhaseTest, AStartCancelledMidwayResumesWithoutANewStart)
{
    startApplication();
    openPanRow(3, 30, 480, 360);
    chooseLens(35);
    clickTab(1);
    startCancellingAfterTheFirstJoin();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(bridge()->isInitialized());
    EXPECT_EQ(bridge()->getMergeImage().mergeCntNow, 1);
    // The photos left over were stopped by the user, not refused by the merge.
    EXPECT_TRUE(bridge()->mergeWasCancelled());
    nib()->guidance()->updateGuidance();
    EXPECT_EQ(nib()->guidance()->textId(), 57);
    EXPECT_EQ(nib()->guidance()->_guidanceScrollView->titleField()->text(),
              platform::LocalizedString("#Guidance_MergeStoppedTitle"));

    // The checks would refuse photographs of different sizes now: a resume skips them.
    model()->setShootingMode(1);
    model()->setMergeDir(3);
    stitch()->clickStart();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(bridge()->getMergeImage().mergeCntNow, 2);
    EXPECT_FALSE(bridge()->mergeWasCancelled());
}

// The pane tells of photos that could not be joined only once a merge has ended with them: not
// while the merge is still joining them, and not after the user's Cancel.
TEST_F(StitchPhaseTest, TheGuidanceSpeaksOfUnjoinedPhotosOnlyWhenTheMergeFailed)
{
    startApplication();
    openPanRow(4, 25, 480, 360);
    chooseLens(35);
    clickTab(1);
    auto title = [this] { return nib()->guidance()->_guidanceScrollView->titleField()->text(); };
    QStringList during;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, platform::notify::kUpdateStitchList, [&](const platform::Notification&) { during << title(); });
    stitch()->clickStart();
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    ASSERT_GE(during.size(), 3);
    EXPECT_FALSE(during.contains(Text("#Guidance_Page06Title"))) << during.join(" | ").toStdString();
    EXPECT_EQ(title(), Text("#Guidance_Page05Title"));

    // Cancelled after the first join: the pane says the merge was stopped, with no refresh asked.
    model()->clearStitchData();
    bridge()->terminate();
    startCancellingAfterTheFirstJoin();
    ASSERT_TRUE(bridge()->mergeWasCancelled());
    EXPECT_EQ(title(), Text("#Guidance_MergeStoppedTitle"));
}

TEST_F(StitchPhaseTest, TheChecksRefuseAStartWithTheirAlerts)
{
    startApplication();
    openPanRow(3, 30, 320, 240);
    clickTab(1);

    model()->setShootingMode(1);
    model()->setMergeDir(3);
    stitch()->clickStart();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, Text("#WarningMsg_20018"));
    EXPECT_EQ(alerts.shown[0].informative, Text("#WarningMsg_20019"));
    EXPECT_FALSE(bridge()->isInitialized());

    // No focal length known: the merge settings open, and closing them without a lens ends
    // the start.
    alerts.shown.clear();
    model()->setShootingMode(0);
    model()->setMergeDir(0);
    CStitchSettingDialogWinCntr* settings = CStitchSettingDialogWinCntr::sharedStitchSettingDialogWinCntr();
    bool opened = false;
    QTimer::singleShot(0, settings, [&] {
        opened = settings->isVisible();
        settings->mBtnCancel->click();
    });
    stitch()->clickStart();
    EXPECT_TRUE(opened);
    EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_20021")});
    EXPECT_FALSE(bridge()->isInitialized());
    EXPECT_FALSE(model()->isStitched());

    // A scan needs no focal length.
    alerts.shown.clear();
    model()->setShootingMode(2);
    ASSERT_TRUE(bridge()->stitchInitialize(0, 3, 1, model()->getStitchImageList(), 2, 0, true, true, 100, 0,
                                           {400, 320}));
    bridge()->terminate();
    EXPECT_TRUE(stitch()->check_images());
    EXPECT_TRUE(alerts.shown.empty());
}

// The photo of another size is named with both sizes, so that the user knows which to take out.
TEST_F(StitchPhaseTest, TheSizeCheckNamesThePhotoOfAnotherSize)
{
    startApplication();
    for (const auto& [name, width, height] : {std::tuple{"a.jpg", 320, 240}, std::tuple{"odd.jpg", 400, 300},
                                              std::tuple{"b.jpg", 320, 240}, std::tuple{"c.jpg", 320, 240}})
        ASSERT_TRUE(nib()->delegate()->application_openFile(writePhoto(name, width, height)));
    chooseLens(35);
    clickTab(1);
    stitch()->clickStart();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, Text("#WarningMsg_20016"));
    EXPECT_EQ(alerts.shown[0].informative,
              platform::FormatString(Text("#WarningMsg_OtherSize0Is1By2Others3By4"), {"odd.jpg", 400, 300, 320, 240}) +
                  " " + Text("#WarningMsg_20017"));
    EXPECT_TRUE(alerts.shown[0].informative.contains("odd.jpg is 400 × 300 pixels"));
    EXPECT_FALSE(bridge()->isInitialized());
}

TEST_F(StitchPhaseTest, ZoomStopsAtItsEndsAndTheJointsToggleFlipsItsTitle)
{
    startApplication();
    openPanRow(2, 30, 320, 240);
    clickTab(1);
    CQLStitchCntr* phase = stitch();
    EXPECT_EQ(phase->getZoomRate(), 25);
    for (int i = 0; i < 5; ++i)
        phase->clickZoomUp();
    EXPECT_EQ(phase->getZoomRate(), 200);
    EXPECT_FALSE(phase->mBtnBig->isEnabled());
    EXPECT_TRUE(phase->mBtnSmall->isEnabled());
    for (int i = 0; i < 6; ++i)
        phase->clickZoomDown();
    EXPECT_EQ(phase->getZoomRate(), 10);
    EXPECT_FALSE(phase->mBtnSmall->isEnabled());

    // The joint button says what a click will do: show the seams, then hide them.
    const QString showing = phase->mBtnConnectDisp->toolTip();
    phase->clickDisplayStitchView();
    EXPECT_TRUE(model()->isDisplayStitch());
    EXPECT_NE(phase->mBtnConnectDisp->toolTip(), showing);
    phase->clickDisplayStitchView();
    EXPECT_FALSE(model()->isDisplayStitch());
    EXPECT_EQ(phase->mBtnConnectDisp->toolTip(), showing);
}

TEST_F(StitchPhaseTest, AGridStitchesInTheRectangleThePhotographsFill)
{
    startApplication();
    openPanRow(6, 20, 240, 200);
    model()->setMergeDir(2);
    model()->ArrangeImage();
    EXPECT_EQ(CQLStitchCntr::gridOfArrangement(*model()), QPointF(2, 3));
    // Dragged into three columns of two rows.
    const QList<CQLTImage*> photos = model()->getModifyImageList();
    for (int i = 0; i < 6; ++i)
        photos[i]->setItemPos(QPointF(1 + i % 3, 2 + i / 3));
    EXPECT_EQ(CQLStitchCntr::gridOfArrangement(*model()), QPointF(3, 2));
}
