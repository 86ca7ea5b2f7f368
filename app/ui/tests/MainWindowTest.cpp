/*
 * Runs the started application through its nib and checks what a user would see: the window's
 * frame, the default button, the status bar's texts, the programs launched and the alerts shown.
 * The tests act through the tabs, the main controller, the image model and posted notifications,
 * and then read the controls back. Preferences, the model and the button controller are shared by
 * the whole process, so a stored frame has to be written before the start that reads it. Changes
 * made straight in the model are usually followed by controlPanelUpDate or updateStatusBar before
 * the controls are read. The last test needs no application and checks the arithmetic of the first
 * frame by itself.
 */
#include "controls/CTabButton.h"
#include "dialogs/ModifyDialog/CQLTModifyDialogCtrl.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarPopUpButton.h"
#include "model/CIHLApi.h"
#include "model/CQLTImageModel.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLStitchCntr.h"
#include "prefs/CPreferences.h"
#include "controls/CButtonController.h"
#include "shell/CMainNib.h"
#include "shell/CMainWindow.h"
#include "shell/CPanoquiltCntr.h"
#include "shell/CQLTAppDelegator.h"
#include "controls/CToolBarTabViewCntr.h"
#include "shell/FirstStartFrame.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"
#include "ui/Workspace.h"

#include "JointDialogRecorder.h"
#include "ShellFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// The helpers look their object up at each call and keep no pointer, so they stay right in tests
// that stop the application and start it again.
class MainWindowTest : public ShellTest {
protected:
    CPanoquiltCntr* main() { return nib()->mainController(); }
    QRect visible() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    int defaultTag()
    {
        // Having no default button gives 0, so a test comparing tags fails with a readable value
        // instead of going through a null pointer.
        CTaggedView* button = CButtonController::sharedButtonController()->getDefaultButton();
        return button ? button->tag() : 0;
    }
};

}  // namespace

TEST_F(MainWindowTest, AFirstStartOpensTheDefaultFrameCentredOnTheScreen)
{
    startApplication();
    const QRect frame = nib()->mainWindow()->geometry();
    EXPECT_EQ(frame.size(), QSize(640, 400));
    // One pixel is allowed for rounding. On a screen 1365 wide the centre is 682, while a window
    // of 640 placed at 362 has its centre at 681.
    EXPECT_LE(std::abs(frame.center().x() - visible().center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - visible().center().y()), 1);
    EXPECT_FALSE(nib()->mainWindow()->isMaximized());
    EXPECT_EQ(nib()->mainWindow()->windowTitle(), platform::LocalizedString("#MainWindow_Panoquilt"));
    EXPECT_EQ(CIHLApi::startCount(), 1);
}

TEST_F(MainWindowTest, AStoredFrameIsRestoredAndKeptOnTheScreen)
{
    // The cases are built from the real screen's rectangle, so they mean the same at whatever
    // resolution the tests run.
    const QRect screen = visible();
    struct Case {
        const char* name;
        QRect stored;
        QRect expected;  // empty: centred at the stored size clipped to the screen
    };
    // The last case starts 100 above the screen's bottom row, so 101 of its 380 rows would show
    // and 279 would hang below. An empty expected rectangle stands for the cases where only size
    // and containment can be foretold.
    const Case cases[] = {
        {"inside", QRect(screen.x() + 20, screen.y() + 30, 600, 380), QRect(screen.x() + 20, screen.y() + 30, 600, 380)},
        {"larger than the screen", QRect(screen.topLeft(), screen.size() + QSize(500, 400)), screen},
        {"wider than the screen, off its left edge", QRect(screen.x() - 5, screen.y() + 5, screen.width() + 100, 300), QRect()},
        {"on a screen that went away", QRect(screen.right() + 2000, screen.y() + 10, 600, 380), QRect()},
        {"hanging below the screen", QRect(screen.x() + 10, screen.bottom() - 100, 600, 380), QRect()},
    };
    for (const Case& c : cases) {
        // The frame has to be in the preferences before the start, because the window takes its
        // geometry from there while it opens.
        CPreferences::sharedPreferences()->setMainWindow(c.stored, false);
        startApplication();
        const QRect frame = nib()->mainWindow()->geometry();
        if (!c.expected.isEmpty()) {
            // The window system may nudge the window by its frame's margins, never more.
            EXPECT_EQ(frame.size(), c.expected.size()) << c.name;
            EXPECT_LE((frame.topLeft() - c.expected.topLeft()).manhattanLength(), 8) << c.name;
        } else {
            // boundedTo limits width and height separately: the frame 100 wider than the screen
            // comes back at the screen's width but keeps its height of 300.
            EXPECT_EQ(frame.size(), c.stored.size().boundedTo(screen.size())) << c.name;
            EXPECT_TRUE(screen.adjusted(-8, -8, 8, 8).contains(frame)) << c.name;
        }
        // The framework prepares the fixture once per test, so each case renews it by hand to get
        // a start of its own. Ending on SetUp leaves a prepared fixture for the framework's own
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(MainWindowTest, AZoomedWindowStoresItsOwnFrameAndOpensZoomedAgain)
{
    const QRect own(visible().x() + 40, visible().y() + 40, 600, 380);
    CPreferences::sharedPreferences()->setMainWindow(own, false);
    startApplication();
    nib()->mainWindow()->showMaximized();
    // The change of window state is delivered through events, so they are run before the state is
    // asked for.
    QGuiApplication::processEvents();
    ASSERT_TRUE(nib()->mainWindow()->isMaximized());
    stopApplication();
    EXPECT_EQ(CIHLApi::startCount(), 0);
    // The preference already held this frame, so the check catches a stop that writes the
    // maximized geometry over it.
    EXPECT_EQ(CPreferences::sharedPreferences()->getMainWindow(), QRectF(own));
    EXPECT_TRUE(CPreferences::sharedPreferences()->isStdBounds());

    startApplication();
    EXPECT_TRUE(nib()->mainWindow()->windowState() & Qt::WindowMaximized);
    // The zoomed window still has to know the frame it returns to, or the next stop would have
    // nothing but the screen's size to store.
    EXPECT_EQ(main()->userBounds(), QRectF(own));
}

TEST_F(MainWindowTest, TheDefaultButtonFollowsThePhaseAndTheStateOfThePhotos)
{
    startApplication();
    CToolBarTabViewCntr* tabs = nib()->tabs();
    EXPECT_EQ(defaultTag(), 1001);
    openPhotos(1);
    EXPECT_EQ(defaultTag(), 1001);
    openPhotos(1);
    EXPECT_EQ(defaultTag(), 1002);
    main()->changeImagePos(2);  // the user chose another direction
    // With two photographs and a chosen direction the default leaves the phase's own buttons for
    // the tab that leads on. Tag 1 belongs to tabButton(1), and state 2 is the face a default
    // button wears.
    EXPECT_EQ(defaultTag(), 1);
    EXPECT_EQ(tabs->tabButton(1)->getButtonState(), 2);

    main()->changeImagePos(1);
    clickTab(1);
    EXPECT_EQ(defaultTag(), 2001);
    // State 1 is the disabled face: nothing is stitched yet, so the third tab cannot be entered.
    EXPECT_EQ(tabs->tabButton(2)->getButtonState(), 1);
    EXPECT_EQ(nib()->stitch()->mBtnStart->cell()->getButtonState(), 2);

    clickTab(0);
    openPhotos(1);  // three photos: one merge step leaves a photo to merge
    clickTab(1);
    // Three photographs need two merge steps. After the first the default stays on 2001, and only
    // the second moves it to the next tab, tag 2.
    makeStitched(1);
    main()->controlPanelUpDate();
    EXPECT_EQ(defaultTag(), 2001);
    makeStitched(1);
    main()->controlPanelUpDate();
    EXPECT_EQ(defaultTag(), 2);
    EXPECT_EQ(tabs->tabButton(2)->getButtonState(), 2);
    EXPECT_EQ(nib()->stitch()->mBtnStart->cell()->getButtonState(), 1);  // Start is done: disabled

    clickTab(2);
    EXPECT_EQ(defaultTag(), 3001);
    // Once its phase is entered the tab gives the default up to 3001 and goes back to the plain
    // face, state 0.
    EXPECT_EQ(tabs->tabButton(2)->getButtonState(), 0);
}

TEST_F(MainWindowTest, TheDefaultButtonGivesUpItsHoverFaceWhileAnotherButtonIsHovered)
{
    startApplication();
    openPhotos(2);
    CQLSelectPositionCntr* arrange = nib()->arrange();
    CToolBarButtonCell* open = arrange->mBtnOpen->cell();
    CToolBarPopUpButtonCell* position = arrange->mBtnImagePosition->cell();
    ASSERT_EQ(defaultTag(), 1002);
    EXPECT_EQ(position->getButtonState(), 2);

    QPoint pointer(-1000, -1000);
    // The lambda holds pointer by reference, so each assignment below moves the simulated mouse.
    // The position is set before the enter or exit is sent, so that both tell the same story.
    CButtonController::setPointerSource([&] { return pointer; });
    pointer = arrange->mBtnOpen->mapToGlobal(QPoint(5, 5));
    arrange->mBtnOpen->mouseEntered();
    EXPECT_EQ(open->getButtonState(), 2);
    // A default button wears the hover face, so it drops to 0 here to keep a single button
    // highlighted, and takes the face back when the pointer leaves.
    EXPECT_EQ(position->getButtonState(), 0);

    pointer = QPoint(-1000, -1000);
    arrange->mBtnOpen->mouseExited();
    EXPECT_EQ(open->getButtonState(), 0);
    EXPECT_EQ(position->getButtonState(), 2);

    // The default hovered itself is the one hovered face: nothing changes.
    pointer = arrange->mBtnImagePosition->mapToGlobal(QPoint(5, 5));
    arrange->mBtnImagePosition->mouseEntered();
    EXPECT_EQ(position->getButtonState(), 2);
    EXPECT_EQ(open->getButtonState(), 0);
}

TEST_F(MainWindowTest, TheStatusBarTellsThePhotosTheShootingModeAndTheSizes)
{
    startApplication();
    openPhotos(2);
    EXPECT_EQ(main()->mTxtPaperCount_State->text(), platform::FormatString(platform::LocalizedString("#NoOfImages0"), {2}));
    EXPECT_EQ(main()->mTxtHowTakeAPicture_State->text(), "");
    // The first photo is selected once opened: its size goes with the colour.
    EXPECT_EQ(main()->mTxtFocalLength_State->text(),
              platform::FormatString(platform::LocalizedString("#0X12"), {320, 240, platform::LocalizedString("#TrueColor")}));
    clickTab(1);
    EXPECT_EQ(main()->mTxtHowTakeAPicture_State->text(), platform::LocalizedString("#PanningSceneryEtc"));
    // No lens is chosen yet: no focal length of 0 mm is claimed.
    EXPECT_EQ(main()->mTxtFocalLength_State->text(), "");
    CQLTImageModel::GetCurrent()->setFocalLengthData(QVariantMap{{"FocalLength", 28}});
    // The 28 mm stay in the model while mode 2 hides them; going back to mode 0 shows them again
    // without setting them anew.
    CQLTImageModel::GetCurrent()->setShootingMode(2);
    main()->updateStatusBar();
    EXPECT_EQ(main()->mTxtHowTakeAPicture_State->text(), platform::LocalizedString("#ImagesScannedInSections"));
    EXPECT_EQ(main()->mTxtFocalLength_State->text(), "");
    CQLTImageModel::GetCurrent()->setShootingMode(0);
    main()->updateStatusBar();
    EXPECT_TRUE(main()->mTxtFocalLength_State->text().contains("28"));
    makeStitched(1);
    clickTab(2);
    // The fractions are cut, not rounded: 1234.7 is shown as 1234. No updateStatusBar follows, so
    // the change of size has to reach the text by itself.
    CQLTImageModel::GetCurrent()->setSaveImageSize(QSizeF(1234.7, 456.2));
    EXPECT_EQ(main()->mTxtPaperCount_State->text(), "");
    EXPECT_EQ(main()->mTxtFocalLength_State->text(),
              platform::FormatString(platform::LocalizedString("#ImageSize0X1"), {1234, 456}));
}

TEST_F(MainWindowTest, SavedFilesGoToTheirProgramsAndAFailedHandOffIsReported)
{
    startApplication();
    const QString still = writePhoto("pano.jpg");
    auto post = [](const char* name, const QStringList& files) {
        platform::NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
                                                                           {{platform::notify::kFileNames, files}});
    };
    // The second file was never written. It is passed over without an alert, and the existing one
    // is still launched.
    post(platform::notify::kOpenDocuments, {still, path("gone.jpg")});
    post(platform::notify::kOpenDocumentQTVR, {still});
    post(platform::notify::kOpenDocumentQTVR, {});
    post(platform::notify::kOpenDocumentsIB, {still});  // no image browser is configured
    // The two launches come from the first two posts; the empty list and the post for the image
    // browser add none.
    EXPECT_EQ(launches, QStringList({"xdg-open " + still, "xdg-open " + still}));
    EXPECT_TRUE(alerts.shown.empty());

    // A launcher that answers false plays a program that could not be started. Only the first post
    // below reaches it, hence a single alert.
    platform::Workspace::setLauncher([](const QString&, const QStringList&) { return false; });
    post(platform::notify::kOpenDocuments, {still});
    post(platform::notify::kOpenDocumentsIB, {still});
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, platform::LocalizedString("#ErrorMsg_10012"));
}

TEST_F(MainWindowTest, AJointRecordIsTakenAtItsOwnSizeWhateverDataCame)
{
    startApplication();
    // The recorder has to be in place before the first post; seen refers to its own list, which
    // grows by one record per notification.
    JointDialogRecorder recorder;
    const std::vector<qlt_SJointInfo>& seen = recorder.seen;
    qlt_SJointInfo joint;
    joint.firstIndex = 1;
    joint.secondIndex = 2;
    joint.stitchCount = 7;
    joint.frame = {10, 20, 30, 40};
    QByteArray whole(reinterpret_cast<const char*>(&joint), sizeof joint);
    // The data comes at its exact size, 100 bytes too long, cut after 8 bytes, and empty.
    const QByteArray cases[] = {whole, whole + QByteArray(100, 'x'), whole.left(8), QByteArray()};
    for (const QByteArray& data : cases)
        platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kShowModifyDialog, nullptr,
                                                                           {{platform::notify::kStitchInfo, data}});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].stitchCount, 7);
    EXPECT_EQ(seen[0].frame.right, 40);
    EXPECT_EQ(seen[1].stitchCount, 7);
    EXPECT_EQ(seen[2].secondIndex, 2);
    // Eight bytes carry the two indexes and nothing more, so the fields after them have to read as
    // zero and not as leftovers of the record before.
    EXPECT_EQ(seen[2].stitchCount, 0);
    EXPECT_EQ(seen[3].firstIndex, 0);
    EXPECT_EQ(main()->isModifyDialog(), nullptr);
}

TEST(FirstStartFrame, TheDesignedFrameWhereItFitsEnlargedOnALargerScreenNeverMoreThanTheScreen)
{
    // The smaller of the two enlargements wins, and one below 1 leaves the design as it is. For
    // 1920 by 1050, two thirds are 1280 by 700, which allow factors of 2 and 1.75; 1.75 gives 1120
    // by 700.
    struct Case {
        QRect available;
        QSize expected;
    } cases[] = {
        {QRect(0, 0, 800, 800), QSize(640, 400)},     // two thirds of the width are less than designed
        {QRect(0, 0, 1600, 1000), QSize(1066, 666)},  // two thirds each way, in the design's proportions
        {QRect(0, 0, 1920, 1050), QSize(1120, 700)},  // the height sets the enlargement
        {QRect(0, 0, 600, 380), QSize(600, 380)},     // the design does not fit: the screen's size
        {QRect(), QSize(640, 400)},                   // no screen known
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstStartFrameSize(QSize(640, 400), c.available), c.expected) << c.available.width();
}
