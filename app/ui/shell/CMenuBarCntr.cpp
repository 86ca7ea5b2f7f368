/*
 * Builds the menu bar with untitled items and routes their commands to a phase, the delegate, the
 * main controller or a shared window. m_itemInfo joins an action to whoever answers for its
 * enabled state and to what it runs; the tag in the action's data picks the case in
 * validateMenuItem(). State is asked for afresh when a menu opens and again in perform() just
 * before a command runs, so both follow the current tab and model. The controllers are outlets
 * filled in after construction, and menuSetup() then gives texts, icons and a first validation.
 */
#include "CMenuBarCntr.h"

#include "CPanoquiltCntr.h"
#include "CQLTAppDelegator.h"
#include "CQLTApplication.h"
#include "controls/CToolBarTabViewCntr.h"
#include "dialogs/Help/CAboutBoxWinCtrl.h"
#include "dialogs/Help/HelpCntr.h"
#include "model/CQLTImageModel.h"
#include "phases/CQLSaveCntr.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLStitchCntr.h"
#include "SaveTypes.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/PanelService.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// A null item gives 0, a tag that matches no case in validateMenuItem() and so counts as disabled.
int MenuItemTag(const QAction* item)
{
    return item ? item->data().toInt() : 0;
}

namespace {

// Tags that say "no tag": the items of the platform's own commands and the separators.
constexpr int kNoTag = -1;

// Null is allowed, so menuSetup() can name items the constructor does not make, such as
// mMenuService, as long as those fields start out null.
void SetTitle(QAction* item, const char* key)
{
    if (item)
        item->setText(platform::LocalizedString(key));
}

void SetTitle(QMenu* menu, const char* key)
{
    if (menu)
        menu->setTitle(platform::LocalizedString(key));
}

}  // namespace

// Items are made without text, which menuSetup() supplies. The commands capture this and read the
// controller pointers when they run, so the outlets may be filled in after construction but before
// the first command.
CMenuBarCntr::CMenuBarCntr(QMainWindow* mainWindow) : _mainWindow(mainWindow)
{
    QMenuBar* bar = mainWindow->menuBar();
    mMenuApplication = bar->addMenu(QString());
    // Tags go by hundreds per menu: 100 application, 200 file, 300 edit, 400 view, 500 merge, 600
    // help. The two rotate items break the pattern with 2 and 4, the same numbers they hand to the
    // arrange page.
    mMenuAbout = addItem(mMenuApplication, 100, Validator::MenuBar, [this] { showAboutDialog(); });
    mMenuPreference = addItem(mMenuApplication, kNoTag, Validator::Platform, [this] { showOptionDialog(); },
                              QKeySequence::Preferences);
    mMenuApplication->addSeparator();
    mMenuHidePanoquilt = addItem(mMenuApplication, kNoTag, Validator::Platform, [this] { _mainWindow->showMinimized(); },
                                 QKeySequence(Qt::CTRL | Qt::Key_H));

    mMenuFile = bar->addMenu(QString());
    mMenuOpen = addItem(mMenuFile, 200, Validator::MenuBar, [this] { openFile(); }, QKeySequence::Open);
    mMenuMergedImage = addItem(mMenuFile, 201, Validator::MenuBar, [this] { openStitchImage(); },
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    mMenuFile->addSeparator();
    mMenuClose = addItem(mMenuFile, kNoTag, Validator::Platform, [] {
        // Closes whichever window is in front, a dialog as well as the main one; the main window
        // ignores the close event and leaves the decision to its controller. There is no active
        // window while another application is in front.
        if (QWidget* window = QApplication::activeWindow())
            window->close();
    }, QKeySequence::Close);
    mMenuSave = addItem(mMenuFile, 202, Validator::MenuBar, [this] { saveImage(); }, QKeySequence::Save);
    mMenuFile->addSeparator();
    mMenuOption = addItem(mMenuFile, 203, Validator::MenuBar, [this] { showOptionDialog(); });
    mMenuFile->addSeparator();
    mMenuQuit = addItem(mMenuFile, kNoTag, Validator::Platform, [] { CQLTApplication::terminate(); }, QKeySequence::Quit);

    mMenuEdit = bar->addMenu(QString());
    // With no command, and a tag of -1 that falls to the default case of validateMenuItem(), Cut,
    // Copy and Paste stay disabled.
    mMenuCut = addItem(mMenuEdit, kNoTag, Validator::MenuBar, {}, QKeySequence::Cut);
    mMenuCopy = addItem(mMenuEdit, kNoTag, Validator::MenuBar, {}, QKeySequence::Copy);
    mMenuPaste = addItem(mMenuEdit, kNoTag, Validator::MenuBar, {}, QKeySequence::Paste);
    // For Clear and Select All validate() puts the question to the delegate, not to cases 305 and
    // 304 of validateMenuItem().
    mMenuClear = addItem(mMenuEdit, 305, Validator::Delegate, [this] { _delegate->delete_(); }, QKeySequence::Delete);
    mMenuSelectAll = addItem(mMenuEdit, 304, Validator::Delegate, [this] { _delegate->selectAll(); },
                             QKeySequence::SelectAll);
    mMenuEdit->addSeparator();
    mMenuArrangeSubmenu = new QMenu(mainWindow);
    mMenuArrange = mMenuArrangeSubmenu->menuAction();
    // The submenu brings its own action, so addItem() is not used and the tag and both
    // registrations are made by hand. Without them the action would not be validated and would
    // stay enabled on the other tabs. It has no command, as choosing it just opens the submenu.
    mMenuArrange->setData(303);
    m_items << mMenuArrange;
    m_itemInfo.insert(mMenuArrange, {Validator::MenuBar, {}});
    mMenuEdit->addMenu(mMenuArrangeSubmenu);
    // Tags 310 to 313 stand for positions 1 to 4; changeImagePos() subtracts 309.
    mMenuHorizontal = addItem(mMenuArrangeSubmenu, 310, Validator::MenuBar, [this] { changeImagePos(310); });
    mMenuVertical = addItem(mMenuArrangeSubmenu, 311, Validator::MenuBar, [this] { changeImagePos(311); });
    mMenuMatrix = addItem(mMenuArrangeSubmenu, 312, Validator::MenuBar, [this] { changeImagePos(312); });
    mMenu360d = addItem(mMenuArrangeSubmenu, 313, Validator::MenuBar, [this] { changeImagePos(313); });
    for (QAction* direction : {mMenuHorizontal, mMenuVertical, mMenuMatrix, mMenu360d})
        direction->setCheckable(true);
    mMenuSwitch = addItem(mMenuEdit, 301, Validator::MenuBar, [this] { reverseItem(); });
    mMenuClearSelectImage = addItem(mMenuEdit, 302, Validator::MenuBar, [this] { clearSelectedItems(); });
    mMenuClearAll = addItem(mMenuEdit, 300, Validator::MenuBar, [this] { clearAllItems(); });
    mMenuEdit->addSeparator();
    mMenuM90Rotate = addItem(mMenuEdit, 2, Validator::MenuBar, [this] { rotateImage(2); }, QKeySequence(Qt::CTRL | Qt::Key_L));
    mMenu90Rotate = addItem(mMenuEdit, 4, Validator::MenuBar, [this] { rotateImage(4); }, QKeySequence(Qt::CTRL | Qt::Key_R));

    mMenuView = bar->addMenu(QString());
    mMenuEnlarge = addItem(mMenuView, 400, Validator::MenuBar, [this] { zoomIn(); }, QKeySequence::ZoomIn);
    mMenuReduce = addItem(mMenuView, 401, Validator::MenuBar, [this] { zoomOut(); }, QKeySequence::ZoomOut);
    mMenuView->addSeparator();
    mMenuSeams = addItem(mMenuView, 402, Validator::MenuBar, [this] { displayStitchView(); });

    mMenuMerge = bar->addMenu(QString());
    mMenuStart = addItem(mMenuMerge, 500, Validator::MenuBar, [this] { stitchStart(); },
                         QKeySequence(Qt::CTRL | Qt::Key_Return));
    mMenuMergeSettings = addItem(mMenuMerge, 501, Validator::MenuBar, [this] { stitchSetting(); });
    mMenuAdjustImage = addItem(mMenuMerge, 502, Validator::MenuBar, [this] { imageAdjust(); });

    mMenuWindow = bar->addMenu(QString());
    mMenuWindowMinimize = addItem(mMenuWindow, kNoTag, Validator::Platform, [this] { _mainWindow->showMinimized(); },
                                  QKeySequence(Qt::CTRL | Qt::Key_M));
    mMenuWindowZoom = addItem(mMenuWindow, kNoTag, Validator::Platform, [this] {
        if (_mainWindow->isMaximized())
            _mainWindow->showNormal();
        else
            _mainWindow->showMaximized();
    });
    mMenuWindow->addSeparator();
    mMenuAllFront = addItem(mMenuWindow, kNoTag, Validator::Platform, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isWindow())
                window->raise();
        }
    });

    mMenuHelp = bar->addMenu(QString());
    mMenuQLHelp = addItem(mMenuHelp, 601, Validator::MenuBar, [this] { showHelp(); }, QKeySequence::HelpContents);
    mMenuHints = addItem(mMenuHelp, kNoTag, Validator::Platform, [this] { showHelp(); });
    mMenuHelp->addSeparator();
    mMenuGuidance = addItem(mMenuHelp, 600, Validator::Delegate, [this] { _delegate->ShowGuidance(); });
    mMenuGuidance->setCheckable(true);

    for (QMenu* menu : {mMenuApplication, mMenuFile, mMenuEdit, mMenuArrangeSubmenu, mMenuView, mMenuMerge, mMenuWindow,
                        mMenuHelp}) {
        // aboutToShow comes before the menu is drawn, so the items appear in their current state.
        // Separators have no entry in m_itemInfo and are left as they are.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* item : menu->actions()) {
                if (m_itemInfo.contains(item))
                    item->setEnabled(validate(item));
            }
        });
    }
}

QAction* CMenuBarCntr::addItem(QMenu* menu, int tag, Validator validator, std::function<void()> command,
                               const QKeySequence& shortcut)
{
    QAction* item = menu->addAction(QString());
    item->setData(tag);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    m_items << item;
    // perform() finds the command through the action pointer, so an item must be registered here
    // to do anything; one without an entry is refused by validate().
    m_itemInfo.insert(item, {validator, std::move(command)});
    connect(item, &QAction::triggered, this, [this, item] {
        // The item's mark belongs to its validation; undo the toggle the trigger made, so the
        // command sees the mark the user saw.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        perform(item);
    });
    return item;
}

// Run it after the outlets are connected: the validation at the end reads the tabs, the phases and
// the model. It may run again, since it only sets texts, icons and states.
void CMenuBarCntr::menuSetup()
{
    SetTitle(mMenuApplication, "#Panoquilt");
    SetTitle(mMenuAbout, "#AppleMenu_AboutPanoquilt");
    SetTitle(mMenuPreference, "#MainMenu.nib_Preferences");
    SetTitle(mMenuService, "#MainMenu.nib_Services1");
    SetTitle(mMenuHidePanoquilt, "#MainMenu.nib_HidePanoquilt");
    SetTitle(mMenuHideOther, "#MainMenu.nib_HideOthers");
    SetTitle(mMenuDisplayAll, "#MainMenu.nib_ShowAll");
    SetTitle(mMenuFile, "#FileMenu_File");
    SetTitle(mMenuOpen, "#FileMenu_Open");
    SetTitle(mMenuMergedImage, "#FileMenu_OpenMergedImage");
    SetTitle(mMenuClose, "#FileMenu_Close");
    SetTitle(mMenuSave, "#FileMenu_Save");
    SetTitle(mMenuOption, "#FileMenu_Options");
    SetTitle(mMenuQuit, "#FileMenu_Quit");
    SetTitle(mMenuEdit, "#EditMenu_Edit");
    SetTitle(mMenuArrange, "#EditMenu_Arrange");
    SetTitle(mMenuCut, "#EditMenu_Cut");
    SetTitle(mMenuCopy, "#EditMenu_Copy");
    SetTitle(mMenuPaste, "#EditMenu_Paste");
    SetTitle(mMenuClear, "#EditMenu_Clear");
    SetTitle(mMenuSelectAll, "#EditMenu_SelectAll");
    SetTitle(mMenuSwitch, "#EditMenu_Switch");
    SetTitle(mMenuClearSelectImage, "#EditMenu_ClearSelectedImageS");
    SetTitle(mMenuClearAll, "#EditMenu_ClearAll");
    SetTitle(mMenuM90Rotate, "#EditMenu_Rotate90DegreesCounterclockwise");
    SetTitle(mMenu90Rotate, "#EditMenu_Rotate90DegreesClockwise");
    SetTitle(mMenuView, "#DisplayMenu_View");
    SetTitle(mMenuEnlarge, "#DisplayMenu_Enlarge");
    SetTitle(mMenuReduce, "#DisplayMenu_Reduce");
    SetTitle(mMenuSeams, "#DisplayMenu_DisplaySeams");
    SetTitle(mMenuMerge, "#StitchMenu_Merge");
    SetTitle(mMenuStart, "#StitchMenu_Start");
    SetTitle(mMenuMergeSettings, "#StitchMenu_MergeSettings");
    SetTitle(mMenuAdjustImage, "#StitchMenu_AdjustImage");
    SetTitle(mMenuHorizontal, "#MergeDirSubmenu_Horizontal");
    SetTitle(mMenuVertical, "#MergeDirSubmenu_Vertical");
    SetTitle(mMenuMatrix, "#MergeDirSubmenu_Matrix");
    SetTitle(mMenu360d, "#MergeDirSubmenu_360Degrees");
    SetTitle(mMenuWindow, "#MainMenu.nib_Window1");
    SetTitle(mMenuWindowMinimize, "#MainMenu.nib_Minimize");
    SetTitle(mMenuWindowZoom, "#MainMenu.nib_Zoom");
    SetTitle(mMenuAllFront, "#MainMenu.nib_BringAllToFront");
    SetTitle(mMenuHelp, "#MainMenu.nib_Help1");
    SetTitle(mMenuHints, "#HelpMenu_Hints");
    SetTitle(mMenuQLHelp, "#HelpMenu_PanoquiltHelp");
    SetTitle(mMenuGuidance, "#HelpMenu_Guidance");

    // The two arrays run in step, and their order is that of positions 1 to 4, as everywhere the
    // four directions are listed.
    const char* pictures[] = {"horizon", "Vertical", "Tile", "360"};
    QAction* directions[] = {mMenuHorizontal, mMenuVertical, mMenuMatrix, mMenu360d};
    for (int i = 0; i < 4; ++i)
        directions[i]->setIcon(QIcon(QPixmap::fromImage(platform::ImageNamed(pictures[i]))));
    mMenuHorizontal->setChecked(true);
    // This also sets the four direction marks from appliedPosition(), so a 1 there leaves the tick
    // on Horizontal.
    validateAllItems();
}

void CMenuBarCntr::setMenuGuidanceState(bool shown)
{
    // setChecked() does not emit triggered, so the guidance command is not run by this.
    mMenuGuidance->setChecked(shown);
}

CQLPhaseCntr* CMenuBarCntr::getControl() const
{
    // -1 stands in for a missing tab controller and, like an unknown tab, gives null, which
    // callers must check.
    switch (_tabCtrl ? _tabCtrl->getCurrentTab() : -1) {
    case 0: return _selectCtrl;
    case 1: return _stitchCtrl;
    case 2: return _saveCtrl;
    default: return nullptr;
    }
}

bool CMenuBarCntr::validate(QAction* item)
{
    auto it = m_itemInfo.find(item);
    if (it == m_itemInfo.end())
        return false;
    switch (it->validator) {
    case Validator::MenuBar: return validateMenuItem(item);
    case Validator::Delegate: return _delegate && _delegate->validateMenuItem(item);
    case Validator::Platform: return true;
    }
    return false;
}

// More than a query: each call refreshes the seams title, and a call for one of the directions
// resets the four marks. The rules combine the current tab, the image count, the focused image,
// the zoom and the merge state, gathered first so that a missing model or controller turns into 0,
// false or -1 instead of a null access.
bool CMenuBarCntr::validateMenuItem(QAction* item)
{
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    SetTitle(mMenuSeams, model && model->isDisplayStitch() ? "#HideSeams" : "#DisplayMenu_DisplaySeams");

    const int p = _tabCtrl ? _tabCtrl->getCurrentTab() : -1;
    const int n = model ? model->getImgaeCount() : 0;
    const bool f = _selectCtrl && _selectCtrl->getCurrentForcusItem();
    const CQLPhaseCntr* control = getControl();
    const int z = control ? control->getZoomRate() : 0;
    const bool stitched = model && model->isStitched();
    // Start goes by the toolbar's own state: a merge that stopped short may go on.
    const bool finished = model && model->isMergeFinished();

    const int tag = MenuItemTag(item);
    switch (tag) {
    case 2:
    case 4: return p == 0 && f;
    case 100: return true;
    case 200: return p == 0;
    case 201: return true;
    case 202: return p == 2;
    case 203: return true;
    case 300: return p == 0 && n > 0;
    case 301: return p == 0 && n > 1;
    case 302: return p == 0 && f;
    case 303:
    case 304: return p == 0 && n != 0;
    case 305: return p == 0 && f;
    case 310:
    case 311:
    case 312:
    case 313: {
        // One tick, on the direction in force wherever it was chosen; a choice the reset question
        // turned down is not in force.
        // The marks are set here and only here, so the order the items are validated in cannot
        // take the tick away again.
        const int position = _selectCtrl ? _selectCtrl->appliedPosition() : 0;
        QAction* directions[] = {mMenuHorizontal, mMenuVertical, mMenuMatrix, mMenu360d};
        // Position 3 ticks index 2, Matrix; position 0 compares with -1 and ticks none.
        for (int i = 0; i < 4; ++i)
            directions[i]->setChecked(i == position - 1);
        return p == 0 && n != 0;
    }
    // The ends of the zoom range are tested by equality: Enlarge goes off at exactly 200 and
    // Reduce at exactly 10. Without a phase z is 0, so the image count alone decides.
    case 400: return n != 0 && z != 200;
    case 401: return n != 0 && z != 10;
    case 402: return p == 1 && stitched;
    case 500: return p == 1 && !finished;
    case 501: return p == 1;
    case 502: return p == 2;
    case 600: return _delegate && _delegate->validateMenuItem(item);
    case 601: return true;
    default: return false;
    }
}

void CMenuBarCntr::validateAllItems()
{
    // Covers closed menus too, whose items can be reached by shortcut without aboutToShow ever
    // firing.
    for (QAction* item : m_items)
        item->setEnabled(validate(item));
}

void CMenuBarCntr::perform(QAction* item)
{
    // A shortcut may reach an item whose enabled state is stale; ask again before acting.
    if (!validate(item)) {
        item->setEnabled(false);
        return;
    }
    auto it = m_itemInfo.find(item);
    // Cut, Copy, Paste and the submenu's action hold an empty function, and calling one would
    // throw std::bad_function_call.
    if (it != m_itemInfo.end() && it->command)
        it->command();
}

void CMenuBarCntr::showAboutDialog()
{
    // There is one shared box: choosing About again brings the open window to the front, which
    // show() alone would not do.
    CAboutBoxWinCtrl* about = CAboutBoxWinCtrl::sharedAboutBox();
    about->show();
    about->raise();
    about->activateWindow();
}

void CMenuBarCntr::openFile()
{
    _selectCtrl->clickFileOpen();
}

void CMenuBarCntr::openStitchImage()
{
    platform::OpenPanelRequest request;
    request.allowsMultipleSelection = true;
    // The still panoramas this program saves, which the viewer is handed: not cursors, icons or
    // drawings, which no panorama is saved as.
    int count = 0;
    const save::SaveTypeRow* rows = save::SaveTypeRows(&count);
    for (int i = 0; i < count; ++i)
        if (rows[i].type != save::SaveType::QuickTimeVR)
            request.extensions << platform::AcceptedExtensions(rows[i].extension);
    request.extensionsDescription = platform::LocalizedString("#OpenPanel_PanoramasFilter");
    request.allFilesDescription = platform::LocalizedString("#OpenPanel_AllFilesFilter");
    const auto paths = platform::PanelService::shared().runOpenPanel(request);
    if (!paths)
        return;
    // Opening is left to the observers of kOpenDocuments, which get the paths under kFileNames;
    // this method ends with the posting.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kOpenDocuments, this,
                                                                       {{platform::notify::kFileNames, *paths}});
}

void CMenuBarCntr::saveImage()
{
    _saveCtrl->clickSave();
}

void CMenuBarCntr::showOptionDialog()
{
    mQLCntr->showOptionDialog();
}

// Asks for a direction and then shows the one that came into force. Tag 312 gives position 3 and
// ticks Matrix; if the change is declined and appliedPosition() still says 1, the last loop puts
// the tick back on Horizontal.
void CMenuBarCntr::changeImagePos(int tag)
{
    QAction* directions[] = {mMenuHorizontal, mMenuVertical, mMenuMatrix, mMenu360d};
    for (QAction* direction : directions)
        direction->setChecked(false);
    const int position = (tag >= 310 && tag <= 313) ? tag - 309 : 0;
    if (position >= 1)
        directions[position - 1]->setChecked(true);
    // The position must be set first, as setImagePosition() takes no argument and works from what
    // was selected.
    _selectCtrl->setSelectPosition(position);
    _selectCtrl->setImagePosition();
    // A choice the reset question turned down leaves the tick where the direction is.
    const int applied = _selectCtrl->appliedPosition();
    for (int i = 0; i < 4; ++i)
        directions[i]->setChecked(i == applied - 1);
}

void CMenuBarCntr::reverseItem()
{
    _selectCtrl->clickReverseItem();
}

void CMenuBarCntr::clearAllItems()
{
    _selectCtrl->clearAllItems();
    _selectCtrl->controlPanelUpDate();
}

void CMenuBarCntr::clearSelectedItems()
{
    _selectCtrl->clearSelectedItems();
    _selectCtrl->controlPanelUpDate();
}

void CMenuBarCntr::rotateImage(int tag)
{
    _selectCtrl->clickRotateImage(tag);
}

void CMenuBarCntr::zoomIn()
{
    // Goes to whichever phase is on the current tab; without one the command does nothing.
    if (CQLPhaseCntr* control = getControl())
        control->clickZoomUp();
}

void CMenuBarCntr::zoomOut()
{
    if (CQLPhaseCntr* control = getControl())
        control->clickZoomDown();
}

void CMenuBarCntr::displayStitchView()
{
    // The item's title is not changed here; the next validateMenuItem() call takes it from the
    // model's isDisplayStitch().
    _stitchCtrl->clickDisplayStitchView();
}

void CMenuBarCntr::stitchStart()
{
    _stitchCtrl->clickStart();
}

void CMenuBarCntr::stitchSetting()
{
    _stitchCtrl->clickStitchSetting();
}

void CMenuBarCntr::imageAdjust()
{
    _saveCtrl->clickAdjust();
}

void CMenuBarCntr::showHelp()
{
    CQLPhaseCntr* control = getControl();
    // The current phase's window is handed over, or the main window when no phase is current. The
    // second argument is true when that window is not the active one, and false for a null window.
    QWidget* outer = control ? control->window() : _mainWindow;
    HelpCntr::sharedHelpCntr()->showHelpWindowWithOuterWindow(outer, outer && !outer->isActiveWindow());
}
