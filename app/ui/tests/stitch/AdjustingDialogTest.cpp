// The crop and adjust dialog: the saved size that follows from the ratio, the refusals on Close,
// the ratio field's formatter, the display-format group, Reset, the unapplied-format question and
// where the window goes beside the main window.
#include "StitchTestSupport.h"

#include "dialogs/AdjustingDialog/CAdjustingDialogCntr.h"
#include "dialogs/AdjustingDialog/CAdjustingDialogModel.h"
#include "dialogs/AdjustingDialog/CAdjustingDialogWinCntr.h"
#include "dialogs/AdjustingDialog/InputReduceRatioFormatter.h"
#include "ui/StringsTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs a stitch of three fake photos up to its preview, so that the image model has a crop to
// scale when the dialog opens. The engine's sizes are set before the bridge is used, and the
// shared dialog controller is fetched last.
class AdjustingDialogTest : public StitchTest {
protected:
    void SetUp() override
    {
        StitchTest::SetUp();
        // A crop of 3000 x 1000 full-size pixels, middle and full size alike.
        Engine().fullWidth = 4000;
        Engine().fullHeight = 1500;
        Engine().crop = tagRECT{0, 0, 3000, 1000};
        FakeSource photos(3);
        ASSERT_TRUE(bridge->stitchInitialize(0, 3, 1, photos, 0, 35.0f, true, true, 100, 0, qlt_SFraction{400, 400}));
        bridge->mergePreview();
        cntr = CAdjustingDialogCntr::sharedAdjustingDialogCntr();
        window = cntr->myWinCntr;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the dialog goes before the stitch objects it was
        // opened on.
        CAdjustingDialogCntr::releaseShared();
        StitchTest::TearDown();
    }
    // The dialog up as showDialog leaves it, but not modal, so that the test can act in it.
    void open()
    {
        // The order matters: the model is set up and the window laid out first, then the ratio is
        // written into its field, and only then are the size texts and button states derived from
        // them.
        cntr->setup_mymodel();
        window->settingWindow(nullptr, nullptr);
        window->show();
        window->mReductionRatioTextField->setText(QString::number(cntr->reductionRate()));
        window->update_size_txt();
        window->update_reset_button();
        window->update_apply_button();
        window->update_matrix_button();
    }
    void typeRatio(const QString& text)
    {
        // QLineEdit::setText accepts text that a validator would refuse and does not emit
        // textEdited, so any ratio can be set here and the change handler is called by hand.
        window->mReductionRatioTextField->setText(text);
        window->controlTextDidChange();
    }

    // Both pointers lead to the shared dialog and dangle once TearDown has released it.
    CAdjustingDialogCntr* cntr = nullptr;
    CAdjustingDialogWinCntr* window = nullptr;
};

}  // namespace

// Both sides are scaled by the typed percentage: 50 makes 3000 x 1000 into 1500 x 500. At 4 the
// width of 120 would do, but the height of 40 is under the minimum of 100, so one short side is
// enough for a refusal. An empty field counts as 0, and -5 is reported as out of range although
// its sizes are below the minimum too, so the range message takes precedence.
TEST_F(AdjustingDialogTest, TheRatioGivesTheSavedSizeAndCloseRefusesWhatCannotBeSaved)
{
    ASSERT_EQ(model->saveImageSizeOrg(), QSizeF(3000, 1000));
    const QString tooSmall =
        platform::LocalizedString("#WarningMsg_20012").replace("%d", "100");
    const QString outOfRange = platform::LocalizedString("#WarningMsg_20011");
    struct Case {
        QString typed;
        const char* width;
        const char* height;
        QString refusal;  // empty: Close lets the dialog go
    } cases[] = {
        {"50", "1500", "500", {}},
        {"100", "3000", "1000", {}},
        {"4", "120", "40", tooSmall},
        {"3", "90", "30", tooSmall},
        {"101", "3030", "1010", outOfRange},
        {"", "0", "0", outOfRange},
        {"-5", "-150", "-50", outOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Opened anew for each case, because a Close that passes hides the window and a refused
        // one is hidden by hand at the end.
        open();
        alerts.shown.clear();
        typeRatio(c.typed);
        EXPECT_EQ(window->mWidthTextField->text(), c.width);
        EXPECT_EQ(window->mHeightTextField->text(), c.height);
        window->clickClose();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(alerts.shown.empty());
            EXPECT_FALSE(window->isVisible());
        } else {
            ASSERT_EQ(alerts.messages(), QStringList{c.refusal});
            EXPECT_TRUE(window->isVisible());
            window->hide();
        }
    }
    // Typed key by key, a scale of 1000 stands in the field and is refused on Close with the
    // same message as 0, not cut back to 100 without a word.
    for (const char* typed : {"1000", "0"}) {
        SCOPED_TRACE(typed);
        open();
        alerts.shown.clear();
        window->mReductionRatioTextField->clear();
        // Unlike setText, key clicks pass through the field's input check one character at a time.
        QTest::keyClicks(window->mReductionRatioTextField, typed);
        EXPECT_EQ(window->mReductionRatioTextField->text(), typed);
        window->clickClose();
        EXPECT_EQ(alerts.messages(), QStringList{outOfRange});
        EXPECT_TRUE(window->isVisible());
        window->hide();
    }
    // The ratio and the size reach the image model when a passing Close ends the dialog.
    EXPECT_EQ(model->reductionRate(), 100);
    // showDialog does not return until the dialog ends, so the typing and the Close are queued
    // beforehand and run inside its event loop. If this Close were refused, the test would hang.
    QTimer::singleShot(0, window, [this] {
        typeRatio("50");
        window->clickClose();
    });
    cntr->showDialog();
    EXPECT_EQ(model->reductionRate(), 50);
    EXPECT_EQ(model->saveImageSize(), QSizeF(1500, 500));
}

// Judges only whether a text may stand in the field while it is being typed, not whether the ratio
// can be used: 1000 and -5 pass here and are refused on Close. Empty text must pass, or the field
// could not be cleared. The length limit shows between 99999 with five characters and 100000 with
// six.
TEST(InputReduceRatioFormatter, TakesNumbersOfAtMostFiveCharacters)
{
    struct Case {
        const char* text;
        bool taken;
    } cases[] = {{"", true},     {"5", true},   {"100", true}, {"1000", true}, {"99999", true},
                 {"100000", false}, {"12a", false}, {"x", false},  {"-5", true}};
    for (const Case& c : cases)
        EXPECT_EQ(InputReduceRatioFormatter::isPartialStringValid(c.text), c.taken) << c.text;
}

TEST_F(AdjustingDialogTest, TheDisplayFormatGroupIsOnlyForPanningShots)
{
    model->setShootingMode(0);
    open();
    const int withGroup = window->height();
    // isVisible() is true only while the window itself is shown, so this is read before the window
    // is hidden.
    EXPECT_TRUE(window->mViewDisplayFormat->isVisible());
    window->hide();
    model->setShootingMode(1);
    open();
    EXPECT_FALSE(window->mViewDisplayFormat->isVisible());
    // The window shrinks by exactly the group's height, leaving no gap where it stood.
    EXPECT_EQ(window->height(), withGroup - window->mViewDisplayFormat->height());
}

TEST_F(AdjustingDialogTest, ResetOnlyWhileCroppingAChangedFrame)
{
    struct Case {
        bool crop, changed, enabled;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        // The flags are set before opening, since the button's state is worked out then.
        model->setIsCrop(c.crop);
        model->setIsChangedCropRect(c.changed);
        open();
        EXPECT_EQ(window->mBtnReset->isEnabled(), c.enabled) << c.crop << c.changed;
        window->hide();
    }
    model->setIsCrop(true);
    model->setIsChangedCropRect(true);
    open();
    window->clickReset();
    // Reset clears the changed flag, and the button goes grey at once, without reopening the
    // dialog.
    EXPECT_FALSE(model->isChangedCropRect());
    EXPECT_FALSE(window->mBtnReset->isEnabled());
}

TEST_F(AdjustingDialogTest, AnUnappliedFormatIsAskedAboutOnClose)
{
    // The default answer returns to the dialog and the alternate one closes it without the new
    // format. In both cases the model keeps format 0, because Apply was never clicked.
    for (bool goBack : {true, false}) {
        open();
        window->mMrxDisplayFormat->button(2)->click();  // Wide
        EXPECT_TRUE(window->mBtnApply->isEnabled());
        alerts.shown.clear();
        std::vector<int> answers{goBack ? platform::kAlertDefaultReturn : platform::kAlertAlternateReturn};
        // Records the alerts and gives a fixed answer, so that each round decides how the question
        // ends.
        struct Scripted : platform::AlertService {
            std::vector<platform::AlertRequest> shown;
            int answer;
            int runAlert(const platform::AlertRequest& r) override
            {
                shown.push_back(r);
                return answer;
            }
        } scripted;
        scripted.answer = answers[0];
        platform::AlertService::replace(&scripted);
        window->clickClose();
        // The fixture's service is put back before the fatal check below; an early return would
        // otherwise leave the application pointing at a destroyed local object.
        platform::AlertService::replace(&alerts);
        ASSERT_EQ(scripted.shown.size(), 1u);
        EXPECT_EQ(scripted.shown[0].message, platform::LocalizedString("#WarningMsg_20008"));
        EXPECT_EQ(window->isVisible(), goBack);
        EXPECT_EQ(model->displayFormat(), 0);
        if (!goBack) {
            EXPECT_EQ(cntr->displayFormat(), 0);  // Normal kept
            // Button ids are one higher than the formats here: id 1 is format 0.
            EXPECT_TRUE(window->mMrxDisplayFormat->button(1)->isChecked());
        }
        window->hide();
    }
}

// The y axis points up, so a rectangle's upper edge is y plus height, and the expected point is
// the dialog's upper left corner. Beside the main window, the upper edges line up at 200 + 600 =
// 800, with x at 100 + 700 = 800 on the right or 500 - 360 = 140 on the left. Over the middle, the
// maximized case gives 640 - 180 = 460 and 450 + 120 = 570.
TEST(AdjustingDialogPlacement, BesideTheMainWindowWhereThereIsRoomElseOverItsMiddle)
{
    const QRectF screen(0, 0, 1280, 900);
    const QRectF dialog(0, 0, 360, 240);
    // The last two cases show the vertical limits: an upper edge of 100 is raised to 240 so that
    // the dialog's full height fits above the screen's bottom, and one of 1100 is lowered to the
    // screen's 900.
    struct Case {
        const char* name;
        QRectF main;
        QPointF topLeft;
    } cases[] = {
        {"room on the right", QRectF(100, 200, 700, 600), QPointF(800, 800)},
        {"room on the left only", QRectF(500, 200, 700, 600), QPointF(140, 800)},
        // Without room on either side the dialog stands over the main window's middle, not over
        // its menus at the screen's corner; a maximized window is such a main window.
        {"no room, more on the right", QRectF(0, 200, 1000, 600), QPointF(320, 620)},
        {"no room, more on the left", QRectF(280, 200, 1000, 600), QPointF(600, 620)},
        {"maximized", QRectF(0, 0, 1280, 900), QPointF(460, 570)},
        {"main window low on the screen", QRectF(100, 0, 700, 100), QPointF(800, 240)},
        {"main window above the screen's top", QRectF(100, 500, 700, 600), QPointF(800, 900)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAdjustingDialogWinCntr::placeBeside(dialog, c.main, screen), c.topLeft) << c.name;
}
