/*
 * Walks a started application through opening photos, clicking tabs and stitching, and checks
 * which guidance picture, text and title result. The menu tests then toggle the pane and follow
 * the effect through the item's check mark, the height of the tab view, the delegate's flag and
 * the stored default. A final test lays out a scroll view by itself, without the shell fixture,
 * and compares field positions at two sizes.
 */
#include "model/CQLTImageModel.h"
#include "prefs/CPreferences.h"
#include "shell/CMainNib.h"
#include "shell/CMenuBarCntr.h"
#include "shell/CPanoquiltCntr.h"
#include "shell/CQLGuidanceCntr.h"
#include "shell/CQLTAppDelegator.h"
#include "common/CQLTGuidanceScrollView.h"
#include "controls/CToolBarTabViewCntr.h"
#include "controls/CToolBarTabView.h"
#include "ui/StringsTable.h"
#include "ui/UserDefaults.h"

#include "ShellFixture.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStyle>

namespace {

class GuidanceTest : public ShellTest {
protected:
    CQLGuidanceCntr* guidance() { return nib()->guidance(); }
};

}  // namespace

TEST_F(GuidanceTest, ThePageFollowsThePhaseAndTheStitch)
{
    startApplication();
    struct Step {
        std::function<void()> change;
        int picture, text;
        const char* titleKey;
    };
    // The steps are cumulative, so their order matters: the same makeStitched(1) gives picture 34
    // the first time and 33 the second. Text ids lie 20 above picture ids, but title keys follow
    // their own numbering, as 35 goes with Page04Title.
    const Step steps[] = {
        {[] {}, 30, 50, "#Guidance_Page01Title"},
        {[this] { openPhotos(1); }, 30, 50, "#Guidance_Page01Title"},
        {[this] { openPhotos(2); }, 31, 51, "#Guidance_Page02Title"},
        {[this] { clickTab(1); }, 35, 55, "#Guidance_Page04Title"},
        {[this] { makeStitched(1); }, 34, 54, "#Guidance_Page06Title"},
        {[this] { makeStitched(1); }, 33, 53, "#Guidance_Page05Title"},
        {[this] { clickTab(2); }, 36, 56, "#Guidance_Page07Title"},
    };
    for (const Step& step : steps) {
        step.change();
        guidance()->updateGuidance();
        EXPECT_EQ(guidance()->pictureId(), step.picture);
        EXPECT_EQ(guidance()->textId(), step.text);
        EXPECT_FALSE(guidance()->mImageView->pixmap().isNull()) << step.picture;
        EXPECT_EQ(guidance()->_guidanceScrollView->titleField()->text(), platform::LocalizedString(step.titleKey));
    }
    // Ids without a page give an empty result: 37 is one past the highest picture used above.
    EXPECT_TRUE(guidance()->getPicture(37).isNull());
    EXPECT_EQ(guidance()->getText(0, true), "");
}

TEST_F(GuidanceTest, TheGuidanceItemHidesThePaneGivesItsRoomToThePhaseAndIsRemembered)
{
    startApplication();
    CMenuBarCntr* menus = nib()->menuBar();
    const int shownHeight = nib()->tabView()->height();
    ASSERT_TRUE(menus->mMenuGuidance->isChecked());
    ASSERT_TRUE(guidance()->mBoxGuidance->isVisible());

    menus->perform(menus->mMenuGuidance);
    EXPECT_FALSE(guidance()->mBoxGuidance->isVisible());
    EXPECT_EQ(nib()->tabView()->height(), shownHeight + 110);
    EXPECT_FALSE(menus->mMenuGuidance->isChecked());
    EXPECT_FALSE(nib()->delegate()->mainGuidanceFlag());
    // Despite its name, the key holds whether the pane is visible: false is stored once it is
    // hidden.
    EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().objectForKey("MainGuidanceHide").toBool());

    // The next start opens without the pane.
    TearDown();
    SetUp();
    // Written after SetUp and before the start, so that the new start finds false whatever the
    // set-up did to the defaults.
    platform::UserDefaults::standardUserDefaults().setObject(false, "MainGuidanceHide");
    startApplication();
    EXPECT_FALSE(guidance()->mBoxGuidance->isVisible());
    // Fetched again, because the earlier pointer belongs to the application that was torn down.
    menus = nib()->menuBar();
    menus->perform(menus->mMenuGuidance);
    EXPECT_TRUE(guidance()->mBoxGuidance->isVisible());
    EXPECT_TRUE(CPreferences::sharedPreferences()->getMainGuidanceVisible());
}

TEST_F(GuidanceTest, TheGuidanceItemIsDisabledWhenNeitherGuidanceWindowIsKey)
{
    startApplication();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(nib()->delegate()->validateMenuItem(nib()->menuBar()->mMenuGuidance));
    // Called directly, past the disabled menu item, this still leaves the pane visible.
    nib()->delegate()->ShowGuidance();
    EXPECT_TRUE(guidance()->mBoxGuidance->isVisible());
}

TEST(GuidanceScrollViewTest, TheFieldsKeepTheirPlacesAfterEveryLayout)
{
    CQLTGuidanceScrollView view;
    view.resize(500, 100);
    view.show();
    view.setGuidanceTitle("Title");
    view.setGuidanceDescription("Description");
    for (QSize size : {QSize(500, 100), QSize(320, 90)}) {
        view.resize(size);
        QApplication::processEvents();
        // The title's width depends on the style's scroll bar, the description's does not: at 500
        // by 100 the description is 445 by 75.
        const int scroller = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
        EXPECT_EQ(view.titleField()->geometry(), QRect(4, 4, size.width() - scroller - 4, 20));
        EXPECT_EQ(view.descriptionField()->geometry(), QRect(40, 24, size.width() - 55, size.height() - 25));
        EXPECT_EQ(view.titleField()->palette().color(QPalette::WindowText), QColor::fromRgbF(0, 0, 0.4f, 1));
        EXPECT_TRUE(view.titleField()->font().bold());
    }
}
