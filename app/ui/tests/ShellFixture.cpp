/*
 * Runs the application shell inside the test process. SetUp swaps process-wide services for fakes
 * and recorders, startApplication wakes the nib and launches its delegate, and the helpers then
 * drive the real model and tabs. The fakes note what they were asked in members the tests read
 * back and take replies from values set beforehand. Several hooks are global and capture the
 * fixture, so TearDown has to remove them before the fixture is destroyed.
 */
#include "ShellFixture.h"

#include "controls/CTabButton.h"
#include "controls/CButtonController.h"
#include "controls/CToolBarTabViewCntr.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "prefs/CPreferences.h"
#include "shell/CMainNib.h"
#include "shell/CMainWindow.h"
#include "shell/CQLTAppDelegator.h"
#include "shell/CSplashWindowCtrl.h"
#include "ui/InternalError.h"
#include "ui/MainBundle.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"
#include "ui/UserDefaults.h"
#include "ui/Workspace.h"

#include <QApplication>
#include <QImage>

// The request is recorded before a reply is chosen, so it counts as shown even with no answer
// queued. Answers are used up in order: with two queued, the third alert gets the default return.
int FakeAlerts::runAlert(const platform::AlertRequest& request)
{
    shown.push_back(request);
    if (answers.empty())
        return platform::kAlertDefaultReturn;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList FakeAlerts::messages() const
{
    QStringList texts;
    for (const auto& request : shown)
        texts << request.message;
    return texts;
}

// The answer is not consumed, so each further panel gets the same one until the test changes
// openAnswer.
std::optional<QStringList> FakePanels::runOpenPanel(const platform::OpenPanelRequest& request)
{
    ++openPanels;
    lastOpen = request;
    return openAnswer;
}

std::optional<QString> FakePanels::runSavePanel(const platform::SavePanelRequest&)
{
    return std::nullopt;
}

NotificationLog::NotificationLog(const QStringList& names)
{
    // All the observers append to one list, so it also keeps the order in which notifications of
    // different names arrived.
    for (const QString& name : names)
        platform::NotificationCenter::defaultCenter().addObserver(this, name,
                                                                  [this](const platform::Notification& n) { m_log << n.name; });
}

ShellTest::ShellTest() = default;
ShellTest::~ShellTest() = default;

void ShellTest::SetUp()
{
    // A fatal failure here leaves SetUp before any service is replaced; gtest then skips the test
    // body but still runs TearDown.
    ASSERT_TRUE(m_dir.isValid());
    platform::MainBundle::setBundlePath(PANOQUILT_BUNDLE_DIR);
    platform::ForgetPictures();
    platform::StringsTable::reloadMainTable();
    // The storage is redirected before the shared preferences are reset, so that what is read
    // afterwards comes from this test's own file.
    platform::UserDefaults::useStorageFile(m_dir.filePath("defaults.ini"));
    CPreferences::resetSharedPreferences();
    platform::AlertService::replace(&alerts);
    platform::PanelService::replace(&panels);
    platform::Workspace::setLauncher([this](const QString& program, const QStringList& arguments) {
        launches << program + " " + arguments.join(' ');
        return true;
    });
    platform::SetInternalErrorObserver([this](const QString& description) { internalErrors << description; });
    CSplashWindowCtrl::setDuration(0.05);
    // A fixed point far off the screen keeps the result from depending on where the real mouse
    // rests.
    CButtonController::setPointerSource([] { return QPoint(-1000, -1000); });
}

void ShellTest::TearDown()
{
    // The nib goes first, while the fakes and the temporary defaults are still in place to receive
    // whatever its destruction sets off.
    m_nib.reset();
    if (CQLTStitch* bridge = CQLTStitch::GetCurrent())
        bridge->terminate();
    CButtonController::setPointerSource({});
    CQLTAppDelegator::resetSystemVersionCheck();
    platform::SetInternalErrorObserver({});
    platform::Workspace::setLauncher({});
    platform::PanelService::replace(nullptr);
    platform::AlertService::replace(nullptr);
    platform::UserDefaults::useStorageFile(QString());
    CPreferences::resetSharedPreferences();
    platform::StringsTable::reloadMainTable();
}

void ShellTest::startApplication()
{
    m_nib = std::make_unique<CMainNib>();
    m_nib->awakeFromNib();
    m_nib->delegate()->applicationDidFinishLaunching(kCompanionLauncherSignature);
    QApplication::setActiveWindow(m_nib->mainWindow());
    QApplication::processEvents();
}

// Needs startApplication first, as the nib is used unchecked. If the delegate refuses, the second
// step is left out; either way the nib lives on until TearDown.
void ShellTest::stopApplication()
{
    CQLTAppDelegator* delegate = m_nib->delegate();
    if (delegate->applicationShouldTerminate())
        delegate->applicationWillTerminate();
}

QString ShellTest::writePhoto(const QString& name, int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    photo.fill(QColor(90, 140, 200));
    const QString file = m_dir.filePath(name);
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(photo.save(file, "JPEG"));
    return file;
}

void ShellTest::openPhotos(int count)
{
    for (int i = 0; i < count; ++i) {
        // The count is read anew on each pass, so with two photographs open the next files are
        // photo3.jpg and photo4.jpg. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        const QString file = writePhoto(QString("photo%1.jpg").arg(CQLTImageModel::GetCurrent()->getImgaeCount() + 1));
        ASSERT_TRUE(m_nib->delegate()->application_openFile(file));
    }
}

void ShellTest::clickTab(int tab)
{
    m_nib->tabs()->clickTabButton(m_nib->tabs()->tabButton(tab));
}

// Value-initialised records go straight into the current model, so its merge steps exist without a
// stitch being run.
void ShellTest::makeStitched(int mergeSteps)
{
    for (int i = 0; i < mergeSteps; ++i)
        CQLTImageModel::GetCurrent()->addStitchImage(qlt_SMergedImg{});
}
