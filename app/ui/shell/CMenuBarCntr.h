// The application's main menu: titles of every menu and item, the commands they run, and which
// of them are enabled in the current phase and state.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>

#include <functional>

class CPanoquiltCntr;
class CQLPhaseCntr;
class CQLSaveCntr;
class CQLSelectPositionCntr;
class CQLStitchCntr;
class CQLTAppDelegator;
class CToolBarTabViewCntr;
class QAction;
class QMainWindow;
class QMenu;

class CMenuBarCntr : public QObject {
public:
    // Builds the menus on the window's menu bar, with their tags and shortcuts.
    explicit CMenuBarCntr(QMainWindow* mainWindow);

    // Outlets.
    QAction *mMenuAbout, *mMenuPreference, *mMenuService = nullptr, *mMenuHidePanoquilt, *mMenuHideOther = nullptr,
                                          *mMenuDisplayAll = nullptr;
    QMenu* mMenuFile;
    QAction *mMenuOpen, *mMenuOption, *mMenuClose, *mMenuSave;
    QMenu* mMenuEdit;
    QAction *mMenuArrange, *mMenuHorizontal, *mMenuVertical, *mMenuMatrix, *mMenu360d, *mMenuCopy, *mMenuCut,
        *mMenuClear, *mMenuSelectAll, *mMenuSwitch, *mMenuClearAll, *mMenuClearSelectImage, *mMenu90Rotate,
        *mMenuM90Rotate;
    QMenu* mMenuView;
    QAction *mMenuSeams, *mMenuReduce, *mMenuEnlarge;
    QMenu* mMenuMerge;
    QAction *mMenuStart, *mMenuMergeSettings, *mMenuAdjustImage;
    QMenu* mMenuWindow;
    QAction *mMenuWindowMinimize, *mMenuWindowZoom, *mMenuAllFront;
    QMenu* mMenuHelp;
    QAction *mMenuQLHelp, *mMenuGuidance;
    QAction *mMenuMergedImage, *mMenuPaste, *mMenuQuit, *mMenuHints;
    QMenu* mMenuApplication;
    QMenu* mMenuArrangeSubmenu;
    CPanoquiltCntr* mQLCntr = nullptr;
    CQLSelectPositionCntr* _selectCtrl = nullptr;
    CQLStitchCntr* _stitchCtrl = nullptr;
    CQLSaveCntr* _saveCtrl = nullptr;
    CToolBarTabViewCntr* _tabCtrl = nullptr;
    QMainWindow* _mainWindow;
    CQLTAppDelegator* _delegate = nullptr;

    void menuSetup();
    void setMenuGuidanceState(bool shown);
    CQLPhaseCntr* getControl() const;
    bool validateMenuItem(QAction* item);

    // Enables and marks every item as its validator says; also done each time a menu opens.
    void validateAllItems();
    // What choosing the item does: runs its command when its validator lets it.
    void perform(QAction* item);

    // Actions.
    void showAboutDialog();
    void openFile();
    void openStitchImage();
    void saveImage();
    void showOptionDialog();
    void changeImagePos(int tag);
    void reverseItem();
    void clearAllItems();
    void clearSelectedItems();
    void rotateImage(int tag);
    void zoomIn();
    void zoomOut();
    void displayStitchView();
    void stitchStart();
    void stitchSetting();
    void imageAdjust();
    void showHelp();

    QList<QAction*> allItems() const { return m_items; }

private:
    enum class Validator { MenuBar, Delegate, Platform };
    struct Item {
        Validator validator;
        std::function<void()> command;
    };

    QAction* addItem(QMenu* menu, int tag, Validator validator, std::function<void()> command,
                     const QKeySequence& shortcut = QKeySequence());
    bool validate(QAction* item);

    QList<QAction*> m_items;
    QHash<QAction*, Item> m_itemInfo;
};

// Menu items carry their tag as their data.
int MenuItemTag(const QAction* item);
