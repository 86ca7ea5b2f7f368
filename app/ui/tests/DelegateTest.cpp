/*
 * Exercises the application delegate and the hand-over of documents between running instances.
 * Most tests bring the program up with startApplication(), call the delegate directly and then
 * judge it by the image model, the notifications sent and the alerts the fixture records in
 * alerts.shown. Answers to questions are queued in alerts.answers, so they have to be set before
 * the call that asks. The hand-over tests go from the socket name through the server and the
 * sender down to the parser of the request text.
 */
#include "model/CQLTImageModel.h"
#include "shell/CDocumentRequests.h"
#include "shell/CMainNib.h"
#include "shell/CMainWindow.h"
#include "shell/CPanoquiltCntr.h"
#include "shell/CQLTAppDelegator.h"
#include "shell/CQLTApplication.h"
#include "shell/CSplashWindowCtrl.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include "ShellFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace notify = platform::notify;

namespace {

class DelegateTest : public ShellTest {
protected:
    // Dereferences nib(), so startApplication() has to come first; the tests of a failed launch
    // build a nib or delegator of their own instead.
    CQLTAppDelegator* delegate() { return nib()->delegate(); }
    CQLTImageModel* model() { return CQLTImageModel::GetCurrent(); }
};

}  // namespace

// terminate() returns whether the application really quits. stitchCtrl serves as the witness: it
// stays non-null after each No and is null once Yes has taken the application down.
TEST_F(DelegateTest, NoToTheQuitQuestionKeepsTheApplicationRunning)
{
    startApplication();
    // One queued answer serves one question. The No is therefore queued again for the close box,
    // while the last terminate() runs with none queued and gets Yes.
    alerts.answers = {platform::kAlertAlternateReturn};
    EXPECT_FALSE(CQLTApplication::terminate());
    // An ASSERT, because the lines below index shown[0] and would read past the end of an empty
    // list.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Do you want to quit Panoquilt?");
    EXPECT_EQ(alerts.shown[0].defaultButton, platform::LocalizedString("#AlertOKButtons_Yes"));
    EXPECT_EQ(alerts.shown[0].alternateButton, platform::LocalizedString("#AlertCancelButtons_No"));
    EXPECT_EQ(alerts.shown[0].style, platform::AlertStyle::Critical);
    ASSERT_NE(delegate()->stitchCtrl, nullptr);

    // The close box asks the same question and keeps the window after No.
    alerts.answers = {platform::kAlertAlternateReturn};
    nib()->mainWindow()->close();
    // The list is not cleared in between, so 2 means one question from terminate() and one from
    // the close box.
    EXPECT_EQ(alerts.shown.size(), 2u);
    ASSERT_NE(delegate()->stitchCtrl, nullptr);
    EXPECT_TRUE(nib()->mainWindow()->isVisible());

    EXPECT_TRUE(CQLTApplication::terminate());  // Yes
    EXPECT_EQ(delegate()->stitchCtrl, nullptr);
}

TEST_F(DelegateTest, TheSystemCheckPassesWhenTheVersionCannotBeRead)
{
    struct Case {
        std::optional<int> version;
        bool passes;
    };
    // The limit passed below is the highest version refused: 0x102F equals it and fails, 0x1030 is
    // one above and passes. An unreadable version counts as a pass, so that a failed reading does
    // not lock the user out.
    const Case cases[] = {{std::nullopt, true}, {0x102F, false}, {0x1030, true}, {0x1041, true}};
    for (const Case& c : cases) {
        alerts.shown.clear();
        // The check belongs to the class, not to one delegator, so it is replaced before the
        // delegator is asked.
        CQLTAppDelegator::setSystemVersionCheck([&] { return c.version; }, 0x102F);
        CQLTAppDelegator delegator;
        EXPECT_EQ(delegator.checkEnvironment(), c.passes) << (c.version ? *c.version : -1);
        // A refusal gives exactly one alert and a pass gives none; clearing the list at the top of
        // each round keeps the rounds apart.
        EXPECT_EQ(alerts.messages(), c.passes ? QStringList() : QStringList({platform::LocalizedString("#ErrorMsg_10003")}));
    }
    // Drops the lambda that reads the local cases array and lets the next delegator look at the
    // real version.
    CQLTAppDelegator::resetSystemVersionCheck();
    CQLTAppDelegator delegator;
    EXPECT_TRUE(delegator.checkEnvironment());  // the toolkit this program runs on
}

TEST_F(DelegateTest, AFailedSystemCheckEndsTheApplicationWithoutTheQuitQuestion)
{
    // 0x1000 lies below the limit 0x102F, so the launch has to fail.
    CQLTAppDelegator::setSystemVersionCheck([] { return 0x1000; }, 0x102F);
    // A nib separate from the fixture's, so that the launch can be run step by step with the
    // replaced version.
    auto failing = std::make_unique<CMainNib>();
    failing->awakeFromNib();
    failing->delegate()->applicationDidFinishLaunching(kCompanionLauncherSignature);
    // Comparing the whole list also proves that the quit question was not asked: it would be a
    // second entry.
    EXPECT_EQ(alerts.messages(), QStringList({platform::LocalizedString("#ErrorMsg_10003")}));
    EXPECT_FALSE(failing->delegate()->versionCheckFlag());
    EXPECT_EQ(failing->delegate()->stitchCtrl, nullptr);
}

TEST_F(DelegateTest, TheSplashShowsForOtherLaunchersUntilItsTimeOrAClick)
{
    startApplication();
    EXPECT_EQ(delegate()->splash(), nullptr);  // the companion launcher gets none

    QElapsedTimer clock;
    clock.start();
    // This call runs the splash to its end before it returns, which is why the time is measured
    // around it. The controller is still there afterwards with its window hidden, so its text can
    // be read.
    delegate()->applicationDidFinishLaunching("MACS");
    ASSERT_NE(delegate()->splash(), nullptr);
    EXPECT_GE(clock.elapsed(), 40);
    EXPECT_FALSE(delegate()->splash()->window()->isVisible());
    EXPECT_EQ(delegate()->splash()->text1->text(), platform::LocalizedString("#SplashWindow.nib_Version"));

    CSplashWindowCtrl::setDuration(30);
    CSplashWindowCtrl splash;
    // Queued before doModal() because that call blocks; the timer fires inside its event loop. The
    // click goes to the child at that point, so a click on the contents has to end the splash too,
    // not just one on the bare window.
    QTimer::singleShot(50, splash.window(), [&] { QTest::mouseClick(splash.window()->childAt(100, 100), Qt::LeftButton); });
    clock.restart();
    splash.doModal();
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(DelegateTest, APhotoOpensOnlyInTheArrangePhaseAndAFolderBecomesTheSaveFolder)
{
    startApplication();
    // Created after the start, so that the notifications of the launch are not counted.
    NotificationLog log({notify::kUpdateImageList, notify::kUpdateMergeDir, notify::kShowGuidance});
    const QString photo = writePhoto("one.jpg");
    EXPECT_TRUE(delegate()->application_openFile(photo));
    EXPECT_EQ(model()->getImgaeCount(), 1);
    EXPECT_EQ(log.count(notify::kUpdateImageList), 2);  // the delegate's and the relocation's
    EXPECT_EQ(log.count(notify::kUpdateMergeDir), 1);
    EXPECT_GE(log.count(notify::kShowGuidance), 1);

    QDir().mkpath(path("album"));
    EXPECT_TRUE(delegate()->application_openFile(path("album")));
    EXPECT_EQ(model()->saveFolderPath(), path("album"));
    // The folder changes where results are saved and adds no photo.
    EXPECT_EQ(model()->getImgaeCount(), 1);

    EXPECT_FALSE(delegate()->application_openFile(path("notes.txt")));
    EXPECT_EQ(alerts.messages(), QStringList({platform::LocalizedString("#ErrorMsg_30001")}));

    // Brings the list to two photos, the count both later phases have to leave alone.
    openPhotos(1);
    for (int phase : {1, 2}) {
        clickTab(phase);
        // Cleared after the tab change, so that only what the refused open sends would show up.
        log.clear();
        EXPECT_FALSE(delegate()->application_openFile(writePhoto(QString("late%1.jpg").arg(phase))));
        EXPECT_FALSE(delegate()->application_openFile(path("album")));
        EXPECT_EQ(model()->getImgaeCount(), 2);
        EXPECT_EQ(log.all(), QStringList());
    }
}

TEST_F(DelegateTest, DocumentsOpenedTogetherAreOneBatchWithOneAlert)
{
    startApplication();
    const QString good1 = writePhoto("one.jpg"), good2 = writePhoto("two.jpg");
    // Has a photo's extension but no photo in it, so the refusal has to come from reading the
    // contents and not from the name.
    QFile text(path("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a photo");
    text.close();
    QFile whole(good1), cut(path("cut.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    // The first half of a good photo: it begins properly and then breaks off, which gives a
    // different reason from notes.jpg. The close that follows writes the data out before the
    // delegate reads the file.
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    QDir().mkpath(path("album"));

    // The launch's order: a refused photo neither stops the batch nor gets an alert of its own.
    EXPECT_FALSE(delegate()->application_openFiles({good1, path("notes.jpg"), path("cut.jpg"), path("album"), good2}));
    EXPECT_EQ(model()->getImgaeCount(), 2);
    EXPECT_EQ(model()->saveFolderPath(), path("album"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The 2 counts the refused photos alone; the folder in the batch was accepted. The result is
    // false although two photos were opened, since it stands for the batch as a whole.
    EXPECT_EQ(alerts.shown[0].message, platform::FormatString(platform::LocalizedString("#ErrorMsg_0PhotosNotOpened"), {2}));
    const QStringList lines = alerts.shown[0].informative.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("notes.jpg")) << lines[0].toStdString();
    // Each reason a sentence of its own, so that two never run together.
    EXPECT_EQ(lines[1], "cut.jpg is truncated: its data end before its picture does.");
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith('.')) << line.toStdString();
}

TEST_F(DelegateTest, ASecondLaunchHandsItsFilesToTheRunningInstance)
{
    // The process id keeps test runs going on at the same time from meeting on one socket name.
    const QString name = QString("panoquilt-test-%1").arg(QCoreApplication::applicationPid());
    QStringList received;
    int requests = 0;
    // The handler writes to locals declared before the server, so they outlive it.
    CDocumentRequestServer server([&](const QStringList& paths) {
        received = paths;
        ++requests;
    });
    ASSERT_TRUE(server.listen(name));
    CDocumentRequestServer second([](const QStringList&) {});
    EXPECT_FALSE(second.listen(name));  // one instance listens

    // The relative a.jpg is resolved by the sender against its own current folder, since the
    // receiver may run in another one.
    QDir::setCurrent(path(""));
    ASSERT_TRUE(SendDocumentRequest(name, {"a.jpg", path("b.jpg")}));
    QElapsedTimer clock;
    clock.start();
    // Server and sender share this thread, so events are processed here until the handler has run.
    // The limit of 5 s turns a lost request into a failed comparison instead of a hang.
    while (requests == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, QStringList({path("a.jpg"), path("b.jpg")}));
    EXPECT_FALSE(SendDocumentRequest(name + "-nobody", {"a.jpg"}, 200));
}

// One instance per user, login and display: a start on another display (or by another login)
// finds no instance of its own to hand its photos to, and opens its own window.
TEST_F(DelegateTest, EachDisplayAndLoginHasItsOwnInstance)
{
    // Two starts work out the name independently of each other, so equal inputs have to give equal
    // names.
    const QString here = DocumentRequestSocketName("xcb:0", "2");
    EXPECT_EQ(here, DocumentRequestSocketName("xcb:0", "2"));
    EXPECT_NE(here, DocumentRequestSocketName("xcb:1", "2"));
    EXPECT_NE(here, DocumentRequestSocketName("xcb:0", "5"));
    EXPECT_NE(here, DocumentRequestSocketName("xcb:localhost:10.0", "2"));
    // Display and login texts can hold slashes, dots, blanks and any length, while a Unix socket
    // path has room for only about a hundred bytes. The name therefore has to stay short and
    // within plain characters.
    for (const QString& name : {here, DocumentRequestSocketName("xcb:../../x y", QString(1000, 'z'))}) {
        EXPECT_LT(name.size(), 100) << name.toStdString();
        for (const QChar c : name)
            EXPECT_TRUE(c.isLetterOrNumber() || c == '-' || c == '_') << name.toStdString();
    }

    const QString suffix = QString("test%1").arg(QCoreApplication::applicationPid());
    CDocumentRequestServer first([](const QStringList&) {});
    ASSERT_TRUE(first.listen(DocumentRequestSocketName("xcb:0", suffix)));
    // Only the instance on xcb:0 listens, so nobody answers for xcb:1 and the sender reports
    // failure, which lets that start open its own window.
    EXPECT_FALSE(SendDocumentRequest(DocumentRequestSocketName("xcb:1", suffix), {path("a.jpg")}, 200));
    CDocumentRequestServer second([](const QStringList&) {});
    EXPECT_TRUE(second.listen(DocumentRequestSocketName("xcb:1", suffix)));
}

// Photos handed over by a second start while the window shows the merge or the save are not
// dropped without a word: the user learns where they can be opened.
TEST_F(DelegateTest, PhotosHandedOverOutsideTheArrangePhaseAreNamedAsNotOpened)
{
    startApplication();
    openPhotos(2);
    clickTab(1);
    EXPECT_FALSE(delegate()->application_openRequestedFiles({writePhoto("late1.jpg"), writePhoto("late2.jpg")}));
    EXPECT_EQ(model()->getImgaeCount(), 2);
    ASSERT_EQ(alerts.messages(), QStringList{platform::LocalizedString("#WarningMsg_OpenOnlyInArrange")});
    // The match spans both names and the comma, so they are listed without their folders.
    EXPECT_TRUE(alerts.shown[0].informative.contains("late1.jpg, late2.jpg")) << alerts.shown[0].informative.toStdString();

    alerts.shown.clear();
    // Tab 0 is the arrange phase: the same two files are now taken, 2 + 2 = 4.
    clickTab(0);
    EXPECT_TRUE(delegate()->application_openRequestedFiles({path("late1.jpg"), path("late2.jpg")}));
    EXPECT_EQ(model()->getImgaeCount(), 4);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(DelegateTest, RequestsThatAreNotPlainAbsolutePathsAreDropped)
{
    QByteArray many;
    // The <= makes one path more than kMaxPaths, the smallest number that is too many.
    for (int i = 0; i <= CDocumentRequestServer::kMaxPaths; ++i)
        many += "/p" + QByteArray::number(i) + "\n";
    many += "\n";
    struct Case {
        QByteArray request;
        bool valid;
    };
    // A request is one absolute path per line, closed by an empty line. A lone newline is thus a
    // complete request with no paths, while empty text or a missing last line is incomplete. One
    // bad path refuses the whole request. The NUL case passes its length of 6, as the text would
    // otherwise end at the NUL, and the last case exceeds kMaxRequestBytes by three bytes.
    const Case cases[] = {
        {"/home/u/a.jpg\n/home/u/b c.jpg\n\n", true},
        {"\n", true},
        {"", false},
        {"/home/u/a.jpg\n", false},
        {"relative.jpg\n\n", false},
        {"-rf\n\n", false},
        {QByteArray("/a\0b\n\n", 6), false},
        {many, false},
        {"/" + QByteArray(CDocumentRequestServer::kMaxRequestBytes, 'x') + "\n\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDocumentRequestServer::parseRequest(c.request).has_value(), c.valid) << c.request.left(40).toStdString();
    // Accepted paths come back cleaned: /x/.. cancels out and leaves /y.jpg.
    EXPECT_EQ(*CDocumentRequestServer::parseRequest("/x/../y.jpg\n\n"), QStringList({"/y.jpg"}));
    EXPECT_EQ(*CDocumentRequestServer::parseRequest("\n"), QStringList());
}
