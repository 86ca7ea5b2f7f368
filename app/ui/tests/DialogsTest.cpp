/*
 * Drives the options dialog, the help and the about box through their shared controllers, and
 * checks that quitting releases these together with the adjusting dialog. A modal dialog blocks
 * its caller, so each test queues its clicks with a timer before opening one, and they run inside
 * the dialog's own event loop. Some tests swap the string table or the bundle first, so that pages
 * and version texts are known. The shared controllers would outlive a test, so the teardown
 * releases them.
 */
#include "dialogs/AdjustingDialog/CAdjustingDialogCntr.h"
#include "dialogs/AdjustingDialog/CAdjustingDialogWinCntr.h"
#include "dialogs/Help/CAboutBoxWinCtrl.h"
#include "dialogs/Help/HelpCntr.h"
#include "dialogs/Help/HelpWindowCntr.h"
#include "dialogs/OptionDialog/COptionDialogCntr.h"
#include "dialogs/OptionDialog/COptionDialogModel.h"
#include "dialogs/OptionDialog/COptionDialogWinCntr.h"
#include "model/CQLTImageModel.h"
#include "prefs/CPreferences.h"
#include "shell/CMainNib.h"
#include "shell/CMainWindow.h"
#include "shell/CMenuBarCntr.h"
#include "shell/SharedWindows.h"
#include "ui/MainBundle.h"
#include "ui/StringsTable.h"
#include "ui/UserDefaults.h"

#include "ShellFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

class DialogsTest : public ShellTest {
protected:
    void TearDown() override
    {
        // Goes before the base teardown, so that no shared window outlives what the base takes
        // down or carries its state into the next test.
        ReleaseSharedWindowControllers();
        ShellTest::TearDown();
    }

    // Runs the options dialog, choosing the item and pressing the button once it is up.
    int runOptions(int item, bool ok)
    {
        COptionDialogWinCntr* window = COptionDialogWinCntr::sharedOptionDialogWinCntr();
        // showDialog() below blocks until a button ends it, so the choice is queued first. The
        // item shown on opening is noted before it is changed, which lets a test see what the
        // dialog started with.
        QTimer::singleShot(0, window, [window, item, ok, this] {
            shownItem = window->mPopUpMiddleSize->currentIndex();
            window->mPopUpMiddleSize->setCurrentIndex(item);
            (ok ? window->mBtnOK : window->mBtnCancel)->click();
        });
        COptionDialogCntr* options = COptionDialogCntr::sharedOptionDialogCntr();
        options->centeringWindow(nib() ? nib()->mainWindow() : nullptr, nullptr);
        // The tests get 1001 from here after OK and 1002 after Cancel.
        return options->showDialog();
    }

    void useStrings(const char* text)
    {
        // Replaces the whole table, so a key that is not in the text is really missing for the
        // code under test.
        platform::StringsTable::setMainTable(platform::StringsTable::parse(text));
    }

    // -1 is no item of the pop-up, so it shows that the queued choice has not run yet.
    int shownItem = -1;
};

}  // namespace

// Items 0, 1 and 2 are the sizes 200, 400 and 800, with 400 in use at the start. OK with the size
// in use stores nothing and stays silent; another size goes to the preferences and raises the
// alert, while the running model keeps its 400 by 400.
TEST_F(DialogsTest, ANewPreviewSizeIsStoredForTheNextStartAndSaidSo)
{
    startApplication();
    EXPECT_EQ(runOptions(1, true), 1001);  // the size in use
    EXPECT_EQ(shownItem, 1);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().hasKey("DefaultMiddleSize"));

    EXPECT_EQ(runOptions(2, true), 1001);
    EXPECT_EQ(alerts.messages(), QStringList({platform::LocalizedString("#WarningMsg_20009")}));
    EXPECT_EQ(CPreferences::sharedPreferences()->middleSize(), 800);
    EXPECT_EQ(CQLTImageModel::GetCurrent()->getMiddleSize(), QSizeF(400, 400));  // until the next start
    EXPECT_FALSE(COptionDialogWinCntr::sharedOptionDialogWinCntr()->isVisible());

    alerts.shown.clear();
    // Picks 200 and cancels: preferences and dialog model both have to stay at 800.
    EXPECT_EQ(runOptions(0, false), 1002);
    EXPECT_EQ(shownItem, 2);  // the model kept the last size chosen with OK
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(CPreferences::sharedPreferences()->middleSize(), 800);
    EXPECT_EQ(COptionDialogModel::sharedOptionDialogModel()->middleSize(), 800);
}

TEST_F(DialogsTest, AnUnknownPreviewSizeIsReportedAndTakenAs400)
{
    // 300 matches no item and falls back to item 1, the one for 400; item 5 does not exist and
    // falls back to 400 itself. Each fallback reports once, which makes the two equal errors
    // below.
    EXPECT_EQ(COptionDialogWinCntr::itemForSize(300), 1);
    EXPECT_EQ(COptionDialogWinCntr::sizeForItem(5), 400);
    EXPECT_EQ(internalErrors, QStringList({"MiddleSizePopUpError!", "MiddleSizePopUpError!"}));
    EXPECT_EQ(COptionDialogWinCntr::itemForSize(800), 2);
    EXPECT_EQ(COptionDialogWinCntr::sizeForItem(0), 200);
}

TEST_F(DialogsTest, HelpPagesAreReadUntilANumberIsMissing)
{
    // Titles decide how far reading goes. Page 04 has a title but no contents, so it stays as a
    // row with empty text and one reported error. Page 06 has no title, so reading stops there
    // with five rows and page 07 is not reached.
    useStrings(R"("#Help_Page01Title" = "One"; "#Help_Page01Contents" = "First";
                  "#Help_Page02Title" = "Two"; "#Help_Page02Contents" = "Second";
                  "#Help_Page03Title" = "Three"; "#Help_Page03Contents" = "Third";
                  "#Help_Page04Title" = "Four";
                  "#Help_Page05Title" = "Five"; "#Help_Page05Contents" = "Fifth";
                  "#Help_Page07Title" = "Seven"; "#Help_Page07Contents" = "Seventh";)");
    HelpWindowCntr* help = HelpWindowCntr::sharedHelpWindowCntr();
    ASSERT_EQ(help->numberOfRowsInTableView(), 5);
    // Rows count from 0, so row 4 is page 05 and row 5 is already past the end. An unknown column
    // or row gives an invalid value rather than an error.
    EXPECT_EQ(help->tableView_objectValueForTableColumn_row("title", 4).toString(), "Five");
    EXPECT_FALSE(help->tableView_objectValueForTableColumn_row("other", 0).isValid());
    EXPECT_FALSE(help->tableView_objectValueForTableColumn_row("title", 5).isValid());
    EXPECT_EQ(help->pages()[3].value("Help_Contents").toString(), "");
    EXPECT_EQ(internalErrors, QStringList({"HelpContentsError"}));

    useStrings(R"("#Other" = "x";)");
    internalErrors.clear();
    // The pages belong to the shared window, so it has to be released before the new table shows.
    // The help pointer above must not be used after this.
    HelpWindowCntr::releaseShared();
    EXPECT_EQ(HelpWindowCntr::sharedHelpWindowCntr()->numberOfRowsInTableView(), 0);
    // Without even a first title the list is empty and the error is a different one from that for
    // missing contents.
    EXPECT_EQ(internalErrors, QStringList({"readHelpTitleError"}));
}

TEST_F(DialogsTest, HelpFromTheMenuIsAWindowAndFromTheOptionsDialogModal)
{
    startApplication();
    CMenuBarCntr* menus = nib()->menuBar();
    // The menu opens the help without a modal session, so the call returns at once and the window
    // can be examined directly.
    menus->perform(menus->mMenuQLHelp);
    HelpWindowCntr* help = HelpWindowCntr::sharedHelpWindowCntr();
    ASSERT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isRunningModal());
    EXPECT_EQ(help->windowModality(), Qt::NonModal);
    EXPECT_EQ(help->tableView()->currentRow(), 0);
    EXPECT_EQ(help->textView()->toPlainText(), platform::LocalizedString("#Help_Page01Contents"));
    EXPECT_EQ(help->windowTitle(), platform::LocalizedString("#HelpWindow_Help"));
    // Selecting a row has to change the text as well; row 2 is page 03.
    help->tableView()->selectRow(2);
    EXPECT_EQ(help->textView()->toPlainText(), platform::LocalizedString("#Help_Page03Contents"));
    menus->perform(menus->mMenuQLHelp);  // once more: the same window, to the front
    EXPECT_EQ(HelpWindowCntr::sharedHelpWindowCntr(), help);
    help->close();

    bool wasModal = false;
    // clickHelp() below returns only when the help is closed, so the check and the close are
    // queued. The modal state is noted first, since it is gone once the window closes.
    QTimer::singleShot(0, help, [&] {
        wasModal = help->isRunningModal() && help->windowModality() == Qt::ApplicationModal;
        help->close();
    });
    COptionDialogWinCntr::sharedOptionDialogWinCntr()->clickHelp();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(help->tableView()->currentRow(), 0);  // a new opening starts at the first page
}

TEST_F(DialogsTest, TheAboutBoxShowsTheLabelTheVersionAndTheLocalizationCount)
{
    QTemporaryDir bundle;
    QDir root(bundle.path());
    // Pads the number to two digits, giving l00.lproj to l11.lproj: twelve folders, which the
    // about box shows as 12L.
    for (int i = 0; i < 12; ++i)
        root.mkpath(QString("Resources/l%1.lproj").arg(i, 2, 10, QChar('0')));
    QFile info(root.filePath("Info"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("CFBundleShortVersionString=3.1\n");
    // Closed so that the version line is on disk before the about box looks for it.
    info.close();
    // The delimiter x is needed because the text contains a closing parenthesis followed by a
    // quote, in "(c)", which would end a plain raw string early.
    useStrings(R"x("#AboutBox_OrvanUtilitiesPanoquiltVersion" = "Panoquilt version "; "#AboutBox_Copyright" = "(c)";)x");
    // Set before the about box is first asked for, so that it is built from this bundle.
    platform::MainBundle::setBundlePath(bundle.path());
    CAboutBoxWinCtrl* about = CAboutBoxWinCtrl::sharedAboutBox();
    // Label, version and count run together; the blank after "version" comes from the label
    // itself.
    EXPECT_EQ(about->mInfoText1->text(), "Panoquilt version 3.1(12L)");
    EXPECT_EQ(about->mInfoText2->text(), "(c)");
    EXPECT_EQ(CAboutBoxWinCtrl::sharedAboutBox(), about);
    CAboutBoxWinCtrl::releaseShared();
    EXPECT_FALSE(CAboutBoxWinCtrl::hasSharedAboutBox());
}

namespace {

// Collects what the toolkit warns about while it lives.
class WarningLog {
public:
    // One log at a time: the handler is process-wide and s_current has room for one. While it
    // lives, messages of every type are kept here and not passed on to the previous handler.
    WarningLog() { s_current = this, m_previous = qInstallMessageHandler(&WarningLog::handle); }
    // Puts the previous handler back before clearing the pointer, so the handler is not left
    // installed without its log.
    ~WarningLog() { qInstallMessageHandler(m_previous), s_current = nullptr; }
    bool contains(const QString& text) const
    {
        return std::any_of(messages.begin(), messages.end(), [&](const QString& m) { return m.contains(text); });
    }
    QStringList messages;

private:
    // Qt takes a plain function pointer as its handler, so this has to be static and finds the log
    // through s_current.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_current)
            s_current->messages << message;
    }
    static inline WarningLog* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace

TEST_F(DialogsTest, EveryWayOfClosingTheModalHelpEndsItsSession)
{
    startApplication();
    HelpWindowCntr* help = HelpWindowCntr::sharedHelpWindowCntr();
    struct Way {
        const char* name;
        std::function<void()> close;
    } ways[] = {{"Escape", [help] { QTest::keyClick(help, Qt::Key_Escape); }}, {"close box", [help] { help->close(); }}};
    WarningLog warnings;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        bool wasModal = false, leftRunning = false;
        // Queued before clickHelp() blocks. It closes the window in the way under test and then
        // sets a second timer that looks for a session still running.
        QTimer::singleShot(0, help, [&] {
            wasModal = help->isRunningModal() && help->isVisible();
            way.close();
            // A session the closing did not end would run on behind the hidden window.
            QTimer::singleShot(500, help, [&] {
                if (help->isRunningModal()) {
                    leftRunning = true;
                    // Rescues the test: showing and closing the window again is meant to end the
                    // leftover session, as clickHelp() would otherwise not return and the failure
                    // would be a hang.
                    help->show(), help->close();
                }
            });
        });
        COptionDialogWinCntr::sharedOptionDialogWinCntr()->clickHelp();
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(leftRunning);
        EXPECT_FALSE(help->isVisible());
        EXPECT_FALSE(help->isRunningModal());
        // The options dialog opens again, as does the help from it.
        EXPECT_EQ(runOptions(1, true), 1001);
        EXPECT_FALSE(COptionDialogWinCntr::sharedOptionDialogWinCntr()->isVisible());
    }
    // Qt warns of a recursive call when a dialog already in exec() is run again. Opening both
    // dialogs once per way would bring that out if a session had been left behind.
    EXPECT_FALSE(warnings.contains("Recursive call")) << warnings.messages.join('\n').toStdString();
}

TEST_F(DialogsTest, QuittingReleasesEverySharedWindowWhileTheApplicationLives)
{
    startApplication();
    // One controller of each kind is created, so that the quit has all four to release.
    CAdjustingDialogCntr::sharedAdjustingDialogCntr();
    HelpWindowCntr::sharedHelpWindowCntr();
    COptionDialogCntr::sharedOptionDialogCntr();
    CAboutBoxWinCtrl::sharedAboutBox();
    // Without this the checks after the quit would also pass if nothing had been created.
    ASSERT_TRUE(AnySharedWindowController());
    // Stops the application here and not in the teardown, which releases the controllers itself
    // and would hide a quit that forgot one.
    stopApplication();
    EXPECT_TRUE(CAdjustingDialogWinCntr::hasShared() == false && HelpWindowCntr::hasShared() == false &&
                COptionDialogWinCntr::hasShared() == false && !CAboutBoxWinCtrl::hasSharedAboutBox());
    // The combined query has to agree with the four single ones above.
    EXPECT_FALSE(AnySharedWindowController());
}
