// The progress dialog's session: the continue answer until Cancel, 1002 from then on.
#include "common/CQLTProgressCtrl.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(ProgressDialog, ShowsAtItsFirstRunAndAnswersContinueUntilCancelAndCancelFromThenOn)
{
    auto progress = std::make_unique<CQLTProgressCtrl>();
    EXPECT_EQ(CQLTProgressCtrl::current(), progress.get());
    // Not shown before its user has set its texts: the first run shows it, with them.
    EXPECT_FALSE(progress->isVisible());
    progress->setText1("Saving");
    progress->setButtunText("Cancel");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->doDialog(), CQLTProgressCtrl::kContinueResponse);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->_text1->text(), "Saving");
    progress->setValue(40);
    EXPECT_DOUBLE_EQ(progress->getValue(), 40);

    // A click waiting between two runs is taken by the next run; every later run answers it too.
    QMetaObject::invokeMethod(progress->_button, "click", Qt::QueuedConnection);
    EXPECT_EQ(progress->doDialog(), CQLTProgressCtrl::kCancelResponse);
    EXPECT_EQ(progress->doDialog(), CQLTProgressCtrl::kCancelResponse);
    EXPECT_TRUE(progress->isVisible());  // until the work ends it

    progress->setButtonState(2);
    EXPECT_FALSE(progress->_button->isEnabled());
    progress->setButtonState(1);
    EXPECT_TRUE(progress->_button->isEnabled());

    progress->endDialog();
    EXPECT_FALSE(progress->isVisible());
    progress.reset();
    EXPECT_EQ(CQLTProgressCtrl::current(), nullptr);
}
