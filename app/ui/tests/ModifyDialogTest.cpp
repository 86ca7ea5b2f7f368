// The joint modification dialog: its overlap test, its modes and what it restores, zoom, Cancel
// and the guidance area with its animation.
#include "dialogs/Help/HelpWindowCntr.h"
#include "common/CQLTGuidanceScrollView.h"
#include "dialogs/ModifyDialog/CQLTAnimationView.h"
#include "dialogs/ModifyDialog/CQLTGuidanceView.h"
#include "dialogs/ModifyDialog/CQLTModifyDialogCtrl.h"
#include "dialogs/ModifyDialog/CQLTModifyItemView.h"
#include "dialogs/ModifyDialog/CQLTModifyView.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "ui/StringsTable.h"

#include "JointTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <utility>

namespace {

using Ctrl = CQLTModifyDialogCtrl;

// Runs each geometry through checkOverlap as two kinds of placement and as point pairs, so
// equivalent input must get the same verdict. Both limits belong to the passing range: cases sit
// exactly on 10 % and 80 % and about one percent beyond.
TEST(OverlapTest, PassesFromTenToEightyPercentAlongTheJointAndTenAcross)
{
    // The widths differ so that the table shows which one the limits are taken from: at offset 370
    // the shared strip is 400 - 370 = 30 pixels, 10 % of 300 but only 7.5 % of 400.
    const QSizeF wide(400, 300), narrow(300, 300);
    struct Case {
        QSizeF size1, size2;
        bool vertical;
        QPointF offset;  // where photograph 2's corner lies in photograph 1, y downward
        bool passes;
    };
    const Case cases[] = {
        // Between columns: the smaller width is 300, so 30 to 240 pixels of overlap.
        {wide, narrow, false, {370, 0}, true},    // exactly 10 %
        {wide, narrow, false, {160, 0}, true},    // exactly 80 %
        {wide, narrow, false, {373, 0}, false},   // 9 %
        {wide, narrow, false, {157, 0}, false},   // 81 %
        {wide, narrow, false, {200, 270}, true},  // exactly 10 % across
        {wide, narrow, false, {200, 273}, false},
        {wide, narrow, false, {200, -270}, true},  // above is fine across a column joint
        {wide, wide, false, {-100, 0}, false},     // photograph 2 left of photograph 1
        {wide, wide, false, {500, 0}, false},      // apart
        // Between rows: the smaller height is 300.
        {wide, wide, true, {0, 270}, true},
        {wide, wide, true, {0, 60}, true},
        {wide, wide, true, {0, 273}, false},
        {wide, wide, true, {0, 57}, false},
        {wide, wide, true, {360, 100}, true},  // 10 % of the width across
        {wide, wide, true, {364, 100}, false},
        {wide, wide, true, {0, -100}, false},  // photograph 2 above photograph 1
    };
    for (const Case& c : cases) {
        const float dx = float(c.offset.x()), dy = float(c.offset.y());
        // The placement record is (dx, dy, 0, 0); a pair of points (x1, y1, x2, y2) places
        // photograph 2 at p1 - p2.
        const QList<qlt_STwoPoints> placement{{dx, dy, 0, 0}};
        // Both pairs have the same difference (dx, dy) at different spots, so the verdict may
        // depend on the difference alone. Offset (370, 0) gives (470, 50) against (100, 50) and
        // (490, 200) against (120, 200).
        const QList<qlt_STwoPoints> pairs{{100 + dx, 50 + dy, 100, 50}, {120 + dx, 200 + dy, 120, 200}};
        for (const int kind : {Ctrl::kPlacementAdjusted, Ctrl::kPlacementAsMade})
            EXPECT_EQ(Ctrl::checkOverlap(c.size1, c.size2, c.vertical, kind, placement), c.passes)
                << "kind " << kind << " offset " << dx << "," << dy << (c.vertical ? " rows" : " columns");
        EXPECT_EQ(Ctrl::checkOverlap(c.size1, c.size2, c.vertical, Ctrl::kCorrespondingPoints, pairs), c.passes)
            << "points, offset " << dx << "," << dy << (c.vertical ? " rows" : " columns");
    }
}

TEST(OverlapTest, EveryPairMustPassAndNothingOrNonsenseNeverDoes)
{
    const QSizeF size(400, 300);
    // Shifts photograph 2 by 300 - 60 = 240 pixels, so 400 - 240 = 160 are shared, 40 % of the
    // width and well inside the limits.
    const qlt_STwoPoints good{300, 100, 60, 100};  // 60 % overlap
    // Shifts by 390 - 20 = 370 pixels and leaves 30 of 400, below the 10 % limit.
    const qlt_STwoPoints thin{390, 100, 20, 100};  // 7.5 %
    EXPECT_TRUE(Ctrl::checkOverlap(size, size, false, Ctrl::kCorrespondingPoints, {good, good}));
    // One pair outside the limits fails the whole set, even next to a good one.
    EXPECT_FALSE(Ctrl::checkOverlap(size, size, false, Ctrl::kCorrespondingPoints, {good, thin}));
    // With no entries a loop over the list finds nothing to object to, so an empty list needs its
    // own refusal, for pairs and for placements alike.
    EXPECT_FALSE(Ctrl::checkOverlap(size, size, false, Ctrl::kCorrespondingPoints, {}));
    EXPECT_FALSE(Ctrl::checkOverlap(size, size, false, Ctrl::kPlacementAdjusted, {}));
    // The record would pass as a pair of points, so the refusal can only come from the kind.
    EXPECT_FALSE(Ctrl::checkOverlap(size, size, false, 4, {good}));
    // Comparisons with NaN are false, so a check that only rejects values found outside the limits
    // would let NaN through. It is tried both as an offset and as a photograph's width.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Ctrl::checkOverlap(size, size, false, Ctrl::kPlacementAsMade, {{nan, 0, 0, 0}}));
    EXPECT_FALSE(Ctrl::checkOverlap(QSizeF(nan, 300), size, false, Ctrl::kPlacementAsMade, {{200, 0, 0, 0}}));
}

// Two 400 x 300 photographs of noise, the dialog open on their joint.
class ModifyDialogTest : public JointFixture {
protected:
    // The dialog is left closed here, so that a test can first turn the photographs or store a
    // correction in the model and then call openDialog.
    void SetUp() override
    {
        JointFixture::SetUp();
        openPhotos({jointtest::NoisePicture(400, 300, 1), jointtest::NoisePicture(400, 300, 2)});
    }

    // The frame is in the view's coordinates, with y upward, and at the current zoom: at 200 % a
    // 400 x 300 photograph has a frame of 800 x 600.
    QRectF frame(int photo) const { return dialog->modifyView()->item(photo)->frame(); }

    // Photograph 2 placed dx pixels right of photograph 1 and dy below.
    void place(float dx, float dy)
    {
        dialog->modifyView()->adjustViewPosition({dx, dy, 0, 0});
        // Brings OK up to date after the move. The tests need this because click() on a disabled
        // button does nothing, and no alert could then appear.
        dialog->check_can_modify({});
    }

    // QDialog's own result code, which stays 0 while no button has ended the dialog. The cast
    // holds only as long as window() is a QDialog.
    int result() const { return static_cast<QDialog*>(dialog->window())->result(); }
};

TEST_F(ModifyDialogTest, APlacementJustOutsideTheLimitsGivesTheOverlapAlertInImageMode)
{
    openDialog();
    EXPECT_EQ(dialog->mode(), 0);
    EXPECT_TRUE(dialog->_button_Mode_Image->isChecked());
    EXPECT_TRUE(dialog->_button_AdjustImage->isChecked());
    EXPECT_FALSE(dialog->_button_OK->isEnabled());  // the photographs do not overlap yet
    const QString overlapAlert = platform::LocalizedString("#ErrorMsg_10014");
    struct Case {
        float dx;
        bool passes;
    };
    // With 400 pixel wide photographs the limits are 40 and 320 shared pixels: 360 leaves 40, 80
    // leaves 320, 364 leaves 36 (9 %) and 76 leaves 324 (81 %).
    const Case cases[] = {{360, true}, {80, true}, {364, false}, {76, false}};
    // The check box chooses between the two kinds of placement, and the limits must hold for both.
    for (const bool adjust : {true, false}) {
        dialog->_button_AdjustImage->setChecked(adjust);
        for (const Case& c : cases) {
            // Alerts pile up in the list, so one left from the case before would count for this
            // one.
            alerts.shown.clear();
            place(c.dx, 0);
            // OK is on even for the offsets that fail: the limits are applied at the click, not
            // when the button is enabled.
            EXPECT_TRUE(dialog->_button_OK->isEnabled());
            dialog->_button_OK->click();
            EXPECT_EQ(alerts.messages().contains(overlapAlert), !c.passes) << c.dx << (adjust ? " adjusted" : "");
            // Nothing was merged again (no stitch runs here), so the dialog stays open either way.
            EXPECT_EQ(result(), 0);
        }
    }
    ASSERT_FALSE(alerts.shown.empty());
    // Repeats one failing placement by itself, so that the alert can be checked in full: exactly
    // one, critical, with a single button and no further text.
    alerts.shown.clear();
    place(76, 0);
    dialog->_button_OK->click();
    // ASSERT rather than EXPECT, because the lines below index the first alert.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].style, platform::AlertStyle::Critical);
    EXPECT_EQ(alerts.shown[0].defaultButton, platform::LocalizedString("#AlertOKButtons_OK"));
    EXPECT_TRUE(alerts.shown[0].alternateButton.isEmpty());
    EXPECT_TRUE(alerts.shown[0].informative.isEmpty());
}

// A check that used the unturned width of 400 would find 400 - 273 = 127 shared pixels and accept
// both offsets. Only the shown width of 300 makes the second one fail, with 27 pixels.
TEST_F(ModifyDialogTest, TurnedPhotographsAreMeasuredAsTheyAreShown)
{
    for (CQLTImage* photo : model->getModifyImageList())
        photo->setRotateAngle(90);
    openDialog();
    EXPECT_EQ(frame(1).size(), QSizeF(300, 400));
    const QString overlapAlert = platform::LocalizedString("#ErrorMsg_10014");
    // 10 % of the turned width of 300 passes, 9 % does not.
    for (const auto& [dx, passes] : {std::pair{270.0f, true}, std::pair{273.0f, false}}) {
        alerts.shown.clear();
        place(dx, 0);
        dialog->_button_OK->click();
        EXPECT_EQ(alerts.messages().contains(overlapAlert), !passes) << dx;
    }
}

TEST_F(ModifyDialogTest, PairsJustOutsideTheLimitsGiveThePointAlertInPointMode)
{
    openDialog();
    dialog->_button_Mode_Point->click();
    EXPECT_EQ(dialog->mode(), 1);
    // The mode is kept in the dialog and in the model, and the two must change together.
    EXPECT_EQ(model->modifyMode(), 1);
    EXPECT_FALSE(dialog->_button_AdjustImage->isEnabled());
    // Captured by reference in pairsAt and set anew in the loop below, since each openDialog is
    // followed by a fresh look-up of the view. It must not be used before that.
    CQLTModifyView* view = nullptr;
    // Stored pairs in the view's own form: lower-left corners, y upward; both at one offset.
    auto pairsAt = [&](float dx) {
        // Only the difference dx + 20 - 20 = dx matters. The heights are equal, so the same y in
        // both photographs means no shift across the joint, whichever way y is counted.
        view->setupPointsView({{dx + 20, 100, 20, 100}});
        EXPECT_FALSE(dialog->_button_OK->isEnabled());  // one pair is not enough
        // A second call adds to the pairs already there, which is how the count reaches the two
        // that OK needs.
        view->setupPointsView({{dx + 60, 200, 60, 200}});
        EXPECT_TRUE(dialog->_button_OK->isEnabled());
    };
    const QString pointAlert = platform::LocalizedString("#ErrorMsg_10015");
    const struct {
        float dx;
        bool passes;
    } cases[] = {{360, true}, {80, true}, {364, false}, {76, false}};
    for (const auto& c : cases) {
        // Opening again for each case starts without the pairs of the case before. Nothing was
        // stored, so the dialog comes up in image mode and must be switched again.
        openDialog();
        dialog->_button_Mode_Point->click();
        view = dialog->modifyView();
        pairsAt(c.dx);
        alerts.shown.clear();
        dialog->_button_OK->click();
        EXPECT_EQ(alerts.messages().contains(pointAlert), !c.passes) << c.dx;
    }
}

TEST_F(ModifyDialogTest, AStoredCorrectionBringsBackItsModeCheckBoxAndInput)
{
    model->registPoint(1, 2, 1, 1, {250, 8, 0, 0});
    openDialog();
    EXPECT_EQ(dialog->mode(), 0);
    EXPECT_FALSE(dialog->_button_AdjustImage->isChecked());
    // The record counts y downward and the frames count it upward, so 8 below becomes -8.
    EXPECT_EQ(frame(2).topLeft() - frame(1).topLeft(), QPointF(250, -8));
    // A restored placement leaves OK off until the user acts.
    EXPECT_FALSE(dialog->_button_OK->isEnabled());

    // Stored for the same joint as the placement above, the pairs take its place: the next opening
    // comes up in point mode.
    model->registPointArray(1, 2, 0, 0, {{300, 100, 40, 100}, {340, 30, 80, 30}});
    openDialog();
    EXPECT_EQ(dialog->mode(), 1);
    EXPECT_EQ(model->modifyMode(), 1);
    EXPECT_TRUE(dialog->_button_Mode_Point->isChecked());
    EXPECT_FALSE(dialog->_button_Mode_Image->isChecked());
    EXPECT_TRUE(dialog->_button_AdjustImage->isChecked());
    EXPECT_FALSE(dialog->_button_AdjustImage->isEnabled());
    ASSERT_EQ(dialog->modifyView()->pointArray().size(), 2);
    // Looks at the second pair, so that a lost or swapped entry would show.
    EXPECT_EQ(dialog->modifyView()->pointArray()[1].x2, 80);
    EXPECT_FALSE(dialog->_button_OK->isEnabled());  // restored input, too, waits for the user

    // Another joint has nothing stored.
    joint.secondIndex = 1;
    openDialog();
    // The opening before this one left point mode on, so 0 here shows that the mode is set afresh
    // for the joint.
    EXPECT_EQ(dialog->mode(), 0);
    EXPECT_TRUE(dialog->modifyView()->pointArray().isEmpty());
}

TEST_F(ModifyDialogTest, CancelRestoresTheModeItOpenedWithAndStoresNothing)
{
    openDialog();
    dialog->_button_Mode_Point->click();
    // Two pairs are enough to enable OK, so Cancel has complete input to throw away.
    dialog->modifyView()->setupPointsView({{300, 100, 40, 100}, {340, 30, 80, 30}});
    dialog->_button_CANCEL->click();
    EXPECT_EQ(result(), Ctrl::kResultCancel);
    EXPECT_EQ(model->modifyMode(), 0);
    qlt_PointInfo info;
    // pointInfo returning false means that the model holds no correction for this joint.
    EXPECT_FALSE(model->pointInfo(1, 2, info));
}

TEST_F(ModifyDialogTest, ThePhotographsStayCentredInTheShownPartAsTheWindowChangesSize)
{
    // The middle of the scrolling area's viewport, in the view's y-up coordinates.
    auto shownCentre = [&] {
        const QWidget* viewport = dialog->modifyView()->parentWidget();
        // A scrolled widget lies at a negative position in its viewport, so the negated position
        // is the scroll offset.
        const QPoint offset = -dialog->modifyView()->pos();
        // Turns the middle from y downward to y upward. In a view 600 high, scrolled by 100 under
        // a viewport 400 high, it is 600 - (100 + 200) = 300.
        return QPointF(offset.x() + viewport->width() / 2.0,
                       dialog->modifyView()->height() - (offset.y() + viewport->height() / 2.0));
    };
    // The test screen is 800 x 600: the two photographs side by side are wider than the window
    // can be, and the view scrolls across them.
    openDialog();
    EXPECT_GT(dialog->modifyView()->width(), dialog->modifyView()->parentWidget()->width());
    // Only the height is compared here, as the width does not fit and the horizontal middle
    // depends on scrolling.
    EXPECT_NEAR(frame(1).center().y(), shownCentre().y(), 1);
    auto expectCentred = [&] {
        const QRectF both = frame(1).united(frame(2));
        EXPECT_NEAR(both.center().x(), shownCentre().x(), 1);
        EXPECT_NEAR(both.center().y(), shownCentre().y(), 1);
    };
    // resize() is held to the maximum size, so the limit has to go up first.
    dialog->window()->setMaximumSize(2000, 2000);
    dialog->window()->resize(1300, 900);
    // The resize reaches the layout and the views through events, which must be handled before
    // anything is measured.
    QApplication::processEvents();
    printf("win %d %d view %d %d vis %f %f\n", dialog->window()->width(), dialog->window()->height(), dialog->modifyView()->width(), dialog->modifyView()->height(), dialog->modifyView()->visibleRect().width(), dialog->modifyView()->visibleRect().height());
    expectCentred();
}

TEST_F(ModifyDialogTest, ZoomStopsAtTheEndsOfItsTable)
{
    openDialog();
    EXPECT_EQ(dialog->zoomRate(), 100);
    dialog->_button_ZOOM->click();
    EXPECT_EQ(dialog->zoomRate(), 200);
    EXPECT_EQ(frame(1).size(), QSizeF(800, 600));
    EXPECT_FALSE(dialog->_button_ZOOM->isEnabled());
    // Four clicks in all lead from 200 down to 10. Clicks on a disabled button are ignored, so the
    // test would also pass if the table had fewer steps.
    dialog->_button_REDUCE->click();
    for (int i = 0; i < 3; ++i)
        dialog->_button_REDUCE->click();
    EXPECT_EQ(dialog->zoomRate(), 10);
    EXPECT_EQ(frame(1).size(), QSizeF(40, 30));
    EXPECT_FALSE(dialog->_button_REDUCE->isEnabled());
    EXPECT_TRUE(dialog->_button_ZOOM->isEnabled());
}

TEST_F(ModifyDialogTest, TheGuidanceAreaExplainsTheModeAndGivesItsRoomToThePhotographsWhenHidden)
{
    openDialog();
    EXPECT_EQ(dialog->guidanceScrollView()->titleField()->text(), platform::LocalizedString("#Guidance_Page08Title"));
    EXPECT_EQ(dialog->guidanceScrollView()->descriptionField()->text(),
              platform::LocalizedString("#Guidance_Page08Contents"));
    dialog->_button_Mode_Point->click();
    EXPECT_EQ(dialog->guidanceScrollView()->titleField()->text(), platform::LocalizedString("#Guidance_Page09Title"));
    // Taken while the guidance is shown, as the base for the comparisons below: its 100 pixels
    // must move to the photographs and back.
    const int photosShown = dialog->resizeView()->height();
    EXPECT_EQ(dialog->guidanceView()->height(), 100);
    dialog->subGuidanceVisible(false);
    EXPECT_EQ(dialog->resizeView()->height(), photosShown + 100);
    EXPECT_TRUE(dialog->guidanceView()->isHidden());
    dialog->guidanceVisible(false);  // twice alike takes no more
    EXPECT_EQ(dialog->resizeView()->height(), photosShown + 100);
    dialog->guidanceVisible(true);
    EXPECT_EQ(dialog->resizeView()->height(), photosShown);
    EXPECT_EQ(dialog->guidanceView()->height(), 100);
}

TEST_F(ModifyDialogTest, TheAnimationRunsItsFramesInALoopAlsoWhileTheDialogRunsModally)
{
    CQLTAnimationView animation;
    animation.setup(0);
    ASSERT_EQ(animation.count(), 17);
    EXPECT_EQ(animation.currentIndex(), 2);  // the second frame shows at once
    // The index counts from 1 and setup already shows frame 2. No events are processed in this
    // part, so a timer cannot add steps between the calls.
    for (int expected = 3; expected <= 17; ++expected) {
        animation.nextImage();
        EXPECT_EQ(animation.currentIndex(), expected);
    }
    animation.nextImage();
    EXPECT_EQ(animation.currentIndex(), 1);
    // Index 1 is images()[0]. The pixmap may hold another pixel format, and QImage's comparison
    // fails on differing formats, so the source is converted first.
    EXPECT_EQ(animation.imageView()->pixmap().toImage(), animation.images()[0].convertToFormat(
                                                              animation.imageView()->pixmap().toImage().format()));
    animation.stopAnimation();
    animation.setup(1);
    EXPECT_EQ(animation.count(), 27);
    animation.stopAnimation();

    // In the modal run the timer advances the frames; the mode switch restarts with the second
    // set.
    openDialog();
    int seenImageMode = 0, seenPointMode = 0;
    // Scheduled before doDialog, which does not return until the dialog ends. The inner timer
    // leaves the second set time to start and then clicks Cancel, without which the test would
    // hang.
    QTimer::singleShot(700, dialog->window(), [&] {
        seenImageMode = dialog->animationView()->currentIndex();
        dialog->_button_Mode_Point->click();
        QTimer::singleShot(400, dialog->window(), [&] {
            seenPointMode = dialog->animationView()->count();
            dialog->_button_CANCEL->click();
        });
    });
    EXPECT_EQ(dialog->doDialog(), Ctrl::kResultCancel);
    // How many frames pass in 700 ms depends on the machine, so the test asks only for one step
    // beyond frame 2.
    EXPECT_GE(seenImageMode, 3);
    EXPECT_EQ(seenPointMode, 27);
    EXPECT_FALSE(dialog->animationView()->isAnimating());
}

}  // namespace

TEST_F(ModifyDialogTest, EscapeOnItsHelpReturnsToTheDialogWhichStillEndsByItsButtons)
{
    openDialog();
    HelpWindowCntr* help = HelpWindowCntr::sharedHelpWindowCntr();
    bool helpWasModal = false, helpLeftRunning = false, helpEnded = false;
    // Fires once doDialog runs its event loop, so the help is opened from within the modal dialog.
    QTimer::singleShot(0, dialog->window(), [&] {
        // Queued before the click on Help, because that click returns only when the help's own
        // modal run is over. The timer fires inside that run.
        QTimer::singleShot(0, help, [&] {
            helpWasModal = help->isRunningModal();
            QTest::keyClick(help, Qt::Key_Escape);
            // A way out if Escape does not end the help: it is closed here and the flag makes the
            // test fail instead of hanging.
            QTimer::singleShot(500, help, [&] {
                if (help->isRunningModal()) {
                    helpLeftRunning = true;
                    help->show(), help->close();
                }
            });
        });
        dialog->_button_Help->click();
        // Reached after the help's modal run, with the dialog still running, so Cancel below is
        // what ends it.
        helpEnded = !help->isRunningModal() && !help->isVisible();
        dialog->_button_CANCEL->click();
    });
    EXPECT_EQ(dialog->doDialog(), Ctrl::kResultCancel);
    EXPECT_TRUE(helpWasModal);
    EXPECT_TRUE(helpEnded);
    EXPECT_FALSE(helpLeftRunning);
    HelpWindowCntr::releaseShared();
}
