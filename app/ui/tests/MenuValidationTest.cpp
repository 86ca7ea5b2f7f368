/*
 * Checks which menu items are enabled, checked or renamed in each phase, and what performing them
 * does. A table of situations gives the number of photographs, phase, merge steps, selection and
 * zoom; the fixture brings a freshly started application into each one and compares the
 * validator's answers by tag. The remaining tests call validation or perform directly and look at
 * the side effects on the items, the image model and the files handed to other programs.
 */
#include "controls/CToolBarButton.h"
#include "shell/CPanoquiltCntr.h"
#include "model/CQLTImageModel.h"
#include "phases/CQLSaveCntr.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLStitchCntr.h"
#include "shell/CMainNib.h"
#include "shell/CMenuBarCntr.h"
#include "shell/CQLTAppDelegator.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include "ShellFixture.h"

#include <QAction>
#include <QMenu>

#include <map>

namespace {

// One state of the application with the answers expected in it. The map lists just the tags worth
// checking there; a tag left out is not tested in that situation.
struct Situation {
    const char* name;
    int photos;
    int phase;
    int mergeSteps;   // additions to the stitch result
    bool selected;    // a photo has the focus
    int zoomSteps;    // up (+) or down (-) from the phase's 25 %
    std::map<int, bool> enabled;
};

// Every tag of the validation table, in each situation that tells its rule apart.
const Situation kSituations[] = {
    {"no photos", 0, 0, 0, false, 0,
     {{2, false}, {4, false}, {100, true}, {200, true}, {201, true}, {202, false}, {203, true}, {300, false},
      {301, false}, {302, false}, {303, false}, {304, false}, {305, false}, {310, false}, {313, false},
      {400, false}, {401, false}, {402, false}, {500, false}, {501, false}, {502, false}, {601, true}}},
    {"one photo", 1, 0, 0, false, 0,
     {{300, true}, {301, false}, {302, false}, {303, true}, {304, true}, {305, false}, {311, true}, {400, true},
      {401, true}, {2, false}, {4, false}}},
    {"two photos, one selected", 2, 0, 0, true, 0,
     {{301, true}, {302, true}, {305, true}, {2, true}, {4, true}, {200, true}, {202, false}, {500, false}}},
    {"arrange at 200 %", 2, 0, 0, false, 3, {{400, false}, {401, true}}},
    {"arrange at 10 %", 2, 0, 0, false, -1, {{400, true}, {401, false}}},
    {"stitch before merging", 2, 1, 0, false, 0,
     {{500, true}, {501, true}, {402, false}, {200, false}, {300, false}, {304, false}, {201, true}, {203, true},
      {202, false}, {502, false}}},
    {"stitch after merging", 2, 1, 1, false, 0, {{500, false}, {501, true}, {402, true}}},
    // A merge that stopped short may go on: Start stays, as the toolbar's does.
    {"stitch after a partial merge", 3, 1, 1, false, 0, {{500, true}, {501, true}, {402, true}}},
    {"stitch at 200 %", 2, 1, 0, false, 3, {{400, false}, {401, true}}},
    {"save", 2, 2, 1, true, 0,
     {{202, true}, {502, true}, {500, false}, {501, false}, {402, false}, {200, false}, {2, false}, {305, false},
      {201, true}, {203, true}, {100, true}, {601, true}}},
};

class MenuValidationTest : public ShellTest {
protected:
    CMenuBarCntr* menus() { return nib()->menuBar(); }
    // Finds an item by its tag; null when no item carries it, which the caller has to check before
    // use.
    QAction* item(int tag)
    {
        for (QAction* action : menus()->allItems()) {
            if (MenuItemTag(action) == tag)
                return action;
        }
        return nullptr;
    }
    // Brings a started application into the situation. The order matters: the tab of the last
    // phase opens only once something is stitched, and the zoom steps go to the controller of the
    // phase in front, so they come after the tab.
    void enter(const Situation& s)
    {
        openPhotos(s.photos);
        // Opening selects the first photo; the situation says whether one stays selected.
        CQLTImageModel::GetCurrent()->setSelectAll(false);
        if (s.selected && s.photos > 0)
            CQLTImageModel::GetCurrent()->images().first()->setSelected(true);
        makeStitched(s.mergeSteps);
        if (s.phase > 0)
            clickTab(s.phase);
        CQLPhaseCntr* phase = menus()->getControl();
        // At most one of the two loops runs, depending on the sign. From 25 %, three steps up
        // reach 200 % and one step down reaches 10 %, the ends where tag 400 or 401 is refused.
        for (int i = 0; i < s.zoomSteps; ++i)
            phase->clickZoomUp();
        for (int i = 0; i > s.zoomSteps; --i)
            phase->clickZoomDown();
    }
};

}  // namespace

TEST_F(MenuValidationTest, EveryItemIsEnabledByTheRulesOfItsPhaseAndState)
{
    for (const Situation& s : kSituations) {
        // Each situation gets its own start, since photographs, stitch result and zoom would
        // otherwise carry over from the one before.
        startApplication();
        enter(s);
        for (const auto& [tag, enabled] : s.enabled) {
            QAction* action = item(tag);
            ASSERT_TRUE(action) << tag;
            // Tags 304, 305 and 600 are answered by the application's delegate and the others by
            // the menu bar's controller, so the question has to go to the object that knows the
            // rule.
            const bool answer = tag == 304 || tag == 305 || tag == 600 ? menus()->_delegate->validateMenuItem(action)
                                                                       : menus()->validateMenuItem(action);
            EXPECT_EQ(answer, enabled) << s.name << ": tag " << tag << " " << action->text().toStdString();
        }
        // The menu's Start and the toolbar's follow one state.
        if (s.phase == 1) {
            // The toolbar button keeps the state of its last update, so it is refreshed before
            // being compared with the menu's fresh answer.
            nib()->mainController()->controlPanelUpDate();
            EXPECT_EQ(menus()->validateMenuItem(item(500)), nib()->mainController()->mQLStitchCntr->mBtnStart->isEnabled())
                << s.name;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MenuValidationTest, CutCopyAndPasteStayDisabledAndOtherTagsNeverPass)
{
    startApplication();
    openPhotos(2);
    for (QAction* action : {menus()->mMenuCut, menus()->mMenuCopy, menus()->mMenuPaste})
        EXPECT_FALSE(menus()->validateMenuItem(action));
    QAction stray;
    // The tag travels in the action's data. One that no rule knows has to be refused, so an item
    // added without a rule stays disabled.
    stray.setData(9999);
    EXPECT_FALSE(menus()->validateMenuItem(&stray));
    // Unlike the single questions above, this writes the answers into the items, so the enabled
    // flags can be read afterwards.
    menus()->validateAllItems();
    EXPECT_FALSE(menus()->mMenuCut->isEnabled());
    EXPECT_TRUE(menus()->mMenuQuit->isEnabled());
}

TEST_F(MenuValidationTest, TheSeamsItemSaysHideWhileTheSeamsShow)
{
    startApplication();
    openPhotos(2);
    clickTab(1);
    // Validating the Start item is enough to renew the title of the seams item: the text is
    // refreshed along with the validation of another tag.
    menus()->validateMenuItem(item(500));
    EXPECT_EQ(menus()->mMenuSeams->text(), platform::LocalizedString("#DisplayMenu_DisplaySeams"));
    CQLTImageModel::GetCurrent()->setDisplayStitch(true);
    menus()->validateMenuItem(item(500));
    EXPECT_EQ(menus()->mMenuSeams->text(), platform::LocalizedString("#HideSeams"));
}

TEST_F(MenuValidationTest, TheDirectionInForceCarriesTheCheckMark)
{
    startApplication();
    openPhotos(2);
    menus()->perform(menus()->mMenuMatrix);
    // The same choice has two numberings: the matrix is position 3 in the control and merge
    // direction 2 in the model.
    EXPECT_EQ(nib()->arrange()->getSelectPosition(), 3);
    EXPECT_EQ(CQLTImageModel::GetCurrent()->getMergeDir(), 2);
    // Validating one direction item sets the marks of its siblings too, so the matrix item is
    // checked without being validated itself.
    menus()->validateMenuItem(menus()->mMenuHorizontal);
    EXPECT_FALSE(menus()->mMenuHorizontal->isChecked());
    EXPECT_TRUE(menus()->mMenuMatrix->isChecked());
    EXPECT_FALSE(menus()->mMenu360d->isChecked());
}

TEST_F(MenuValidationTest, AStaleShortcutDoesNotRunACommandItsItemWouldRefuse)
{
    startApplication();
    openPhotos(2);
    clickTab(1);
    menus()->mMenuSelectAll->setEnabled(true);  // as a shortcut could find it before validation
    menus()->perform(menus()->mMenuSelectAll);
    // Had the command run, both photographs would be selected and the count would be 2.
    EXPECT_EQ(CQLTImageModel::GetCurrent()->selectedImageCount(), 1);  // the one the open selected
    // Performing validates the item again first, which also takes back the enabled flag forced on
    // above.
    EXPECT_FALSE(menus()->mMenuSelectAll->isEnabled());
}

TEST_F(MenuValidationTest, OpenMergedImageHandsTheChosenFilesToTheViewer)
{
    startApplication();
    NotificationLog log({platform::notify::kOpenDocuments});
    // With no answer set the fake panel counts the request and returns as cancelled, so no
    // notification may follow.
    menus()->perform(menus()->mMenuMergedImage);  // the panel is cancelled
    EXPECT_EQ(panels.openPanels, 1);
    EXPECT_EQ(log.all(), QStringList());

    const QString pano = writePhoto("pano.jpg");
    panels.openAnswer = QStringList{pano};
    menus()->perform(menus()->mMenuMergedImage);
    EXPECT_EQ(log.count(platform::notify::kOpenDocuments), 1);
    // The launch shows that the notification was not only posted but also taken up by the
    // application and passed on to the viewer.
    EXPECT_EQ(launches, QStringList({"xdg-open " + pano}));
    EXPECT_TRUE(alerts.shown.empty());

    // The panel's filter is named and offers the still types a panorama is saved as; no cursors
    // or icons.
    const platform::OpenPanelRequest& request = panels.lastOpen;
    EXPECT_EQ(request.extensionsDescription, platform::LocalizedString("#OpenPanel_PanoramasFilter"));
    EXPECT_FALSE(request.allFilesDescription.isEmpty());
    for (const char* offered : {"jpg", "jpeg", "tif", "tiff", "bmp", "pct"})
        EXPECT_TRUE(request.extensions.contains(offered)) << offered;
    // These types must stay out of the filter even if the program can read some of them as
    // pictures.
    for (const char* never : {"cur", "ico", "svg", "mov"})
        EXPECT_FALSE(request.extensions.contains(never)) << never;
}
