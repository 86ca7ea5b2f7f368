/*
 * Drives the progress dialog without a user: a queued click is reported by the doDialog() call
 * that processes it, the cancel answer outlasts endDialog(), and of the states tried only 1
 * enables the button.
 */
#include "dialogs/ProgressDialog/CQLTProgressCtrl.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QPushButton* CancelButton(const CQLTProgressCtrl& progress)
{
    return progress.window()->findChild<QPushButton*>();
}

}  // namespace

TEST(ProgressDialogTest, ACancelTakesEffectAtTheRunThatHandlesTheClickAndStays)
{
    CQLTProgressCtrl progress;
    progress.setButtonState(1);
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_EQ(CQLTProgressCtrl::kResponseContinue, progress.doDialog());

    // The click waits in the queue until the working code runs the session again.
    QMetaObject::invokeMethod(CancelButton(progress), "click", Qt::QueuedConnection);
    // The queued call has not run yet at this point; the cancel is seen only because doDialog()
    // processes pending events.
    EXPECT_EQ(CQLTProgressCtrl::kResponseCancel, progress.doDialog());
    EXPECT_EQ(CQLTProgressCtrl::kResponseCancel, progress.doDialog());
    EXPECT_TRUE(progress.window()->isVisible());

    progress.endDialog();
    EXPECT_FALSE(progress.window()->isVisible());
    EXPECT_EQ(CQLTProgressCtrl::kResponseCancel, progress.doDialog());
}

TEST(ProgressDialogTest, TheButtonIsEnabledOnlyByState1)
{
    CQLTProgressCtrl progress;
    // State 1 comes again at the end to show that a disabled button can be enabled once more.
    for (const auto& [state, enabled] : {std::pair{1, true}, {0, false}, {2, false}, {1, true}}) {
        progress.setButtonState(state);
        EXPECT_EQ(enabled, progress.isButtonEnabled()) << state;
        EXPECT_EQ(enabled, CancelButton(progress)->isEnabled()) << state;
    }
}
