/*
 * Drives the arrange phase of a running application and checks that the model, the cards, the
 * menus and the scroll position agree after actions such as opening, rotating, clearing, zooming
 * and changing the direction. A typical test opens photos written to disk, calls the controller,
 * then reads the result back from the model and the view. Answers to alerts are queued before the
 * action that asks, and the alerts shown are logged, so tests clear the log between steps. The
 * fixture adds a timer that samples the progress dialog during loading, and helpers that turn card
 * positions into viewport coordinates.
 */
#include "ArrangeFixture.h"
#include "controls/CTabButton.h"
#include "controls/CToolBarTabViewCntr.h"

#include "controls/CToolBarButton.h"
#include "controls/CToolBarPopUpButton.h"
#include "common/CQLTProgressCtrl.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "phases/CImgScrollView.h"
#include "shell/CMainNib.h"
#include "shell/CMainWindow.h"
#include "shell/CMenuBarCntr.h"
#include "shell/CQLTAppDelegator.h"
#include "phases/CImgViewSelectPos.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLTSelectItemView.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <utility>

namespace notify = platform::notify;

namespace {

class ArrangePhaseTest : public ArrangeTest {
protected:
    // Files are numbered from 1, so photos(2, "more") writes more1.jpg and more2.jpg. A second
    // batch in one test needs its own stem, or its paths are those of the first.
    QStringList photos(int count, const QString& stem = "photo")
    {
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths << writePhoto(QString("%1%2.jpg").arg(stem).arg(i));
        return paths;
    }

    // What the progress dialog showed each time the loading ran its session.
    struct Sample {
        double value;
        bool buttonEnabled;
        QString text2;
    };
    std::vector<Sample> samples;
    // Samples the dialog every time the session handles its events; cancels at the given value.
    std::unique_ptr<QTimer> watchProgress(double cancelAt = -1)
    {
        // The caller has to keep the timer: sampling ends when it is destroyed, which is why the
        // tests hold it in a block around the loading.
        auto timer = std::make_unique<QTimer>();
        // An interval of 0 is due on each pass of the event loop; a longer one could miss a value
        // that is shown briefly.
        timer->setInterval(0);
        QObject::connect(timer.get(), &QTimer::timeout, [this, cancelAt] {
            CQLTProgressCtrl* progress = CQLTProgressCtrl::current();
            if (!progress)
                return;
            const Sample sample{progress->getValue(), progress->_button->isEnabled(), progress->_text2->text()};
            // Repeated ticks at one value leave one sample, so its button and text are those of
            // the first tick at that value.
            if (samples.empty() || samples.back().value != sample.value)
                samples.push_back(sample);
            // The comparison is exact, so cancelAt must be a value the dialog really takes, such
            // as 33; the default of -1 lies outside the 0 to 100 it runs through.
            if (sample.value == cancelAt)
                progress->_button->click();
        });
        timer->start();
        return timer;
    }

    std::vector<double> values() const
    {
        std::vector<double> seen;
        for (const Sample& sample : samples)
            seen.push_back(sample.value);
        return seen;
    }

    // Positions index the menu's actions directly: 1 to 4 stand for merge directions 0 to 3, so
    // position 3 is direction 2.
    QAction* directionItem(int position) const { return arrange()->mMenuImagePosition->actions()[position]; }
    // Where the photos' cards are in the scroll view's viewport.
    QRect photosInViewport() const
    {
        // The union starts from a null rectangle, which QRect leaves out, so the origin is not
        // drawn into the result.
        QRect photos;
        for (const CQLTSelectItemView* item : view()->items())
            photos |= item->geometry();
        CImgScrollView* scroll = arrange()->scrollView();
        // Card geometry is in the coordinates of the scrolled view: with the horizontal bar at 40,
        // a card at x 52 appears at 12 in the viewport.
        return photos.translated(-scroll->horizontalScrollBar()->value(), -scroll->verticalScrollBar()->value());
    }
    // Photos narrower but taller than the view: centred across, their first row whole at the top.
    void expectGridOnItsFirstRow() const
    {
        const QRect photos = photosInViewport();
        const QSize shown = arrange()->scrollView()->viewport()->size();
        // The expectations below hold for this shape alone, so a window or photo size that breaks
        // it stops the helper here.
        ASSERT_LT(photos.width(), shown.width());
        ASSERT_GT(photos.height(), shown.height());
        // Pixels run from 0 to width - 1: a viewport 800 wide has its middle at 399.5, while
        // QRect::center() is whole, hence the tolerance of 1.
        EXPECT_NEAR(photos.center().x(), (shown.width() - 1) / 2.0, 1);
        EXPECT_EQ(CImgViewSelectPos::kMargin, photos.top());
    }
};

}  // namespace

TEST_F(ArrangePhaseTest, LoadingPhotosShowsTheirProgressAndCancelKeepsWhatWasOpened)
{
    {
        const auto timer = watchProgress();
        openThroughPanel(photos(3));
    }
    // After the 0 at the start come the whole percents of three photos: 100 / 3 = 33, 200 / 3 =
    // 66, then 100.
    EXPECT_EQ(std::vector<double>({0, 33, 66, 100}), values());
    EXPECT_TRUE(samples.back().buttonEnabled);
    EXPECT_EQ("photo3.jpg", samples.back().text2);
    EXPECT_EQ(3, model()->getImgaeCount());
    EXPECT_EQ(3, int(view()->items().size()));
    EXPECT_FALSE(CQLTProgressCtrl::current());

    // One photo: nothing to cancel.
    samples.clear();
    {
        const auto timer = watchProgress();
        openThroughPanel({writePhoto("single.jpg")});
    }
    EXPECT_EQ(100, samples.back().value);
    EXPECT_FALSE(samples.back().buttonEnabled);

    // Cancel after the first of three: it stays, the others are not opened, the phase is told.
    samples.clear();
    NotificationLog log({notify::kUpdateImageList, notify::kShowGuidance});
    {
        // 33 is reached after the first of three, so the click on cancel falls between more1 and
        // more2.
        const auto timer = watchProgress(33);
        openThroughPanel(photos(3, "more"));
    }
    // Three from the first load, the single one and more1 make five.
    EXPECT_EQ(5, model()->getImgaeCount());
    EXPECT_EQ(5, int(view()->items().size()));
    EXPECT_TRUE(card("more1.jpg"));
    EXPECT_FALSE(card("more2.jpg"));
    EXPECT_GE(log.count(notify::kUpdateImageList), 1);
    EXPECT_EQ(1, log.count(notify::kShowGuidance));
}

// A refused photo does not end the batch: the photos after it open, and one alert after the
// batch names every refused photo with its reason; a single refusal keeps its own alert.
TEST_F(ArrangePhaseTest, EveryPhotoThatOpensIsOpenedAndOneAlertNamesEveryRefusedOne)
{
    openThroughPanel({writePhoto("good.jpg"), writePhoto("narrow.jpg", 2400, 200), writePhoto("after.jpg")});
    EXPECT_EQ(QStringList({"good.jpg", "after.jpg"}), namesInCellOrder());
    EXPECT_EQ(QStringList({platform::LocalizedString("#WarningMsg_20023")}), alerts.messages());

    alerts.shown.clear();
    QFile text(path("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some words, no picture");
    // Closing puts the buffered bytes on disk, where the loading reads them.
    text.close();
    QFile whole(writePhoto("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile tiny(path("tiny.jpg"));
    ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
    tiny.write(whole.read(40));  // the markers of the start, and no picture
    tiny.close();
    openThroughPanel({writePhoto("one.jpg"), path("notes.jpg"), writePhoto("two.jpg"), path("tiny.jpg"),
                      writePhoto("small.jpg", 150, 150), writePhoto("three.jpg")});
    EXPECT_EQ(QStringList({"good.jpg", "after.jpg", "one.jpg", "two.jpg", "three.jpg"}), namesInCellOrder());
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The three refused are notes, tiny and small; their lines follow the order of the paths,
    // whatever the reason.
    EXPECT_EQ(alerts.shown[0].message,
              platform::FormatString(platform::LocalizedString("#ErrorMsg_0PhotosNotOpened"), {3}));
    const QStringList lines = alerts.shown[0].informative.split('\n');
    ASSERT_EQ(lines.size(), 3) << alerts.shown[0].informative.toStdString();
    // The reader's reasons, each naming its file.
    for (const auto& [line, name] : {std::pair{lines[0], QString("notes.jpg")}, std::pair{lines[1], QString("tiny.jpg")}}) {
        EXPECT_TRUE(line.startsWith(name + " ") || line.startsWith(name + ": ")) << line.toStdString();
        // More than 8 characters beyond the name rule out a line that names the file but gives no
        // reason.
        EXPECT_GT(line.size(), name.size() + 8) << line.toStdString();
    }
    EXPECT_EQ(lines[2], "small.jpg: " + platform::LocalizedString("#WarningMsg_20022"));
}

TEST_F(ArrangePhaseTest, TheOpenPanelOffersOnlyPhotosNotOpenedYet)
{
    openThroughPanel(photos(1));
    EXPECT_FALSE(arrange()->panelShouldShowFilename(path("photo1.jpg")));
    // The extension counts in capitals too.
    EXPECT_TRUE(arrange()->panelShouldShowFilename(writePhoto("other.JPG")));
    EXPECT_FALSE(arrange()->panelShouldShowFilename(path("notes.txt")));
}

TEST_F(ArrangePhaseTest, TheResetGuardAsksBeforeAChangeThrowsTheStitchAway)
{
    struct Case {
        const char* what;
        int answer;
        int position;  // chosen in the merge-direction menu
        int direction;  // in force afterwards
    };
    // Even the direction in force asks first.
    for (const Case& c : {Case{"No", platform::kAlertOtherReturn, 1, 0}, Case{"Yes", platform::kAlertDefaultReturn, 2, 1}}) {
        SCOPED_TRACE(c.what);
        // After the No round the result is still there, so this clear can raise an alert too;
        // emptying the log afterwards leaves the question about the change as the one counted.
        arrange()->clearAllItems();
        alerts.shown.clear();
        openThroughPanel(photos(2, QString("guard%1_").arg(c.what)));
        makeStitchedWithEngine();

        alerts.answers = {c.answer};
        arrange()->changeImagePos(c.position);
        ASSERT_EQ(QStringList({platform::LocalizedString("#WarningMsg_20010")}), alerts.messages());
        EXPECT_EQ(platform::LocalizedString("#AlertOKButtons_Yes"), alerts.shown[0].defaultButton);
        EXPECT_EQ(platform::LocalizedString("#AlertCancelButtons_No"), alerts.shown[0].otherButton);
        const bool yes = c.answer == platform::kAlertDefaultReturn;
        EXPECT_EQ(yes, arrange()->getChangePosFlag());
        // Yes drops both halves of the stitch, the model's result and the engine's state; No keeps
        // both.
        EXPECT_EQ(!yes, model()->isStitched());
        EXPECT_EQ(!yes, CQLTStitch::GetCurrent()->isInitialized());
        EXPECT_EQ(c.direction, model()->getMergeDir());
    }

    // Declined, a direction, a rotation and a drop change nothing.
    arrange()->changeImagePos(1);
    openThroughPanel(photos(2, "declined"));
    alerts.shown.clear();
    makeStitchedWithEngine();
    const QStringList before = namesInCellOrder();
    // One refusal for each of the three attempts below: the direction, the rotation and the drop.
    alerts.answers = {platform::kAlertOtherReturn, platform::kAlertOtherReturn, platform::kAlertOtherReturn};
    arrange()->changeImagePos(2);
    arrange()->clickRotateImage(1);
    const auto data = fileDrag({writePhoto("dropped.jpg")});
    EXPECT_FALSE(dropAt(*data, QPoint(20, 20)));
    EXPECT_EQ(QStringList(3, platform::LocalizedString("#WarningMsg_20010")), alerts.messages());
    EXPECT_EQ(0, model()->getMergeDir());
    EXPECT_FALSE(directionItem(2)->isChecked());
    EXPECT_TRUE(directionItem(1)->isChecked());
    EXPECT_EQ(before, namesInCellOrder());
    for (const CQLTImage* image : model()->images())
        EXPECT_EQ(0, image->getRotateAngle());
    EXPECT_TRUE(model()->isStitched());
}

// The guard goes by what the user would lose: a result is asked about even when the engine no
// longer holds its state, and an engine state without a result (a merge stopped before its first
// join) ends without a question, so that no later Start resumes it over other photos.
TEST_F(ArrangePhaseTest, TheResetGuardAsksAboutAnyResultAndEndsAnEngineStateWithoutOne)
{
    openThroughPanel(photos(2, "stale"));
    makeStitched(2);  // a result whose engine state is gone
    ASSERT_FALSE(CQLTStitch::GetCurrent()->isInitialized());
    alerts.answers = {platform::kAlertDefaultReturn};
    arrange()->clearAllItems();
    EXPECT_EQ(QStringList({platform::LocalizedString("#WarningMsg_20010")}), alerts.messages());
    EXPECT_EQ(0, model()->getImgaeCount());
    EXPECT_FALSE(model()->isStitched());
    EXPECT_FALSE(nib()->tabs()->mBtnSave->isEnabled());

    alerts.shown.clear();
    openThroughPanel(photos(2, "stopped"));
    // The engine is initialized directly, without makeStitched(), so the model has no result to
    // lose.
    ASSERT_TRUE(CQLTStitch::GetCurrent()->stitchInitialize(0, 2, 1, model()->images(), 0, 35.0f, true, true, 100, 0,
                                                           arrange()->coefficient()));
    arrange()->changeImagePos(2);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(CQLTStitch::GetCurrent()->isInitialized());
    EXPECT_EQ(1, model()->getMergeDir());
}

TEST_F(ArrangePhaseTest, TheButtonsFollowThePhotosAndTheZoom)
{
    arrange()->controlPanelUpDate();
    EXPECT_TRUE(arrange()->mBtnOpen->isEnabled());
    for (QWidget* button : std::initializer_list<QWidget*>{arrange()->mBtnImagePosition, arrange()->mBtnTurnOver,
                                                           arrange()->mBtnClear, arrange()->mBtnRotate,
                                                           arrange()->mBtnBig, arrange()->mBtnSmall})
        EXPECT_FALSE(button->isEnabled());
    // Without photos the zoom does not move.
    arrange()->clickZoomUp();
    EXPECT_EQ(25, arrange()->getZoomRate());

    openThroughPanel(photos(1));
    EXPECT_TRUE(arrange()->mBtnRotate->isEnabled());
    EXPECT_FALSE(arrange()->mBtnTurnOver->isEnabled());

    struct Step {
        bool up;
        int rate;
        bool big, small;
    };
    // The rates are 10, 25, 50, 100 and 200. From 25 the steps climb to 200 and press once more,
    // then go down to 10 and press once more; each button is disabled at its own end of the range.
    const Step steps[] = {{true, 50, true, true},   {true, 100, true, true},  {true, 200, false, true},
                          {true, 200, false, true}, {false, 100, true, true}, {false, 50, true, true},
                          {false, 25, true, true},  {false, 10, true, false}, {false, 10, true, false}};
    for (const Step& step : steps) {
        step.up ? arrange()->clickZoomUp() : arrange()->clickZoomDown();
        EXPECT_EQ(step.rate, arrange()->getZoomRate());
        EXPECT_EQ(step.big, arrange()->mBtnBig->isEnabled()) << step.rate;
        EXPECT_EQ(step.small, arrange()->mBtnSmall->isEnabled()) << step.rate;
        // A card is a square of 400 at the zoom rate plus 16 on each side: 25 gives 100 + 32 =
        // 132, 200 gives 800 + 32 = 832.
        EXPECT_EQ(step.rate * 4 + 32, view()->items()[0]->width()) << step.rate;
    }
}

TEST_F(ArrangePhaseTest, RotatingTurnsAllOrTheSelectedPhotosByQuarterTurns)
{
    openThroughPanel(photos(2));
    // Only photo1 is selected after opening.
    arrange()->clickRotateImage(4);
    // Choice 4 turns the selected photo back a quarter, 0 - 90 = 270. Choice 1 below turns both
    // forward, so photo1 comes to 270 + 90 = 360, kept as 0.
    EXPECT_EQ(270, card("photo1.jpg")->getQLTImage()->getRotateAngle());
    EXPECT_EQ(0, card("photo2.jpg")->getQLTImage()->getRotateAngle());
    arrange()->clickRotateImage(1);
    EXPECT_EQ(0, card("photo1.jpg")->getQLTImage()->getRotateAngle());
    EXPECT_EQ(90, card("photo2.jpg")->getQLTImage()->getRotateAngle());

    // The menu items for the selected photos need a selection.
    QAction* selectedOnly = arrange()->mMenuClear->actions()[1];
    EXPECT_TRUE(arrange()->validateMenuItem(selectedOnly));
    view()->setSelectAll(false);
    EXPECT_FALSE(arrange()->validateMenuItem(selectedOnly));
}

TEST_F(ArrangePhaseTest, ClearingSetsTheDirectionBackToHorizontal)
{
    openThroughPanel(photos(3));
    arrange()->changeImagePos(2);
    ASSERT_EQ(1, model()->getMergeDir());

    // The first photo is selected: clearing it leaves a column of two.
    arrange()->clearSelectedItems();
    EXPECT_EQ(QStringList({"photo2.jpg", "photo3.jpg"}), namesInCellOrder());
    EXPECT_EQ(2, int(view()->items().size()));
    EXPECT_EQ(1, model()->getMergeDir());
    // The remaining photos close up: photo2 moves from row 1 to row 0.
    EXPECT_EQ(QPointF(0, 0), card("photo2.jpg")->getQLTImage()->getItemPos());

    // The log starts after the partial clear, so its counts belong to clearAllItems() alone.
    NotificationLog log({notify::kUpdateStitchList, notify::kSetSaveImage, notify::kShowGuidance});
    arrange()->clearAllItems();
    EXPECT_EQ(0, model()->getImgaeCount());
    EXPECT_TRUE(view()->items().isEmpty());
    EXPECT_EQ(0, model()->getMergeDir());
    EXPECT_TRUE(directionItem(1)->isChecked());
    EXPECT_EQ(1, log.count(notify::kUpdateStitchList));
    EXPECT_EQ(1, log.count(notify::kSetSaveImage));
    EXPECT_GE(log.count(notify::kShowGuidance), 1);
}

TEST_F(ArrangePhaseTest, ReversingTurnsTheOrderOfTheRowAround)
{
    openThroughPanel(photos(3));
    arrange()->clickReverseItem();
    EXPECT_EQ(QStringList({"photo3.jpg", "photo2.jpg", "photo1.jpg"}), namesInCellOrder());
    EXPECT_LT(card("photo3.jpg")->x(), card("photo1.jpg")->x());
}

TEST_F(ArrangePhaseTest, TenPhotosInTheCircleFormOneRowScrolledToItsStart)
{
    openThroughPanel(photos(10));
    arrange()->changeImagePos(4);
    EXPECT_EQ(3, model()->getMergeDir());
    EXPECT_EQ(10, view()->colsCount());
    EXPECT_EQ(1, view()->rowsCount());
    CImgScrollView* scroll = arrange()->scrollView();
    // The row must be wider than the view, or a scroll value of 0 would prove nothing.
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(0, scroll->horizontalScrollBar()->value());
    // The row is centred in the height the scroll view shows.
    const CQLTSelectItemView* first = card("photo1.jpg");
    EXPECT_NEAR((view()->height() - first->height()) / 2.0, first->y(), 1);
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(first->y(), card(QString("photo%1.jpg").arg(i))->y());

    // A column is centred across and starts at its top; the grid rests on its photos, here taller
    // than the view: centred across, its first row at the top.
    arrange()->changeImagePos(2);
    EXPECT_LE(scroll->verticalScrollBar()->value(), 1);
    arrange()->changeImagePos(3);
    expectGridOnItsFirstRow();
}

TEST_F(ArrangePhaseTest, ShowingOrHidingTheGuidanceKeepsTheColumnAndTheGridInTheirResting)
{
    openThroughPanel(photos(12));
    // The Guidance item acts on the main window while it is the key window.
    QApplication::setActiveWindow(nib()->mainWindow());
    CImgScrollView* scroll = arrange()->scrollView();
    CMenuBarCntr* menus = nib()->menuBar();

    // A column: centred across, at its far end.
    arrange()->changeImagePos(2);
    // Two turns show the guidance and hide it again, or the reverse, whichever state it starts in.
    for (int toggle = 0; toggle < 2; ++toggle) {
        // The bars go to the corner first, so that the position checked below comes from the
        // toggle and is not left over from before.
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(0);
        menus->perform(menus->mMenuGuidance);
        // With a maximum of 0 the top and the far end would be the same, and the next check would
        // pass without any scrolling.
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), scroll->verticalScrollBar()->value()) << toggle;
        EXPECT_NEAR(scroll->horizontalScrollBar()->maximum() / 2.0, scroll->horizontalScrollBar()->value(), 1) << toggle;
    }

    // The grid: on its photos, taller than the view, so centred across with its first row at the top.
    arrange()->changeImagePos(3);
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(0);
    menus->perform(menus->mMenuGuidance);
    expectGridOnItsFirstRow();
}

// The grid rests on its photos at every zoom: centred where they fit, and where they do not, with
// their first row and column whole in the view rather than the middle of the grid.
TEST_F(ArrangePhaseTest, AtEveryZoomTheGridRestsOnItsPhotosWithTheFirstRowShown)
{
    // The window's size decides at which zooms the photos fit, so it is fixed before they are
    // opened and the viewport is measured.
    nib()->mainWindow()->resize(1000, 700);
    openThroughPanel(photos(12));
    arrange()->changeImagePos(3);
    // Measured once: the checks count on the viewport keeping its size at every zoom.
    const QSize shown = arrange()->scrollView()->viewport()->size();
    // Each pass checks first and zooms afterwards, starting at 25, so the passes see 25, 10, 10,
    // 10, 10, 25, 50 and 100. The repeats at 10 show that a press at the end of the range leaves
    // the grid in its place.
    for (int step = 0; step < 8; ++step) {
        const QRect photos = photosInViewport();
        SCOPED_TRACE(testing::Message() << "zoom " << arrange()->getZoomRate() << ", photos " << photos.width() << "x"
                                        << photos.height() << " in " << shown.width() << "x" << shown.height());
        const int margin = CImgViewSelectPos::kMargin;
        // Height and width are judged apart, as the photos may fit one way and not the other.
        // Fitting includes a margin on both sides.
        if (photos.height() + 2 * margin <= shown.height())
            EXPECT_NEAR(photos.center().y(), (shown.height() - 1) / 2.0, 1);
        else
            EXPECT_EQ(margin, photos.top());
        if (photos.width() + 2 * margin <= shown.width())
            EXPECT_NEAR(photos.center().x(), (shown.width() - 1) / 2.0, 1);
        else
            EXPECT_EQ(margin, photos.left());
        step < 4 ? arrange()->clickZoomDown() : arrange()->clickZoomUp();
    }
}

TEST_F(ArrangePhaseTest, AStitchAssistRelocationSitsTheRecordedGridInTheMiddle)
{
    openThroughPanel(photos(4));
    arrange()->changeImagePos(3);
    const QPointF recorded[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        card(QString("photo%1.jpg").arg(i + 1))->getQLTImage()->setItemPos(recorded[i]);

    // Only the user info the model sends after a relocation lays the cards out again.
    platform::NotificationCenter::defaultCenter().postNotificationName(notify::kUpdateImageList, model(),
                                                                       {{notify::kRelocate, "other"}});
    EXPECT_EQ(QPointF(0, 0), card("photo1.jpg")->getQLTImage()->getItemPos());
    platform::NotificationCenter::defaultCenter().postNotificationName(notify::kUpdateImageList, model(),
                                                                       {{notify::kRelocate, QString(notify::kRelocate)}});
    // The 2 by 2 block goes to the middle of the grid: with 8 columns the shift is (8 - 2) / 2 =
    // 3, so a photo recorded in column 1 ends in column 4.
    const QPointF shift((view()->colsCount() - 2) / 2, (view()->rowsCount() - 2) / 2);
    // With a shift of 0, cards that never moved would pass.
    ASSERT_GT(shift.x(), 0);
    for (int i = 0; i < 4; ++i) {
        const CQLTSelectItemView* item = card(QString("photo%1.jpg").arg(i + 1));
        EXPECT_EQ(recorded[i] + shift, item->getQLTImage()->getItemPos()) << i;
        // Cells start 12 pixels in from the corner: in column 4, a card 132 wide stands at 12 + 4
        // * 132 = 540.
        EXPECT_EQ(QPoint(int(12 + (recorded[i] + shift).x() * item->width()),
                         int(12 + (recorded[i] + shift).y() * item->height())),
                  item->pos())
            << i;
    }
}

TEST_F(ArrangePhaseTest, EveryArrangementChosenFromTheToolbarOrTheMenuIsAppliedAndTickedInBoth)
{
    openThroughPanel(photos(4, "arrange"));
    arrange()->controlPanelUpDate();
    ASSERT_TRUE(arrange()->mBtnImagePosition->isEnabled());
    CMenuBarCntr* menus = nib()->menuBar();
    QAction* menuItems[] = {menus->mMenuHorizontal, menus->mMenuVertical, menus->mMenuMatrix, menus->mMenu360d};
    // The toolkit ticks a checkable item before the choice arrives, as a click in the menu does.
    int toolbarChoice = 0;
    // Stands in for the user's pick in the popup menu. It captures toolbarChoice by reference, so
    // it reads the value set just before the click.
    CToolBarPopUpButton::setMenuPresenter([&](QMenu* menu, const QPoint&) { menu->actions()[toolbarChoice]->trigger(); });
    struct Choice {
        bool fromToolbar;
        int position;  // 1 to 4
    };
    // The choices reach each arrangement by both routes. Position 3 from the menu right after 3
    // from the toolbar picks what is already in force: a checkable action can lose its tick when
    // triggered again, yet it must end ticked.
    const Choice choices[] = {{true, 2}, {true, 3}, {true, 4}, {true, 1}, {false, 2}, {false, 3},
                              {false, 4}, {false, 1}, {true, 3}, {false, 3}, {true, 1}};
    for (const Choice& choice : choices) {
        SCOPED_TRACE(std::string(choice.fromToolbar ? "toolbar " : "menu ") + std::to_string(choice.position));
        if (choice.fromToolbar) {
            toolbarChoice = choice.position;
            arrange()->mBtnImagePosition->mouseDown(QPoint(5, 5));
        } else {
            menus->validateAllItems();
            // This array starts with the first arrangement, so position 1 is index 0, unlike the
            // toolbar's menu, which is indexed by the position itself.
            menuItems[choice.position - 1]->trigger();
        }
        EXPECT_EQ(model()->getMergeDir(), choice.position - 1);
        menus->validateAllItems();
        for (int position = 1; position <= 4; ++position) {
            EXPECT_EQ(directionItem(position)->isChecked(), position == choice.position) << position;
            EXPECT_EQ(menuItems[position - 1]->isChecked(), position == choice.position) << position;
        }
    }
    // The presenter is static and would outlive the locals it captured, so it is removed before
    // the test returns.
    CToolBarPopUpButton::setMenuPresenter({});
}

TEST_F(ArrangePhaseTest, APhotoThatDoesNotOpenIsNamedWithTheReadersReason)
{
    const QString text = path("notes.jpg"), cut = path("cut.jpg"), other = path("notes.txt");
    for (const auto& [file, bytes] : {std::pair{text, QByteArray("just some words, no picture")},
                                      std::pair{other, QByteArray("words")}}) {
        // The file goes out of scope at the end of each turn, which closes it and puts its bytes
        // on disk before it is opened below.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile whole(writePhoto("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(whole.read(40));  // the markers of the start, and no picture
    // Without the close the 40 bytes could still sit in the buffer, and the application would find
    // an empty file.
    cutFile.close();

    struct Case {
        QString file, name;
    } cases[] = {{text, "notes.jpg"}, {cut, "cut.jpg"}, {other, "notes.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each case starts with an empty log, so shown[0] is the alert for its own file.
        alerts.shown.clear();
        EXPECT_FALSE(nib()->delegate()->application_openFile(c.file));
        ASSERT_EQ(alerts.messages(), QStringList({platform::LocalizedString("#ErrorMsg_30001")}));
        const QString detail = alerts.shown[0].informative;
        EXPECT_TRUE(detail.startsWith(c.name + " ") || detail.startsWith(c.name + ": ")) << detail.toStdString();
        EXPECT_GT(detail.size(), c.name.size() + 8) << detail.toStdString();
    }
    // The log still holds the alert of the last case, so notes.txt has to stay last in the list.
    EXPECT_EQ(alerts.shown[0].informative,
              platform::FormatString(platform::LocalizedString("#ErrorDetail_NotAPhotoType"), {"notes.txt"}));
}
