/*
 * Starts the program, runs its event loop and ends it through the delegate. QLApplicationMain
 * first offers its files to a running instance and leaves if they are taken; otherwise it builds
 * the windows, listens for later requests and queues the launch for the loop's first turn.
 * terminate asks the delegate, lets it tear down and then stops the loop.
 */
#include "CQLTApplication.h"

#include "CDocumentRequests.h"
#include "CMainNib.h"
#include "CMainWindow.h"
#include "CPanoquiltCntr.h"
#include "CQLTAppDelegator.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

CQLTAppDelegator* gDelegate = nullptr;
// Closing windows during the teardown may lead back into terminate; this makes the inner call
// return false.
bool gTerminating = false;
bool gLoopRunning = false;  // ending a loop that never ran would end every later one at once

struct Launch {
    QString launcherSignature;
    QStringList files;
};

// "--launcher=SIGN" names the program that started this one; every other argument is a file.
Launch ParseArguments(const QStringList& arguments)
{
    // For example "--launcher=QLLc -x a.jpg -- -b.jpg" gives the signature QLLc and the files
    // a.jpg and -b.jpg; after "--" a leading dash no longer marks an option.
    Launch launch;
    bool filesOnly = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!filesOnly && argument == "--") {
            filesOnly = true;
        } else if (!filesOnly && argument.startsWith("--launcher=")) {
            launch.launcherSignature = argument.mid(11);
        } else if (!filesOnly && argument.startsWith('-')) {
            continue;  // the toolkit's own options have been taken out already; ignore the rest
        } else {
            // Made absolute because the list may go to another process, whose working directory
            // can differ.
            launch.files << QFileInfo(argument).absoluteFilePath();
        }
    }
    return launch;
}

}  // namespace

void CQLTApplication::setDelegate(CQLTAppDelegator* delegate)
{
    gDelegate = delegate;
}

CQLTAppDelegator* CQLTApplication::delegate()
{
    return gDelegate;
}

bool CQLTApplication::terminate()
{
    if (gTerminating)
        return false;
    if (gDelegate && !gDelegate->applicationShouldTerminate())
        return false;
    gTerminating = true;
    if (gDelegate)
        gDelegate->applicationWillTerminate();
    if (gLoopRunning)
        QCoreApplication::exit(0);
    gTerminating = false;
    return true;
}

int QLApplicationMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Panoquilt");
    QApplication::setOrganizationName("Orvan");
    // Closing the last window must not end the loop by itself, as that would bypass the delegate's
    // question.
    QApplication::setQuitOnLastWindowClosed(false);
    const Launch launch = ParseArguments(QApplication::arguments());

    const QString socketName = DocumentRequestSocketName();
    if (SendDocumentRequest(socketName, launch.files, 500))
        return 0;

    CMainNib nib;
    nib.awakeFromNib();
    CQLTAppDelegator* delegate = nib.delegate();
    // Declared after the nib and so destroyed before it, since the handler uses the nib's
    // delegate.
    CDocumentRequestServer requests([delegate](const QStringList& paths) {
        if (CPanoquiltCntr* main = delegate->stitchCtrl) {
            main->window()->raise();
            main->window()->activateWindow();
        }
        delegate->application_openRequestedFiles(paths);
    });
    requests.listen(socketName);

    QObject::connect(&application, &QGuiApplication::applicationStateChanged, delegate, [delegate](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            delegate->applicationDidBecomeActive();
    });
    // Waits for the loop, so that a failed version check can end it through terminate. The
    // controller is gone after that, hence the test before the files are opened.
    QTimer::singleShot(0, delegate, [delegate, launch] {
        delegate->applicationDidFinishLaunching(launch.launcherSignature);
        if (delegate->stitchCtrl && !launch.files.isEmpty())
            delegate->application_openFiles(launch.files);
    });
    gLoopRunning = true;
    const int status = application.exec();
    gLoopRunning = false;
    return status;
}
