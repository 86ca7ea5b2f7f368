// A modal window hands the keyboard back to the window that had it.
#include "ui/ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Bounded by time: an idle event loop returns at once, so rounds of events bound nothing.
bool WaitUntilActive(QWidget& window)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000);
}

TEST(ModalRunTest, TheWindowActiveBeforeTheDialogIsActiveAgainAfterIt)
{
    QWidget main;
    main.resize(300, 200);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(WaitUntilActive(main));

    QDialog dialog;
    bool dialogWasActive = false;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.activateWindow();
        dialogWasActive = WaitUntilActive(dialog);
        dialog.done(1001);
    });
    EXPECT_EQ(1001, platform::RunModal(dialog));
    EXPECT_TRUE(dialogWasActive);
    EXPECT_TRUE(WaitUntilActive(main));
}

}  // namespace
