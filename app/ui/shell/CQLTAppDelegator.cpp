/*
 * Takes the application from launch to quit and passes document requests and a few menu commands
 * on to the image model and the main window controller. Launch checks the toolkit version first,
 * and the result, kept in _versionCheckFlag, later decides whether quitting asks a question. Files
 * and folders are accepted only while the model is in phase 0; once photos have been tried,
 * photosOpened tells the rest of the interface. The delegate owns the main window controller but
 * works through the plain pointer stitchCtrl, which can be null, so it is tested before use.
 */
#include "CQLTAppDelegator.h"

#include "CMainWindow.h"
#include "CMenuBarCntr.h"
#include "CPanoquiltCntr.h"
#include "CQLTApplication.h"
#include "CSplashWindowCtrl.h"
#include "SharedWindows.h"
#include "common/PostNotification.h"
#include "controls/CToolBarTabViewCntr.h"
#include "dialogs/ModifyDialog/CQLTModifyDialogCtrl.h"
#include "model/CQLTImageModel.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/PhotoLoading.h"
#include "prefs/CPreferences.h"
#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

namespace notify = platform::notify;

namespace {

// The "system" the application runs on is the toolkit's runtime; its version reads as 0xMMmp
// (major, minor, patch), and releases older than 6.2 lack what the windows use.
constexpr int kSystemVersionFloor = 0x061F;

// Gives nothing when the major or minor part is missing or not a number, which checkEnvironment
// counts as a pass. A patch that is missing or not a plain number counts as 0.
std::optional<int> ToolkitVersion()
{
    const QStringList parts = QString::fromLatin1(qVersion()).split('.');
    if (parts.size() < 2)
        return std::nullopt;
    bool okMajor = false, okMinor = false;
    const int major = parts[0].toInt(&okMajor);
    const int minor = parts[1].toInt(&okMinor);
    if (!okMajor || !okMinor)
        return std::nullopt;
    const int patch = parts.size() > 2 ? parts[2].toInt() : 0;
    // Each part is capped to its field so that it cannot spill into the next one: 6.5.3 gives
    // 0x653, and 6.2.0 gives 0x620, the first value above the floor 0x61F.
    return (std::min(major, 255) << 8) | (std::min(minor, 15) << 4) | std::min(patch, 15);
}

struct VersionCheck {
    CQLTAppDelegator::VersionSource source = ToolkitVersion;
    int floor = kSystemVersionFloor;
};

// One check for the whole process, made at first use with the toolkit's version and the default
// floor; replacing or resetting it affects later calls of checkEnvironment.
VersionCheck& versionCheck()
{
    static VersionCheck check;
    return check;
}

}  // namespace

CQLTAppDelegator::CQLTAppDelegator()
{
    CPreferences* preferences = CPreferences::sharedPreferences();
    _mainGuidanceHideFlag = preferences->getMainGuidanceVisible();
    _subGuidanceHideFlag = preferences->getSubGuidanceVisible();
    CQLTApplication::setDelegate(this);
}

CQLTAppDelegator::~CQLTAppDelegator()
{
    // Another delegate may have registered since; its registration must survive this one's end.
    if (CQLTApplication::delegate() == this)
        CQLTApplication::setDelegate(nullptr);
}

void CQLTAppDelegator::adoptMainWindowController(std::unique_ptr<CPanoquiltCntr> controller)
{
    m_mainCntr = std::move(controller);
    stitchCtrl = m_mainCntr.get();
}

void CQLTAppDelegator::setSystemVersionCheck(VersionSource source, int floor)
{
    versionCheck() = {std::move(source), floor};
}

void CQLTAppDelegator::resetSystemVersionCheck()
{
    versionCheck() = VersionCheck();
}

bool CQLTAppDelegator::checkEnvironment()
{
    // An empty source is not called, since calling an empty std::function throws; it counts as an
    // unreadable version and passes.
    const std::optional<int> version = versionCheck().source ? versionCheck().source() : std::nullopt;
    if (!version || *version > versionCheck().floor)
        return true;
    platform::RunErrorAlert("#ErrorMsg_10003");
    return false;
}

void CQLTAppDelegator::applicationDidFinishLaunching(const QString& launcherSignature)
{
    // Stored before terminate is called, because applicationShouldTerminate reads it: after a
    // failed check the application ends without the quit question.
    _versionCheckFlag = checkEnvironment();
    if (!_versionCheckFlag) {
        CQLTApplication::terminate();
        return;
    }
    if (stitchCtrl) {
        stitchCtrl->window()->show();
        stitchCtrl->window()->raise();
        stitchCtrl->window()->activateWindow();
    }
    PostNotification(notify::kShowGuidance, this);
    if (launcherSignature == kCompanionLauncherSignature)
        return;
    m_splash = std::make_unique<CSplashWindowCtrl>();
    m_splash->doModal();
}

bool CQLTAppDelegator::application_openFile(const QString& path)
{
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model || model->getPhase() != 0)
        return false;
    const QFileInfo info(path);
    if (info.isDir()) {
        model->setSaveFolderPath(info.absoluteFilePath());
        return info.exists();
    }
    // A refused photo still goes through photosOpened; only the return value tells the caller of
    // the refusal.
    const bool opened = model->openImage(path, false);
    photosOpened(*model);
    return opened;
}

// The relocation comes before the merge direction and guidance notifications, so that observers
// reading the model find its result.
void CQLTAppDelegator::photosOpened(CQLTImageModel& model)
{
    PostNotification(notify::kUpdateImageList, this);
    model.try_relocate_by_stitch_assist_mode();
    PostNotification(notify::kUpdateMergeDir, this);
    PostNotification(notify::kShowGuidance, this);
    model.check_enable_to_stitch(true);
}

bool CQLTAppDelegator::application_openFiles(const QStringList& paths)
{
    if (paths.size() == 1)
        return application_openFile(paths[0]);
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model || model->getPhase() != 0)
        return false;
    QStringList photos;
    bool opened = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            model->setSaveFolderPath(info.absoluteFilePath());
            opened = opened && info.exists();
        } else {
            photos << path;
        }
    }
    if (!photos.isEmpty()) {
        // The load stands left of && so that it runs even when opened is already false. For folder
        // A, photo 1, folder B, photo 2, the save folder ends as B and both photos load in one
        // batch.
        opened = LoadPhotosWithProgress(photos, {.deferAlerts = false, .skipNonFiles = false}) && opened;
        photosOpened(*model);
    }
    return opened;
}

bool CQLTAppDelegator::application_openRequestedFiles(const QStringList& paths)
{
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    // Without a model, or with no paths, nothing is reported here and application_openFiles
    // decides the result.
    if (model && model->getPhase() != 0 && !paths.isEmpty()) {
        // The user gave the files to this window on purpose: they are not dropped without a word.
        QStringList names;
        for (const QString& path : paths)
            names << QFileInfo(path).fileName();
        platform::RunErrorAlertWithDetail(
            "#WarningMsg_OpenOnlyInArrange",
            platform::FormatString(platform::LocalizedString("#WarningMsg_NotOpened0"), {names.join(", ")}));
        return false;
    }
    return application_openFiles(paths);
}

bool CQLTAppDelegator::applicationShouldTerminate()
{
    if (!_versionCheckFlag)
        return true;
    platform::AlertRequest request;
    request.message = platform::FormatString(platform::LocalizedString("#WarningMsg_20027"),
                                             {platform::LocalizedString("#Panoquilt")});
    request.defaultButton = platform::LocalizedString("#AlertOKButtons_Yes");
    request.alternateButton = platform::LocalizedString("#AlertCancelButtons_No");
    // Only the No button keeps the application running; any other result lets it quit.
    return platform::AlertService::shared().runAlert(request) != platform::kAlertAlternateReturn;
}

void CQLTAppDelegator::applicationWillTerminate()
{
    // Cleared before the controller is destroyed, so that a call back into the delegate during its
    // destruction finds null instead of a half-destroyed object.
    stitchCtrl = nullptr;
    m_mainCntr.reset();
    // The about box among them; all go before the application object does.
    ReleaseSharedWindowControllers();
}

void CQLTAppDelegator::applicationDidBecomeActive()
{
    if (stitchCtrl)
        stitchCtrl->updateMainGuidance();
}

void CQLTAppDelegator::delete_()
{
    if (_tabCtrl && _tabCtrl->getCurrentTab() == 0 && _selectCtrl)
        _selectCtrl->clearSelectedItems();
}

void CQLTAppDelegator::selectAll()
{
    if (_tabCtrl && _tabCtrl->getCurrentTab() == 0 && _selectCtrl)
        _selectCtrl->selectAllItems();
}

bool CQLTAppDelegator::mainWindowIsKey() const
{
    return stitchCtrl && stitchCtrl->window()->isActiveWindow();
}

// Inverts the menu item's mark, which validateMenuItem sets from the flag of the area concerned:
// the main window's guidance when that window is active, otherwise the visible joint dialog's.
// Both methods must choose the area in the same order, or the mark would describe one area and the
// command switch the other.
void CQLTAppDelegator::ShowGuidance()
{
    const bool marked = _menuGuidance && _menuGuidance->isChecked();
    if (mainWindowIsKey()) {
        const bool shown = !marked;
        // The flags and the preference change before the notification goes out, so its observers
        // already see the new state.
        stitchCtrl->setGuidanceStateFlag(shown);
        _mainGuidanceHideFlag = shown;
        CPreferences::sharedPreferences()->setMainGuidanceVisible(shown);
        PostNotification(notify::kShowGuidance, this);
        return;
    }
    CQLTModifyDialogCtrl* dialog = stitchCtrl ? stitchCtrl->isModifyDialog() : nullptr;
    if (!dialog)
        return;
    if (dialog->window() && dialog->window()->isVisible()) {
        dialog->guidanceVisible(!marked);
        _subGuidanceHideFlag = !marked;
    }
    // With a dialog whose window is hidden, the flag is unchanged and its old value is stored
    // again.
    CPreferences::sharedPreferences()->setSubGuidanceVisible(_subGuidanceHideFlag);
}

bool CQLTAppDelegator::validateMenuItem(QAction* item)
{
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    // Without tabs this is -1, which equals no tab, so the items tied to tab 0 stay disabled.
    const int p = _tabCtrl ? _tabCtrl->getCurrentTab() : -1;
    const int n = model ? model->getImgaeCount() : 0;
    switch (MenuItemTag(item)) {
    case 304: return p == 0 && n != 0;
    case 305: return p == 0 && _selectCtrl && _selectCtrl->getCurrentForcusItem();
    case 600: {
        if (mainWindowIsKey()) {
            item->setChecked(_mainGuidanceHideFlag);
            return true;
        }
        CQLTModifyDialogCtrl* dialog = stitchCtrl ? stitchCtrl->isModifyDialog() : nullptr;
        if (dialog && dialog->window() && dialog->window()->isVisible()) {
            item->setChecked(_subGuidanceHideFlag);
            return true;
        }
        return false;
    }
    default: return false;
    }
}
