/*
 * Walks the running application through its three phases, menus and dialogs, collects the texts
 * they show, and fails if a string lookup missed or a shown text contains '#', the mark that
 * begins the string keys. VisibleTexts and MenuTexts do the collecting, while a miss observer
 * installed before the application starts records failed lookups. A second test loads the bundle's
 * strings file directly and checks its entries without any window.
 */
#include "controls/CTabButton.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarPopUpButton.h"
#include "dialogs/AdjustingDialog/CAdjustingDialogCntr.h"
#include "dialogs/AdjustingDialog/CAdjustingDialogWinCntr.h"
#include "dialogs/CompressionDialog/CQLTCompressionDialog.h"
#include "dialogs/Help/CAboutBoxWinCtrl.h"
#include "dialogs/Help/HelpWindowCntr.h"
#include "dialogs/OptionDialog/COptionDialogCntr.h"
#include "dialogs/OptionDialog/COptionDialogWinCntr.h"
#include "phases/CQLTSaveTypeCtrl.h"
#include "shell/CMainNib.h"
#include "shell/CMainWindow.h"
#include "shell/CMenuBarCntr.h"
#include "shell/CSplashWindowCtrl.h"
#include "ui/MainBundle.h"
#include "ui/StringsTable.h"

#include "ShellFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// Every text a user can see on a window and its children, as shown.
QStringList VisibleTexts(QWidget* window)
{
    QStringList texts{window->windowTitle(), window->toolTip()};
    // The search is recursive and includes hidden children, so pages that are not in front are
    // read too. The window itself is not among its results, which is why its title and tooltip are
    // taken first.
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        texts << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        // Only the first column is read, and item() returns null for a cell never filled, so each
        // row needs an item there.
        if (auto* table = qobject_cast<QTableWidget*>(widget))
            for (int row = 0; row < table->rowCount(); ++row)
                texts << table->item(row, 0)->text();
        if (auto* edit = qobject_cast<QTextEdit*>(widget))
            texts << edit->toPlainText();
        if (auto* toolbar = dynamic_cast<CToolBarButton*>(widget))
            texts << toolbar->cell()->getTitleName();
        if (auto* popUp = dynamic_cast<CToolBarPopUpButton*>(widget))
            texts << popUp->cell()->getTitleName(popUp);
        if (auto* tab = dynamic_cast<CTabButton*>(widget))
            texts << tab->getTitleName();
    }
    return texts;
}

// Goes depth first: the menu's title, then each action, with a submenu's texts right after the
// action that opens it.
QStringList MenuTexts(QMenu* menu)
{
    QStringList texts{menu->title()};
    for (QAction* action : menu->actions()) {
        texts << action->text() << action->toolTip();
        if (action->menu())
            texts << MenuTexts(action->menu());
    }
    return texts;
}

class StringsCoverageTest : public ShellTest {};

}  // namespace

TEST_F(StringsCoverageTest, NoVisibleTextFallsBackToItsKey)
{
    QStringList misses;
    // The observer holds a reference to the local list, so it has to be removed before this test
    // returns.
    platform::StringsTable::setMissObserver([&](const QString& key) { misses << key; });
    startApplication();
    QStringList texts;
    openPhotos(2);
    // Stitching comes before saving because the Save tab needs a finished stitch; for two photos
    // the single merge step made for phase 1 is enough.
    for (int phase : {1, 2, 0}) {
        makeStitched(phase == 1 ? 1 : 0);
        clickTab(phase);
        texts << VisibleTexts(nib()->mainWindow());
    }
    for (QAction* action : nib()->mainWindow()->menuBar()->actions())
        if (action->menu())
            texts << MenuTexts(action->menu());
    // The menus are read again after validation, so a caption that validation changes is covered
    // in both forms.
    nib()->menuBar()->validateAllItems();
    for (QMenu* menu : nib()->mainWindow()->findChildren<QMenu*>())
        texts << MenuTexts(menu);

    COptionDialogCntr::sharedOptionDialogCntr();
    texts << VisibleTexts(COptionDialogWinCntr::sharedOptionDialogWinCntr());
    HelpWindowCntr* help = HelpWindowCntr::sharedHelpWindowCntr();
    help->showHelpWindowWithOuterWindow(nib()->mainWindow(), false);
    texts << VisibleTexts(help);
    // The text view holds one topic at a time, so each row is selected and read in turn.
    for (int row = 0; row < help->numberOfRowsInTableView(); ++row) {
        help->tableView()->selectRow(row);
        texts << help->textView()->toPlainText();
    }
    texts << VisibleTexts(CAboutBoxWinCtrl::sharedAboutBox());
    CSplashWindowCtrl splash;
    splash.doModal();
    texts << VisibleTexts(splash.window());
    // The save phase's dialogs and the save panel's accessory.
    CAdjustingDialogCntr::sharedAdjustingDialogCntr()->myWinCntr->switchDisplayFormatVisible(true);
    texts << VisibleTexts(CAdjustingDialogWinCntr::sharedAdjustingDialogWinCntr());
    CQLTCompressionDialog compression(QImage(32, 32, QImage::Format_RGB32), save::MovieSettings{});
    texts << VisibleTexts(&compression);
    CQLTSaveTypeCtrl saveType;
    saveType.setupView();
    texts << VisibleTexts(saveType.saveTypeView());

    // Removed before the releases below. A fatal ASSERT added above this line would return early
    // and leave the observer with a dangling reference.
    platform::StringsTable::setMissObserver({});
    CAdjustingDialogCntr::releaseShared();
    HelpWindowCntr::releaseShared();
    COptionDialogCntr::releaseShared();
    CAboutBoxWinCtrl::releaseShared();

    // The two checks complement each other: the list catches a failed lookup whose text was never
    // collected, the '#' search a key shown without being looked up.
    EXPECT_EQ(misses, QStringList());
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains('#')) << text.toStdString();
}

TEST_F(StringsCoverageTest, TheBundlesStringsFileIsWellFormedAndKeyedByHash)
{
    const QString file = platform::MainBundle::pathForResource("Localizable", "strings");
    ASSERT_FALSE(file.isEmpty());
    const platform::StringsTable table = platform::StringsTable::load(file);
    EXPECT_TRUE(table.errors().isEmpty()) << table.errors().join("; ").toStdString();
    // A lower bound notices a file that was read only in part, yet lets strings be added freely.
    EXPECT_GT(table.size(), 200);
    for (const QString& key : table.keys()) {
        EXPECT_TRUE(key.startsWith('#')) << key.toStdString();
        EXPECT_FALSE(table.text(key).isEmpty()) << key.toStdString();
    }
}
