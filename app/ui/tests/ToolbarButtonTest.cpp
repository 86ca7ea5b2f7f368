/*
 * Covers the toolbar's buttons: the captions and tooltips chosen by name or number, the composing
 * of a face from icon and background, and the reaction to mouse, hover and menu. Most tests create
 * a button without the main window and call its mouse handlers directly, then read the face number
 * from the button's cell. In these tests 0 is the normal face, 1 the disabled one, 2 the one under
 * the pointer and 3 the pressed one.
 */
#include "controls/CQLTToolBarView.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarHelpButton.h"
#include "controls/CToolBarPopUpButton.h"
#include "controls/ToolBarDrawing.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include "ShellFixture.h"

#include <QFontMetrics>
#include <QMenu>
#include <QTest>

namespace {

class ToolbarButtonTest : public ShellTest {};

QImage Solid(int w, int h, QColor colour)
{
    // A new QImage has undefined pixels, so the fill is what makes its content predictable.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

}  // namespace

TEST_F(ToolbarButtonTest, TheNameKeyGivesTheCaptionAndTheTooltip)
{
    struct Case {
        const char* name;
        const char* caption;  // nullptr: unchanged
        const char* tooltip;  // nullptr: none set
    };
    const Case cases[] = {
        {"FileOpen", "#ToolBar_Open", "#ToolTip_Open"},
        {"TurnOver", "#ToolBar_Switch", "#ToolTip_Switch"},
        {"Big", "#ToolBar_Enlarge", "#ToolTip_Enlarge"},
        {"Small", "#ToolBar_Reduce", "#ToolTip_Reduce"},
        {"Start", "#ToolBar_Start", "#ToolTip_Start"},
        {"ConnectDisp", "#ToolBar_DisplaySeams", "#ToolTip_DisplaySeams"},
        {"ConnectNoDisp", "#ToolBar_HideSeams", "#ToolTip_HideSeams"},
        {"StitchSet", "#ToolBar_MergeSettings", "#ToolTip_MergeSettings"},
        {"Save", "#ToolBar_Save", "#ToolTip_Save"},
        {"ImageCoordinate", "#ToolBar_AdjustImage", "#ToolTip_AdjustImage"},
        {"Help", nullptr, "#ToolTip_Help"},
        {"Unknown", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CToolBarButton button;
        // Each case starts from a known caption and an empty tooltip. That makes visible what a
        // name leaves alone: "Help" changes only the tooltip, "Unknown" changes neither.
        button.setTitle("Save");
        button.setToolTip(QString());
        button.setTitle(c.name);
        const QString caption = c.caption ? platform::LocalizedString(c.caption) : platform::LocalizedString("#ToolBar_Save");
        EXPECT_EQ(button.cell()->getTitleName(), caption) << c.name;
        EXPECT_EQ(button.toolTip(), c.tooltip ? platform::LocalizedString(c.tooltip) : QString()) << c.name;
    }
    CToolBarPopUpButton popUp;
    const char* numbered[][2] = {{"#ToolBar_Arrange", "#ToolTip_Arrange"}, {"#ToolBar_Clear", "#ToolTip_Clear"},
                                 {"#ToolBar_Rotate", "#ToolTip_Rotate"}};
    for (int number = 0; number < 3; ++number) {
        popUp.setTitleName_No(number);
        EXPECT_EQ(popUp.cell()->getTitleName(&popUp), platform::LocalizedString(numbered[number][0]));
        EXPECT_EQ(popUp.toolTip(), platform::LocalizedString(numbered[number][1]));
    }
    // A number outside 0 to 2 is ignored, so the caption set last, for number 2, stays.
    popUp.setTitleName_No(7);
    EXPECT_EQ(popUp.cell()->getTitleName(&popUp), platform::LocalizedString("#ToolBar_Rotate"));
}

TEST_F(ToolbarButtonTest, CaptionsSitAtTheBottomOnOneLineOrTwo)
{
    // The line height depends on the font installed, so the expected boxes are computed from it.
    // With a height of 12, one line starts at 58 - 6 - 12 = 40 and two lines start at 58 - 3 - 24
    // = 31.
    const int line = QFontMetrics(toolbar::CaptionFont()).height();
    const QSize button(74, 58);
    EXPECT_EQ(toolbar::CaptionBox("Open", button), QRect(0, 58 - line / 2 - line, 74, line));
    EXPECT_EQ(toolbar::CaptionBox("Merge\nSettings", button), QRect(0, 58 - 3 - 2 * line, 74, 2 * line));
}

TEST_F(ToolbarButtonTest, AFaceIsTheStatesBackgroundWithTheIconCentredFourPointsBelowTheTop)
{
    CToolBarButton button;
    button.resize(74, 58);
    const QImage background = Solid(44, 36, Qt::blue);
    const QImage icon = Solid(20, 10, Qt::red);
    // The 44 x 36 background is centred at (74 - 44) / 2 = 15 and covers rows 4 to 39. The 20 x 10
    // icon is centred at (74 - 20) / 2 = 27, covers columns 27 to 46 and rows 4 to 13, and lies on
    // top. This name selects the first of the four backgrounds, so the others may be null.
    const QImage face = ComposeToolbarFace(button.size(), icon, "Open_Enable", background, QImage(), QImage(), QImage());
    ASSERT_EQ(face.size(), QSize(74, 58));
    EXPECT_EQ(face.pixelColor(15, 4), QColor(Qt::blue));    // background from x 15, y 4
    EXPECT_EQ(face.pixelColor(14, 4).alpha(), 0);
    EXPECT_EQ(face.pixelColor(27, 4), QColor(Qt::red));     // icon from x 27, y 4
    EXPECT_EQ(face.pixelColor(46, 13), QColor(Qt::red));
    EXPECT_EQ(face.pixelColor(47, 13), QColor(Qt::blue));
    EXPECT_EQ(face.pixelColor(30, 39), QColor(Qt::blue));
    EXPECT_EQ(face.pixelColor(30, 40).alpha(), 0);
    // With this name no background is drawn, although all four are supplied. The pixel read below
    // lies left of the icon, where only a background could show.
    const QImage noBackground = ComposeToolbarFace(button.size(), icon, "Help_Normal_no", background, background,
                                                   background, background);
    EXPECT_EQ(noBackground.pixelColor(15, 4).alpha(), 0);
}

TEST_F(ToolbarButtonTest, PressAndReleasePickTheFaceAndRunTheActionOnlyInside)
{
    CToolBarButton button;
    int actions = 0;
    button.setAction([&] { ++actions; });
    button.setEnabled(false);
    // Qt does not deliver mouse events to a disabled widget, but this direct call skips that
    // filter, so the button's own check is what is tested.
    button.mouseDown(QPoint(5, 5));
    button.mouseUp(QPoint(5, 5));
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(button.cell()->getButtonState(), 1);

    button.setEnabled(true);
    EXPECT_EQ(button.cell()->getButtonState(), 0);
    button.mouseDown(QPoint(5, 5));
    EXPECT_EQ(button.cell()->getButtonState(), 3);
    button.mouseUp(QPoint(500, 5));  // released outside
    EXPECT_EQ(actions, 0);
    // A release outside runs no action and leaves the pressed face standing.
    EXPECT_EQ(button.cell()->getButtonState(), 3);

    button.mouseDown(QPoint(5, 5));
    button.mouseUp(QPoint(6, 6));
    EXPECT_EQ(actions, 1);
    // After a release inside, the pointer is still over the button, hence face 2 and not 0.
    EXPECT_EQ(button.cell()->getButtonState(), 2);

    // An action that disables its own button leaves the disabled face.
    button.setAction([&] { button.setEnabled(false); });
    button.mouseDown(QPoint(5, 5));
    button.mouseUp(QPoint(5, 5));
    // The action runs within mouseUp, which must not put the hover face over the one the action
    // caused.
    EXPECT_EQ(button.cell()->getButtonState(), 1);
}

TEST_F(ToolbarButtonTest, HoverRunsOnlyWhileTheTrackingIsInstalled)
{
    CQLTToolBarView bar;
    bar.resize(300, 64);
    auto* button = new CToolBarButton(&bar);
    button->move(10, 3);
    bar.show();
    // Without an installed tracking rectangle, moving the pointer onto the button leaves its face
    // alone.
    QTest::mouseMove(button, QPoint(10, 10));
    EXPECT_EQ(button->cell()->getButtonState(), 0);
    button->setTrackingRect();
    EXPECT_NE(button->trackingRectTag(), 0);
    QTest::mouseMove(&bar, QPoint(200, 50));
    QTest::mouseMove(button, QPoint(12, 12));
    QApplication::processEvents();
    // Called directly, so that the result does not depend on which enter events the platform
    // delivers.
    button->mouseEntered();
    EXPECT_EQ(button->cell()->getButtonState(), 2);
    EXPECT_TRUE(button->cell()->isFocus());
    button->mouseExited();
    EXPECT_EQ(button->cell()->getButtonState(), 0);
    button->deleteButtonTrackingRect();
    // Tag 0 means that no tracking is installed.
    EXPECT_EQ(button->trackingRectTag(), 0);
}

TEST_F(ToolbarButtonTest, TheHelpButtonAnswersOnlyWhereItsMaskIsNotWhite)
{
    CToolBarHelpButton help;
    help.resize(48, 58);
    int presses = 0;
    help.setAction([&] { ++presses; });

    QImage mask(32, 32, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            mask.setPixelColor(x, y, Qt::black);
    help.makeMaskData(mask);
    // Each mask row is one 32-bit word with a set bit for each pixel that is not white. Row 8 is
    // black in columns 8 to 23, which sets bits 8 to 23; the pattern is symmetric, so it does not
    // show from which end the columns count.
    EXPECT_EQ(help.maskData()[8], 0x00FFFF00u);
    EXPECT_EQ(help.maskData()[0], 0u);
    // The square starts at x (48 - 32) / 2 = 8 and y 4.
    EXPECT_TRUE(help.hitsMask(QPointF(8 + 8, 4 + 8)));
    // Column 7.5 belongs to pixel 7, which is white; rounding it up to 8 would wrongly hit. The
    // last of these points, x 4, lies left of the square altogether.
    EXPECT_FALSE(help.hitsMask(QPointF(8 + 7.5, 4 + 8)));
    EXPECT_FALSE(help.hitsMask(QPointF(8 + 2, 4 + 2)));
    EXPECT_FALSE(help.hitsMask(QPointF(4, 20)));
    help.mouseDown(QPoint(10, 6));  // a white corner
    help.mouseUp(QPoint(10, 6));
    EXPECT_EQ(presses, 0);
    // Point (24, 20) is mask pixel (16, 16), inside the black part.
    help.mouseDown(QPoint(24, 20));
    help.mouseUp(QPoint(24, 20));
    EXPECT_EQ(presses, 1);

    // A missing picture, one of the wrong size and one without a dark pixel each make the whole
    // square answer, since otherwise the button could not be pressed at all.
    const QImage wholeSquare[] = {QImage(), QImage(33, 32, QImage::Format_RGB32), Solid(32, 32, Qt::white)};
    for (const QImage& picture : wholeSquare) {
        help.makeMaskData(picture);
        for (uint32_t row : help.maskData())
            EXPECT_EQ(row, 0xFFFFFFFFu);
    }
}

TEST_F(ToolbarButtonTest, APullDownStartsWithTheDisabledFaceAndOpensItsMenu40PointsDown)
{
    CToolBarPopUpButton popUp;
    EXPECT_EQ(popUp.cell()->getButtonState(), 1);
    // Only a real change of the enabled state updates the face, so it takes the switch off and on
    // below to reach the normal one.
    popUp.setEnabled(true);  // already enabled: no change
    EXPECT_EQ(popUp.cell()->getButtonState(), 1);
    popUp.setEnabled(false);
    popUp.setEnabled(true);
    EXPECT_EQ(popUp.cell()->getButtonState(), 0);

    QMenu menu;
    popUp.menuSetup(&menu);
    NotificationLog log({platform::notify::kStopTracking, platform::notify::kStartTracking});
    QPoint shownAt;
    QStringList seenWhileOpen;
    // Stands in for showing the menu and copies the log at that moment, which separates what is
    // posted before the menu opens from what is posted after it closes.
    CToolBarPopUpButton::setMenuPresenter([&](QMenu*, const QPoint& at) {
        shownAt = at;
        seenWhileOpen = log.all();
    });
    popUp.mouseDown(QPoint(5, 5));
    // The presenter is shared by all pull-downs and refers to locals of this test, so it is taken
    // out again at once.
    CToolBarPopUpButton::setMenuPresenter({});
    // The menu's place is measured from the button's corner, not from the point clicked.
    EXPECT_EQ(shownAt, popUp.mapToGlobal(QPoint(0, 40)));
    EXPECT_EQ(seenWhileOpen, QStringList({platform::notify::kStopTracking}));
    EXPECT_EQ(log.all(), QStringList({platform::notify::kStopTracking, platform::notify::kStartTracking}));
    EXPECT_EQ(popUp.cell()->getButtonState(), 0);  // the pointer is elsewhere now
}
