// The merge settings dialog and the lens dialog it opens.
#include "dialogs/LensDialog/CLensDialogCntr.h"
#include "dialogs/LensDialog/CLensDialogModel.h"
#include "dialogs/LensDialog/CLensDialogWinCntr.h"
#include "dialogs/StitichSettingDialog/CStitchSettingDialogCntr.h"
#include "dialogs/StitichSettingDialog/CStitchSettingDialogModel.h"
#include "dialogs/StitichSettingDialog/CStitchSettingDialogWinCntr.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "prefs/CPreferences.h"
#include "shell/CMainNib.h"
#include "shell/CPanoquiltCntr.h"
#include "ui/StringsTable.h"

#include "ShellFixture.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

QString Text(const char* key)
{
    return platform::LocalizedString(key);
}

// Both dialogs are shared instances, so text left in a field or a flag set on a dialog model
// outlives the call that made it. The helpers rely on the show calls blocking: they queue the
// user's actions first, and the tests check the results once the dialog has closed.
class StitchSettingDialogsTest : public ShellTest {
protected:
    CStitchSettingDialogCntr* settings() const { return CStitchSettingDialogCntr::sharedStitchSettingDialogCntr(); }
    CStitchSettingDialogWinCntr* settingsWindow() const
    {
        return CStitchSettingDialogWinCntr::sharedStitchSettingDialogWinCntr();
    }
    CLensDialogWinCntr* lensWindow() const { return CLensDialogWinCntr::sharedLensDialogWinCntr(); }

    // Runs the merge settings dialog through the main window, acting on it once it is up.
    void runSettings(const std::function<void(CStitchSettingDialogWinCntr*)>& act)
    {
        CStitchSettingDialogWinCntr* window = settingsWindow();
        // The timer has to be queued before the dialog is shown, because the show call returns
        // only when the dialog closes; the zero timeout fires in the dialog's own event loop.
        QTimer::singleShot(0, window, [window, act] {
            act(window);
            // An action that left the dialog open would keep the show call from returning. This
            // also covers a failed ASSERT inside the action, which leaves only that lambda and not
            // the test.
            if (window->isVisible())
                window->mBtnCancel->click();
        });
        nib()->mainController()->showStitchSettingDialog();
    }

    // Types a lens into the lens dialog once it is up and presses OK, then Cancel if the
    // dialog stayed open.
    int addLens(const QString& focal, const QString& name)
    {
        CLensDialogWinCntr* window = lensWindow();
        QTimer::singleShot(0, window, [window, focal, name] {
            // The focal length goes in before the click: it is what enables OK, and click() on a
            // disabled button does nothing.
            window->mFocalLengthTextField->setText(focal);
            window->mLensNameTextField->setText(name);
            window->mBtnOK->click();
            if (window->isVisible())
                window->mBtnCancel->click();
        });
        // The result is the dialog's end code, which the tests expect to be 1001 when a lens was
        // added and 1002 when Cancel ended it.
        return CLensDialogCntr::sharedLensDialogCntr()->showDialog();
    }

    int userLensCount() const
    {
        int count = 0;
        // Each flag adds 0 or 1. An entry without the key reads as false and so is not counted as
        // the user's.
        for (const QVariant& lens : CPreferences::sharedPreferences()->lensArray())
            count += lens.toMap().value(prefkeys::kIsUserEdit).toBool();
        return count;
    }
};

}  // namespace

TEST_F(StitchSettingDialogsTest, TheLensDialogTakesTwentyToTenThousandMillimetresAndNoUserDuplicate)
{
    startApplication();
    struct Row {
        const char* focal;
        const char* name;
        bool added;
        const char* alert;
    };
    // The order matters, since lenses pile up from row to row: the second 50 mm "Portrait" is
    // refused only because the row before added it. A duplicate needs both the length and the name
    // to match, so 50 mm "Other name" is taken. The number of user lenses runs 0, 0, 1, 2, 3, 3,
    // 4, 5.
    const Row rows[] = {
        {"19", "", false, "#ErrorMsg_10017"},   {"10001", "", false, "#ErrorMsg_10017"},
        {"20", "", true, nullptr},              {"10000", "Mirror", true, nullptr},
        {"50", "Portrait", true, nullptr},      {"50", "Portrait", false, "#WarningMsg_20001"},
        {"50", "Other name", true, nullptr},    {"50", "Standard", true, nullptr},  // a built-in lens
    };
    int users = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.focal << " " << row.name);
        // The recorder keeps its alerts until cleared, so without this a refused row would also
        // count those of earlier rows.
        alerts.shown.clear();
        EXPECT_EQ(addLens(row.focal, row.name), row.added ? 1001 : 1002);
        users += row.added;
        EXPECT_EQ(userLensCount(), users);
        if (row.alert) {
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_EQ(alerts.shown[0].message, Text(row.alert));
            EXPECT_EQ(alerts.shown[0].style, platform::AlertStyle::Warning);
        } else {
            EXPECT_TRUE(alerts.shown.empty());
        }
        // Every opening starts blank, with OK disabled.
        EXPECT_TRUE(lensWindow()->mFocalLengthTextField->text().isEmpty());
        EXPECT_TRUE(lensWindow()->mLensNameTextField->text().isEmpty());
        // The window is closed when this is read, so the reset must be finished by the time
        // showDialog returns, not at the next opening.
        EXPECT_FALSE(lensWindow()->mBtnOK->isEnabled());
    }
}

TEST_F(StitchSettingDialogsTest, TheLensFieldsKeepTheirLimits)
{
    // The window is never shown here; setting the fields' text is enough to drive the limits and
    // the OK button.
    CLensDialogWinCntr* window = lensWindow();
    window->mFocalLengthTextField->setText("35");
    EXPECT_TRUE(window->mBtnOK->isEnabled());
    window->mFocalLengthTextField->clear();
    EXPECT_FALSE(window->mBtnOK->isEnabled());

    CQLTLensTextField* name = window->mLensNameTextField;
    const QString fifty(50, QChar('a'));
    name->setText(fifty);
    name->insert("b");  // the 51st character
    EXPECT_EQ(name->text(), fifty);
    name->setText("short");
    // 5 + 60 characters pass the limit of 50. The field goes back to the 5 it had instead of
    // keeping the first 50.
    name->insert(QString(60, QChar('c')));  // a long paste is undone as a whole
    EXPECT_EQ(name->text(), "short");
    EXPECT_FALSE(window->mBtnOK->isEnabled());  // the name never drives OK

    // This judges text still being typed, so empty must pass or the field could not be cleared.
    // Five digits pass and six do not; the range itself is checked at OK, which is where 19 gets
    // its alert.
    InputFocalLengthFormatter formatter;
    EXPECT_TRUE(formatter.isPartialStringValid(""));
    EXPECT_TRUE(formatter.isPartialStringValid("10000"));
    EXPECT_FALSE(formatter.isPartialStringValid("12a"));
    EXPECT_FALSE(formatter.isPartialStringValid("-5"));
    EXPECT_FALSE(formatter.isPartialStringValid("123456"));
    // The window is shared, and no dialog run has reset it here: "short" would still be in the
    // field for the next user.
    window->mLensNameTextField->clear();
}

TEST_F(StitchSettingDialogsTest, ThePopUpShowsTheLensesAndTheFocalLengthAreaFollowsTheMode)
{
    startApplication();
    CPreferences::sharedPreferences()->addLens(28, "");
    CStitchSettingDialogCntr* dialog = settings();
    dialog->setup_mymodel();
    const QStringList entries = dialog->lensDispStringArray();
    const int builtIn = CPreferences::sharedPreferences()->builtInLensCount();
    ASSERT_EQ(entries.size(), builtIn + 1);
    // By focal length: the user's 28 mm lens after the built-in one of 28 mm, not after the longest.
    EXPECT_EQ(entries[2], platform::FormatString(Text("#0Mm"), {28}) + " ");
    // A named lens shows its length and name, an unnamed one its length and a trailing space. The
    // 24 mm lens is at 0 and the built-in 28 mm at 1, which puts the added one at 2.
    EXPECT_EQ(entries.first(), platform::FormatString(Text("#0Mm1"), {24, "Wide angle"}));
    // Read after the lens was added, so that the index and the array belong to the same list.
    const QVariantMap standard =
        CPreferences::sharedPreferences()->lensArray()[CPreferences::sharedPreferences()->defaultIndex()].toMap();

    runSettings([&](CStitchSettingDialogWinCntr* window) {
        EXPECT_TRUE(window->shootingModeCell(0)->isChecked());
        EXPECT_TRUE(window->mPopUpFocalLength->isEnabled());
        EXPECT_EQ(window->mPopUpFocalLength->currentText(),
                  platform::FormatString(Text("#0Mm1"), {standard.value(prefkeys::kFocalLength).toInt(),
                                                         standard.value(prefkeys::kLensName).toString()}));
        EXPECT_FALSE(window->mBtnDelete->isEnabled());  // a built-in lens
        EXPECT_FALSE(window->mBtnDefaultShootingModeSetting->isEnabled());
        // Mode 2 is a scan, which needs no focal length: the lens controls go off with it and come
        // back with mode 0.
        window->shootingModeCell(2)->click();
        EXPECT_FALSE(window->mPopUpFocalLength->isEnabled());
        EXPECT_FALSE(window->mBtnAdd->isEnabled());
        EXPECT_TRUE(window->mBtnDefaultShootingModeSetting->isEnabled());
        window->shootingModeCell(0)->click();
        EXPECT_TRUE(window->mPopUpFocalLength->isEnabled());
        // The user's own lens can be deleted, and only it goes.
        window->mPopUpFocalLength->setCurrentIndex(2);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // test emits it to make the dialog take the new entry.
        window->mPopUpFocalLength->activated(2);
        EXPECT_TRUE(window->mBtnDelete->isEnabled());
        window->mBtnDelete->click();
        EXPECT_EQ(window->mPopUpFocalLength->count(), builtIn);
        // The position stays at 2, where the next longer lens has moved up into the deleted one's
        // place.
        EXPECT_EQ(window->mPopUpFocalLength->currentIndex(), 2);
    });
    EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_20002")});
    EXPECT_EQ(CPreferences::sharedPreferences()->lensArray().size(), builtIn);

    // With the focal length read from the photographs: one entry, and nothing to edit.
    CStitchSettingDialogModel* model = CStitchSettingDialogModel::sharedStitichSettingDialogModel();
    // The dialog reads this same shared model, so its list changes without another setup_mymodel.
    model->setIsAuto(true);
    model->setCameraModelName("Camera X");
    EXPECT_EQ(dialog->lensDispStringArray(), QStringList{platform::FormatString(Text("#AutoAcquire0"), {"Camera X"})});
    EXPECT_FALSE(dialog->canEditFocalLengthData());
}

TEST_F(StitchSettingDialogsTest, OKStoresTheModeAndLensAndCancelChangesNothing)
{
    startApplication();
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    runSettings([](CStitchSettingDialogWinCntr* window) {
        window->shootingModeCell(1)->click();
        window->mPopUpFocalLength->setCurrentIndex(3);
        window->mPopUpFocalLength->activated(3);
        window->mBtnCancel->click();
    });
    EXPECT_EQ(model->shootingMode(), 0);
    // No lens has been stored yet, so there is no data at all, rather than data with a default
    // length.
    EXPECT_FALSE(model->focalLengthData());

    runSettings([](CStitchSettingDialogWinCntr* window) {
        window->shootingModeCell(1)->click();
        window->mPopUpFocalLength->setCurrentIndex(3);
        window->mPopUpFocalLength->activated(3);
        window->mBtnOK->click();
    });
    EXPECT_EQ(model->shootingMode(), 1);
    ASSERT_TRUE(model->focalLengthData());
    // Position 3 in the built-in list of 24, 28, 35 and 50 mm.
    EXPECT_EQ(model->focalLengthData()->value(prefkeys::kFocalLength).toInt(), 50);
    // The next opening shows what was stored.
    runSettings([](CStitchSettingDialogWinCntr* window) {
        EXPECT_TRUE(window->shootingModeCell(1)->isChecked());
        EXPECT_EQ(window->mPopUpFocalLength->currentIndex(), 3);
    });
}

TEST_F(StitchSettingDialogsTest, AChangeAfterAStitchAsksBeforeDiscardingIt)
{
    startApplication();
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    CPreferences::sharedPreferences()->addLens(50, "Same length");
    openPhotos(2);
    runSettings([](CStitchSettingDialogWinCntr* window) {
        window->mPopUpFocalLength->setCurrentIndex(3);
        window->mPopUpFocalLength->activated(3);
        window->mBtnOK->click();
    });
    // The stitch is made after the 50 mm lens was stored, so the next opening compares its
    // settings with that lens.
    makeStitched(1);
    ASSERT_TRUE(model->isStitched());

    // Another lens of the same focal length is no change.
    runSettings([](CStitchSettingDialogWinCntr* window) {
        // Looked up by its text, since its position depends on the sorting; findText gives -1 when
        // there is no such entry.
        const int same = window->mPopUpFocalLength->findText(platform::FormatString(Text("#0Mm1"), {50, "Same length"}));
        ASSERT_GE(same, 0);
        window->mPopUpFocalLength->setCurrentIndex(same);
        window->mPopUpFocalLength->activated(same);
        window->mBtnOK->click();
    });
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(model->isStitched());

    // Cancel in the question leaves the dialog open with the changed settings.
    alerts.answers = {platform::kAlertAlternateReturn};
    bool stayed = false;
    runSettings([&](CStitchSettingDialogWinCntr* window) {
        window->shootingModeCell(2)->click();
        window->mBtnOK->click();
        // This must be read inside the action: runSettings cancels a dialog left open, and
        // afterwards it is hidden either way.
        stayed = window->isVisible() && window->shootingModeCell(2)->isChecked();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_20003")});
    EXPECT_TRUE(model->isStitched());
    EXPECT_EQ(model->shootingMode(), 0);

    alerts.shown.clear();
    runSettings([](CStitchSettingDialogWinCntr* window) {
        window->shootingModeCell(2)->click();
        window->mBtnOK->click();
    });
    // With no answer queued this time the question is accepted: the stitch is dropped and mode 2
    // is stored.
    EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_20003")});
    EXPECT_FALSE(model->isStitched());
    EXPECT_EQ(model->shootingMode(), 2);
}

// A lens added from the merge settings is the lens chosen: OK stitches at its focal length.
TEST_F(StitchSettingDialogsTest, AddingALensSelectsIt)
{
    startApplication();
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    CLensDialogWinCntr* lens = lensWindow();
    QString shown;
    runSettings([&](CStitchSettingDialogWinCntr* window) {
        // Queued before Add is clicked, because that click opens the lens dialog and returns only
        // once it has closed. The lines after it therefore see the new lens.
        QTimer::singleShot(0, lens, [lens] {
            lens->mFocalLengthTextField->setText("48");
            lens->mBtnOK->click();
        });
        window->mBtnAdd->click();
        shown = window->mPopUpFocalLength->currentText();
        // Listed by its focal length, between 35 mm and 50 mm, not after 200 mm.
        const int at = window->mPopUpFocalLength->currentIndex();
        // Keeps at - 1 a valid position for the neighbour check below.
        ASSERT_GT(at, 0);
        // The space after the number keeps a longer length such as 350 from matching.
        EXPECT_TRUE(window->mPopUpFocalLength->itemText(at - 1).startsWith("35 ")) << window->mPopUpFocalLength->itemText(at - 1).toStdString();
        EXPECT_TRUE(window->mPopUpFocalLength->itemText(at + 1).startsWith("50 ")) << window->mPopUpFocalLength->itemText(at + 1).toStdString();
        EXPECT_TRUE(window->mBtnDelete->isEnabled());  // the user's own lens
        window->mBtnOK->click();
    });
    EXPECT_EQ(shown, platform::FormatString(Text("#0Mm"), {48}) + " ");
    ASSERT_TRUE(model->focalLengthData());
    // Nothing was picked in the pop-up after Add, so the 48 stored by OK comes from the adding
    // alone.
    EXPECT_EQ(model->focalLengthData()->value(prefkeys::kFocalLength).toInt(), 48);
}
