/*
 * Checks the tab strip at two levels: the geometry and painting of a bare CTabButtonView, and the
 * phase changes that clicks on the tabs cause in a running application. The phase tests prepare
 * photos and merge steps through the shell fixture, click a tab, then compare the tab controller,
 * the image model, the tab faces and the logged notifications. Tab index and phase number are the
 * same value throughout, 0 to 2.
 */
#include "controls/CTabButton.h"
#include "controls/CTabButtonView.h"
#include "controls/CToolBarTabView.h"
#include "controls/CToolBarTabViewCntr.h"
#include "model/CQLTImageModel.h"
#include "shell/CMainNib.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include "ShellFixture.h"

#include <QTest>

namespace notify = platform::notify;

// The three title widths give 60 + 22 = 82, 48 + 22 = 70 and 40 + 22 = 62. One point separates
// neighbours, so the second tab starts at 82 + 1 = 83 and the third at 83 + 70 + 1 = 154. The
// strip begins where the area ends, at 22 + 200 = 222.
TEST(TabStripLayoutTest, TabsAreTheirTitlePlus22WideSideBySideAndTheStripSitsOnThePhaseArea)
{
    CTabButtonView strip;
    strip.setTabBtnBackImage(QImage(36, 24, QImage::Format_ARGB32));
    strip.setTabButton(60, 48, 40);
    const QRectF area(0, 22, 640, 200);
    strip.setTabButtonViewRect(area);
    EXPECT_EQ(strip.tabButtonRect(0), QRectF(0, 0, 82, 24));
    EXPECT_EQ(strip.tabButtonRect(1), QRectF(83, 0, 70, 24));
    EXPECT_EQ(strip.tabButtonRect(2), QRectF(154, 0, 62, 24));
    EXPECT_EQ(strip.stripFrame(), QRectF(0, 222, 640, 32));
    // Index 3 is past the last tab and yields a default QSizeF, which is the invalid size -1 x -1
    // and not 0 x 0.
    EXPECT_EQ(strip.getTabButtonSize(3), QSizeF());
}

TEST(TabStripLayoutTest, AFaceIsTheSourcesCapsAroundItsStretchedFifthSlice)
{
    // Nine slices of 4 columns: the left cap red, the fifth slice green, the right cap blue.
    QImage source(36, 24, QImage::Format_ARGB32);
    // Columns 0 to 15 are slices one to four, 16 to 19 the fifth, and 20 to 35 the last four.
    for (int x = 0; x < 36; ++x) {
        const QColor colour = x < 16 ? Qt::red : x < 20 ? Qt::green : Qt::blue;
        for (int y = 0; y < 24; ++y)
            source.setPixelColor(x, y, colour);
    }
    CTabButtonView strip;
    strip.setTabBtnBackImage(source);
    QImage face(100, 24, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    // The caps keep their 16 columns each, so in a face 100 wide the green slice is stretched from
    // 4 columns to 100 - 32 = 68, columns 16 to 83. The pixels below are read on both sides of
    // each border.
    strip.tabButtonDrawing(QRectF(0, 0, 100, 24), face, CTabButtonView::kBackFace);
    EXPECT_EQ(face.pixelColor(0, 12), QColor(Qt::red));
    EXPECT_EQ(face.pixelColor(15, 12), QColor(Qt::red));
    EXPECT_EQ(face.pixelColor(16, 12), QColor(Qt::green));
    EXPECT_EQ(face.pixelColor(83, 12), QColor(Qt::green));
    EXPECT_EQ(face.pixelColor(84, 12), QColor(Qt::blue));
    EXPECT_EQ(face.pixelColor(99, 12), QColor(Qt::blue));

    QImage blank(100, 24, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    // Neither number selects a face to draw, so the image has to stay transparent.
    for (int kind : {4, 10})
        strip.tabButtonDrawing(QRectF(0, 0, 100, 24), blank, kind);
    EXPECT_EQ(blank.pixelColor(50, 12).alpha(), 0);
}

namespace {

class PhaseChangeTest : public ShellTest {
protected:
    CQLTImageModel* model() { return CQLTImageModel::GetCurrent(); }
    CToolBarTabViewCntr* tabs() { return nib()->tabs(); }
    std::vector<int> faces()
    {
        return {tabs()->tabButton(0)->getButtonState(), tabs()->tabButton(1)->getButtonState(),
                tabs()->tabButton(2)->getButtonState()};
    }
};

}  // namespace

TEST_F(PhaseChangeTest, EachTabEntersItsPhaseWithItsFaces)
{
    startApplication();
    openPhotos(2);
    makeStitched(1);
    // Created after the photos and the merge step, so that their notifications stay out of the
    // log.
    NotificationLog log({notify::kBeforePhaseChange, notify::kShowGuidance, notify::kUpdateStitchList, notify::kSetSaveImage});
    struct Step {
        int tab;
        std::vector<int> faces;
        const char* listNotification;  // posted on entering, or none
    };
    // With a finished stitch the Save tab is the stitch phase's default button, face 2.
    const Step steps[] = {
        {1, {1, 0, 2}, notify::kUpdateStitchList},
        {2, {1, 1, 0}, notify::kSetSaveImage},
        {1, {1, 0, 2}, notify::kUpdateStitchList},
        {0, {0, 1, 1}, nullptr},
    };
    for (const Step& step : steps) {
        log.clear();
        clickTab(step.tab);
        EXPECT_EQ(tabs()->getCurrentTab(), step.tab);
        EXPECT_EQ(model()->getPhase(), step.tab);
        EXPECT_EQ(nib()->tabView()->currentIndex(), step.tab);
        EXPECT_TRUE(tabs()->tabButton(step.tab)->isSelected());
        EXPECT_EQ(faces(), step.faces) << "tab " << step.tab;
        // The announcement has to precede the other logged notifications, so that observers hear
        // of the change before its effects.
        EXPECT_EQ(log.all().first(), notify::kBeforePhaseChange);
        EXPECT_EQ(log.count(notify::kShowGuidance), 1 + (step.tab == 1 ? 1 : 0));  // the stitch list posts its own
        // The sum shows that the other phase's list notification was not posted as well; the check
        // below tells which one was.
        EXPECT_EQ(log.count(notify::kUpdateStitchList) + log.count(notify::kSetSaveImage), step.listNotification ? 1 : 0);
        if (step.listNotification) {
            EXPECT_EQ(log.count(step.listNotification), 1);
        }
    }
}

TEST_F(PhaseChangeTest, AGridThatDoesNotFillARectangleKeepsTheArrangePhase)
{
    startApplication();
    openPhotos(3);
    model()->setMergeDir(2);
    // The photos stand at (0,0), (1,0) and (2,0), an arrangement that is refused under merge
    // direction 2.
    for (int i = 0; i < 3; ++i)
        model()->images()[i]->setItemPos(QPointF(i, 0));
    NotificationLog log({notify::kBeforePhaseChange, notify::kShowGuidance});
    clickTab(1);
    EXPECT_EQ(model()->getPhase(), 0);
    EXPECT_EQ(tabs()->getCurrentTab(), 0);
    EXPECT_TRUE(tabs()->tabButton(0)->isSelected());
    EXPECT_FALSE(tabs()->tabButton(1)->isSelected());
    EXPECT_EQ(faces(), std::vector<int>({1, 1, 1}));
    // The change is announced before the arrangement is checked, so observers of this notification
    // must cope with a change that then does not take place.
    EXPECT_EQ(log.all(), QStringList({notify::kBeforePhaseChange}));
    // Fatal, because the next lines index the first alert.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, platform::LocalizedString("#WarningMsg_20014"));
    EXPECT_EQ(alerts.shown[0].informative, platform::LocalizedString("#WarningMsg_20015"));

    // Opening adds to the photos already there, 3 + 1 = 4.
    openPhotos(1);  // four photos in two full rows
    model()->setMergeDir(2);
    const QPointF cells[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        model()->images()[i]->setItemPos(cells[i]);
    clickTab(1);
    EXPECT_EQ(model()->getPhase(), 1);
}

TEST_F(PhaseChangeTest, WhichTabsCanBeChosen)
{
    startApplication();
    struct Case {
        int photos;
        int mergeSteps;
        bool stitch, save;
    };
    // Photo counts must not decrease from case to case, since the loop below can only add photos.
    // Joining n photos takes n - 1 merge steps, so three photos allow saving after two.
    const Case cases[] = {
        {1, 0, false, false},
        {2, 0, true, false},
        {3, 1, true, false},  // the stitch list holds the result and one photo still
        {3, 2, true, true},
    };
    for (const Case& c : cases) {
        while (model()->getImgaeCount() < c.photos)
            openPhotos(1);
        // Drops the previous case's result, so that the merge steps start from unmerged photos.
        model()->clearStitchData();
        makeStitched(c.mergeSteps);
        tabs()->updateTabButton(model()->isStitched());
        EXPECT_TRUE(tabs()->tabButton(0)->isEnabled());
        EXPECT_EQ(tabs()->tabButton(1)->isEnabled(), c.stitch) << c.photos << " photos, " << c.mergeSteps;
        EXPECT_EQ(tabs()->tabButton(2)->isEnabled(), c.save) << c.photos << " photos, " << c.mergeSteps;
    }
}

TEST_F(PhaseChangeTest, ClickingTheCurrentTabDoesNothingAtAll)
{
    startApplication();
    openPhotos(2);
    NotificationLog log({notify::kBeforePhaseChange});
    QTest::mouseClick(tabs()->tabButton(0), Qt::LeftButton);
    EXPECT_EQ(log.all(), QStringList());
    // The second click proves that the log and the simulated mouse work, so the empty log above
    // means something.
    QTest::mouseClick(tabs()->tabButton(1), Qt::LeftButton);
    EXPECT_EQ(log.count(notify::kBeforePhaseChange), 1);
    EXPECT_EQ(model()->getPhase(), 1);
}

TEST_F(PhaseChangeTest, HidingTheGuidancePaneMakesThePhaseArea110PointsTaller)
{
    startApplication();
    const QRectF shown = tabs()->setTabImageRect(true);
    const QRectF hidden = tabs()->setTabImageRect(false);
    EXPECT_EQ(hidden.height() - shown.height(), 110);
    EXPECT_EQ(hidden.y(), shown.y());
    // Going back gives the first rectangle again, so the 110 points do not add up over repeated
    // calls.
    EXPECT_EQ(tabs()->setTabImageRect(true), shown);
}
