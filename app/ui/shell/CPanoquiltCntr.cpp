/*
 * Ties the main window to three phase controllers, the tab view, the menu bar, the status bar and
 * the shared dialogs. awakeFromNib prepares these parts once they are connected. After that, work
 * arrives as window events, direct calls or notifications subscribed in registerObservers.
 * Handlers change the image model or a phase, then call controlPanelUpDate and updateStatusBar,
 * which work out buttons, menu items and status texts again from the model and the current tab.
 * The destructor stores the window frame and unhooks the phases, which live on after it, before it
 * deletes the window.
 */
#include "CPanoquiltCntr.h"

#include "controls/CButtonController.h"
#include "FirstStartFrame.h"
#include "CMainWindow.h"
#include "CMenuBarCntr.h"
#include "CQLGuidanceCntr.h"
#include "CQLTApplication.h"
#include "controls/CToolBarTabViewCntr.h"
#include "common/YUpGeometry.h"
#include "common/WindowCentering.h"
#include "dialogs/ModifyDialog/CQLTModifyDialogCtrl.h"
#include "dialogs/OptionDialog/COptionDialogCntr.h"
#include "dialogs/StitichSettingDialog/CStitchSettingDialogCntr.h"
#include "model/CIHLApi.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "phases/CImgListCtrl.h"
#include "phases/CQLSaveCntr.h"
#include "dialogs/AdjustingDialog/CAdjustingDialogCntr.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLStitchCntr.h"
#include "prefs/CPreferences.h"
#include "ui/AlertService.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"
#include "ui/Workspace.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QUrl>

#include <cstring>

namespace notify = platform::notify;

namespace {

// A function-local static, built on first use and shared by every controller. It holds an empty
// function until setModifyDialogFactory fills it, and showModifyDialog tests for that.
CPanoquiltCntr::ModifyDialogFactory& modifyDialogFactory()
{
    static CPanoquiltCntr::ModifyDialogFactory factory;
    return factory;
}

QString Localized(const char* key)
{
    return platform::LocalizedString(key);
}

void RunViewerFailureAlert()
{
    platform::RunErrorAlert("#ErrorMsg_10012");
}

// The screen that shows most of a frame; the primary screen when none does.
QScreen* ScreenFor(const QRect& frame)
{
    // Starting from the primary screen with area 0 makes it the fallback, because a screen without
    // overlap also scores 0 and the comparison is strict. A frame 600 high with 300 columns on one
    // screen and 500 on another scores 180000 and 300000, so the second wins. On a tie the earlier
    // screen stays.
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        // Widened before the multiplication so that the product is computed in 64 bits.
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

}  // namespace

CPanoquiltCntr::CPanoquiltCntr(CMainWindow* window, CMainContentView* content) : m_window(window), m_content(content)
{
    CPreferences* preferences = CPreferences::sharedPreferences();
    _model = std::make_unique<CQLTImageModel>();
    // One preference value serves as both width and height, so the middle size is a square bound.
    const qreal middle = preferences->middleSize();
    _model->setMiddleSize(QSizeF(middle, middle));
    _model->setShootingMode(preferences->defaultShootingMode());
    if (!CQLTStitch::GetCurrent())
        new CQLTStitch;  // the shared instance, kept to the end of the process
    mShowGuidanceFlag = preferences->getMainGuidanceVisible();
    mMergeFinished = false;
    _changePositionFlag = false;
    // The window and its content view hold plain back pointers to this object; the destructor sets
    // both to null again.
    m_window->setController(this);
    m_content->setController(this);
}

CPanoquiltCntr::~CPanoquiltCntr()
{
    // Detached first, so that events during the teardown no longer reach a controller whose model
    // is already gone.
    m_window->setController(nullptr);
    m_content->setController(nullptr);
    _modifiDialogCtrl.reset();
    _model.reset();
    // Reads the geometry and maximized state from the window, so it has to run before m_window is
    // deleted at the end.
    storeWindowFrame();
    CIHLApi::EndImageHandlingLibrary();
    // The phases outlive the window only to the end of the process; they hear nothing more.
    auto& center = platform::NotificationCenter::defaultCenter();
    for (QObject* phase : std::initializer_list<QObject*>{mQLCQLSelectPositionCntr, mQLStitchCntr, mQLSaveCntr})
        center.removeObserver(phase);
    if (mQLStitchCntr)
        mQLStitchCntr->setMainCntr(nullptr);
    if (mQLSaveCntr)
        mQLSaveCntr->setMainCntr(nullptr);
    if (mMenuBarCntr)
        mMenuBarCntr->mQLCntr = nullptr;
    delete m_window;
}

// Maps a tab index to its phase: 0 arranges images, 1 stitches, 2 saves. Any other index gives
// null, so callers test the result before using it.
CQLPhaseCntr* CPanoquiltCntr::phaseController(int tab) const
{
    switch (tab) {
    case 0: return mQLCQLSelectPositionCntr;
    case 1: return mQLStitchCntr;
    case 2: return mQLSaveCntr;
    default: return nullptr;
    }
}

// Expects the phases, tab view, menu bar, guidance and status widgets to be assigned already,
// since it uses them without a test. Toolbars are set up before the tab view, and the window gets
// its frame last.
void CPanoquiltCntr::awakeFromNib()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_window->setWindowTitle(Localized("#MainWindow_Panoquilt"));
    // Paired with EndImageHandlingLibrary in the destructor.
    CIHLApi::StartImageHandlingLibrary();
    center.addObserver(this, &CPanoquiltCntr::showGuidance, notify::kShowGuidance);
    mQLCQLSelectPositionCntr->toolbarSetup();
    mQLStitchCntr->toolbarSetup();
    mQLSaveCntr->toolbarSetup();
    mToolBarTabViewCntr->updateTabButton(isStitched());
    mToolBarTabViewCntr->setUpTabView(QSizeF(mStatesBarBox->size()));
    updateStatusBar();
    mMenuBarCntr->menuSetup();
    registerObservers();
    mQLStitchCntr->setMainCntr(this);
    mQLSaveCntr->setMainCntr(this);
    setupWindow();
}

// Runs once, from awakeFromNib, after the phases exist. Some notifications go straight to a phase,
// the others to this object, which opens dialogs and outside viewers on behalf of the sender. A
// phase subscribed here is covered by the removal loop in the destructor.
void CPanoquiltCntr::registerObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    CQLSelectPositionCntr* arrange = mQLCQLSelectPositionCntr;
    center.addObserver(arrange, &CQLSelectPositionCntr::updateImageList, notify::kUpdateImageList);
    center.addObserver(mQLStitchCntr, &CQLStitchCntr::updateStitchList, notify::kUpdateStitchList);
    center.addObserver(arrange, &CQLSelectPositionCntr::draggingStart, notify::kDraggingStart);
    center.addObserver(arrange, &CQLSelectPositionCntr::updateMergeDir, notify::kUpdateMergeDir);
    center.addObserver(arrange, &CQLSelectPositionCntr::unSelectAllItems, notify::kUnSelectAllItems);
    center.addObserver(mQLSaveCntr, &CQLSaveCntr::setSaveImage, notify::kSetSaveImage);
    center.addObserver(this, &CPanoquiltCntr::updateStatus, notify::kUpdateStatus);
    center.addObserver(this, &CPanoquiltCntr::openDocuments, notify::kOpenDocuments);
    center.addObserver(this, &CPanoquiltCntr::openDocumentQTVR, notify::kOpenDocumentQTVR);
    center.addObserver(this, &CPanoquiltCntr::openDocumentsIB, notify::kOpenDocumentsIB);
    center.addObserver(this, &CPanoquiltCntr::showModifyDialog, notify::kShowModifyDialog);
    center.addObserver(this, &CPanoquiltCntr::beforePhaseChange, notify::kBeforePhaseChange);
    center.addObserver(this, &CPanoquiltCntr::stopTracking, notify::kStopTracking);
    center.addObserver(this, &CPanoquiltCntr::startTracking, notify::kStartTracking);
}

void CPanoquiltCntr::layoutContent()
{
    const QSize content = m_content->size();
    // The status bar is pinned to the bottom edge at fixed height, and the guidance pane to the
    // top at full width. The tab view then works out the image area, which depends on whether
    // guidance shows.
    mStatesBarBox->setGeometry(0, content.height() - kStatusBarHeight, content.width(), kStatusBarHeight);
    mQLGuidance->mBoxGuidance->setGeometry(0, 0, content.width(), int(kGuidancePaneHeight));
    const QRectF area = mToolBarTabViewCntr->setTabImageRect(mShowGuidanceFlag);
    if (CImgListCtrl* list = CImgListCtrl::GetCurrent())
        list->setScrollViewRect(area);
}

// Applies mShowGuidanceFlag but does not toggle it, so the flag must hold its new value before the
// notification is posted. Showing or hiding the pane changes the image area, hence the new list
// rectangle, and button tracking is rebuilt after everything else has been updated.
void CPanoquiltCntr::showGuidance(const platform::Notification&)
{
    mQLGuidance->switchGuidanceVisible(mShowGuidanceFlag);
    const QRectF area = mToolBarTabViewCntr->setTabImageRect(mShowGuidanceFlag);
    if (CImgListCtrl* list = CImgListCtrl::GetCurrent())
        list->setScrollViewRect(area);
    mMenuBarCntr->setMenuGuidanceState(mShowGuidanceFlag);
    if (mShowGuidanceFlag)
        mQLGuidance->updateGuidance();
    updateStatusBar();
    mToolBarTabViewCntr->updateTabButton(isStitched());
    controlPanelUpDate();
    updateTracking();
}

void CPanoquiltCntr::updateStatus(const platform::Notification&)
{
    updateStatusBar_Right();
}

bool CPanoquiltCntr::isStitched() const
{
    // The model test matters during destruction, where the model is released before the window.
    return _model && _model->isStitched();
}

void CPanoquiltCntr::updateMainGuidance()
{
    mQLGuidance->updateGuidance();
}

void CPanoquiltCntr::updateStatusBar()
{
    updateStatusBar_Left();
    updateStatusBar_Center();
    updateStatusBar_Right();
}

void CPanoquiltCntr::updateStatusBar_Left()
{
    const int tab = mToolBarTabViewCntr->getCurrentTab();
    if (tab == 0 || tab == 1)
        mTxtPaperCount_State->setText(platform::FormatString(Localized("#NoOfImages0"), {_model->getImgaeCount()}));
    else
        mTxtPaperCount_State->setText(QString());
}

void CPanoquiltCntr::updateStatusBar_Center()
{
    // Indexed by shooting mode, so the order must match the model's values 0 to 2; mode 1 picks
    // the second key. The range check below keeps other values from reading outside the array.
    static const char* const kModes[] = {"#PanningSceneryEtc", "#ParallelCameraMovementDocumentsEtc",
                                         "#ImagesScannedInSections"};
    const int mode = _model->shootingMode();
    if (mToolBarTabViewCntr->getCurrentTab() == 1 && mode >= 0 && mode <= 2)
        mTxtHowTakeAPicture_State->setText(Localized(kModes[mode]));
    else
        mTxtHowTakeAPicture_State->setText(QString());
}

void CPanoquiltCntr::updateStatusBar_Right()
{
    // Stays empty unless a case fills it, so leaving the switch early clears the label.
    QString text;
    switch (mToolBarTabViewCntr->getCurrentTab()) {
    case 0: {
        if (_model->getImgaeCount() <= 0)
            break;
        const int depth = _model->colorDepth();
        // Depth 8 gives the 256-colour text, 0 gives none, and any other depth, such as 24, gives
        // true colour.
        const QString colour = depth == 8 ? Localized("#256Colors") : depth != 0 ? Localized("#TrueColor") : QString();
        const QSizeF size = mQLCQLSelectPositionCntr->getImageSize();
        // A size with either side non-zero is shown with its colour text, for example 640, 480 and
        // true colour. When both sides are 0 but items are selected, only the colour text appears.
        if (size.width() != 0 || size.height() != 0)
            text = platform::FormatString(Localized("#0X12"), {int(size.width()), int(size.height()), colour});
        else if (mQLCQLSelectPositionCntr->selectedItemCount() > 0)
            text = colour;
        break;
    }
    case 1:
        // Shooting mode 2 shows no focal length, neither automatic nor manual.
        if (_model->shootingMode() == 2)
            break;
        if (_model->isAuto()) {
            if (!_model->cameraModelName().isEmpty())
                text = platform::FormatString(Localized("#FocalLengthAutoAcquire0"), {_model->cameraModelName()});
        } else {
            // The focal length data may be absent; that counts as 0 and leaves the text empty.
            const auto& data = _model->focalLengthData();
            const int focal = data ? data->value("FocalLength").toInt() : 0;
            // Before a lens is chosen there is no focal length to tell.
            if (focal > 0)
                text = platform::FormatString(Localized("#FocalLength0Mm"), {focal});
        }
        break;
    case 2: {
        // While the adjust dialog shows, the size it would save.
        const CAdjustingDialogCntr* adjusting = CAdjustingDialogCntr::showing();
        const QSizeF size = adjusting ? adjusting->saveImageSize() : _model->saveImageSize();
        text = platform::FormatString(Localized("#ImageSize0X1"), {int(size.width()), int(size.height())});
        break;
    }
    default:
        break;
    }
    mTxtFocalLength_State->setText(text);
}

// Refreshes all three phases, then picks the default button for the current tab and revalidates
// the menu. Call it after any change to the model or to _changePositionFlag.
void CPanoquiltCntr::controlPanelUpDate()
{
    mQLCQLSelectPositionCntr->controlPanelUpDate();
    mQLStitchCntr->controlPanelUpDate();
    mQLSaveCntr->controlPanelUpDate();

    const int n = _model->getImgaeCount();
    int tag = 0;
    switch (mToolBarTabViewCntr->getCurrentTab()) {
    case 0:
        // With no image or one, the default is 1001. From two images on it is 1002, or 1 once
        // positions have been changed: three images with the flag unset give 1002.
        tag = n <= 1 ? 1001 : (_changePositionFlag ? 1 : 1002);
        break;
    case 1:
        if (_model->isMergeFinished()) {
            tag = 2;
        } else {
            tag = 2001;
        }
        break;
    case 2:
        tag = 3001;
        break;
    default:
        break;
    }
    m_defaultTag = tag;
    // Tag 0 means the tab is unknown; the previous default button is then left as it was, although
    // m_defaultTag records the 0.
    if (tag != 0)
        CButtonController::sharedButtonController()->setDefaultButton(tag);
    // Reached only on tab 1 while the merge is not finished.
    if (tag == 2001)
        mToolBarTabViewCntr->saveTabBtnChangeState();
    if (mMenuBarCntr)
        mMenuBarCntr->validateAllItems();
}

void CPanoquiltCntr::updateTracking()
{
    // Tracking is removed from all phases, not just the current one, so a tab that was left keeps
    // none when the current phase sets up its own.
    mQLCQLSelectPositionCntr->deleteButtonTracking();
    mQLStitchCntr->deleteButtonTracking();
    mQLSaveCntr->deleteButtonTracking();
    if (CQLPhaseCntr* phase = phaseController(mToolBarTabViewCntr->getCurrentTab()))
        phase->setButtonTracking();
}

// Only removes tracking, including the rectangles of the arrange and save phases. Button tracking
// for the current tab comes back through updateTracking.
void CPanoquiltCntr::beforePhaseChange(const platform::Notification&)
{
    mQLCQLSelectPositionCntr->deleteTrackingRectAll();
    mQLSaveCntr->deleteTrackingRect();
    mQLCQLSelectPositionCntr->deleteButtonTracking();
    mQLStitchCntr->deleteButtonTracking();
    mQLSaveCntr->deleteButtonTracking();
}

void CPanoquiltCntr::stopTracking(const platform::Notification&)
{
    // Concerns the arrange phase alone; startTracking is its counterpart.
    mQLCQLSelectPositionCntr->deleteButtonTracking();
}

void CPanoquiltCntr::startTracking(const platform::Notification&)
{
    mQLCQLSelectPositionCntr->setButtonTracking();
}

void CPanoquiltCntr::windowDidBecomeKey()
{
    // Works out the button states again after windowDidResignKey has disabled those of the current
    // phase.
    controlPanelUpDate();
    if (CQLPhaseCntr* phase = phaseController(mToolBarTabViewCntr->getCurrentTab()))
        phase->controlPanelUpDate();
    mToolBarTabViewCntr->updateTabButton(isStitched());
}

void CPanoquiltCntr::windowDidResignKey()
{
    if (CQLPhaseCntr* phase = phaseController(mToolBarTabViewCntr->getCurrentTab()))
        phase->setButtonDisable();
}

void CPanoquiltCntr::windowDidResize()
{
    mQLGuidance->updateGuidance();
    if (CQLPhaseCntr* phase = phaseController(mToolBarTabViewCntr->getCurrentTab())) {
        // Removed before being set again, so the help button's tracking from the old window size
        // does not linger.
        phase->deleteHelpButtonTracking();
        phase->setHelpButtonTracking();
    }
}

void CPanoquiltCntr::windowShouldZoom()
{
    // Takes the normal, not maximized, geometry, which storeWindowFrame saves if the window is
    // still maximized at the end.
    _userBounds = m_window->normalGeometry();
}

void CPanoquiltCntr::windowShouldClose()
{
    // Closing the main window ends the whole application.
    CQLTApplication::terminate();
}

void CPanoquiltCntr::changeImagePos(int tag)
{
    mQLCQLSelectPositionCntr->changeImagePos(tag);
    // Read back after the phase has handled the move and before controlPanelUpDate, which uses the
    // flag to choose between default buttons 1 and 1002.
    _changePositionFlag = mQLCQLSelectPositionCntr->getChangePosFlag();
    controlPanelUpDate();
}

void CPanoquiltCntr::showStitchSettingDialog()
{
    CStitchSettingDialogCntr* dialog = CStitchSettingDialogCntr::sharedStitchSettingDialogCntr();
    dialog->setMainCntr(this);
    dialog->centeringWindow(m_window, this);
    dialog->showDialog();
    // The centre and right status texts depend on shooting mode and focal length, so they are
    // redrawn after the dialog call.
    updateStatusBar();
}

void CPanoquiltCntr::showAdjustingDialog()
{
    CAdjustingDialogCntr* dialog = CAdjustingDialogCntr::sharedAdjustingDialogCntr();
    dialog->setMainCntr(this);
    dialog->settingWindow(m_window, nullptr);
    dialog->showDialog();
}

// Returns whether the new mapping was applied. The save image is set again in either case; the
// empty braces stand in for a notification, as setSaveImage is also the handler of kSetSaveImage.
bool CPanoquiltCntr::applyDisplayFormat()
{
    const bool applied = CQLTStitch::GetCurrent()->changeMapping(_model->displayFormat());
    mQLSaveCntr->setSaveImage({});
    return applied;
}

void CPanoquiltCntr::resetCropRect()
{
    CQLTStitch::GetCurrent()->resetCropRect();
    mQLSaveCntr->setSaveImage({});
}

void CPanoquiltCntr::changeIsCrop()
{
    mQLSaveCntr->setSaveImage({});
}

void CPanoquiltCntr::showOptionDialog()
{
    COptionDialogCntr* options = COptionDialogCntr::sharedOptionDialogCntr();
    options->centeringWindow(m_window, this);
    options->showDialog();
}

void CPanoquiltCntr::resetStitch()
{
    // The model and the stitch engine are cleared before the notification goes out, so observers
    // see the reset state. The controls follow last, since their default button depends on whether
    // the merge is finished.
    _model->clearStitchData();
    if (CQLTStitch* bridge = CQLTStitch::GetCurrent())
        bridge->terminate();
    platform::NotificationCenter::defaultCenter().postNotificationName(notify::kUpdateStitchList, this);
    controlPanelUpDate();
}

void CPanoquiltCntr::setupWindow()
{
    CPreferences* preferences = CPreferences::sharedPreferences();
    const QRectF stored = preferences->getMainWindow();
    // Without stored bounds, the size is computed for the screen and the window is centred.
    // Otherwise the stored frame is used, fitted to its screen where needed.
    if (!preferences->isPrefMainWindowBounds()) {
        QRect frame = stored.toRect();
        QScreen* screen = ScreenFor(frame);
        frame.setSize(FirstStartFrameSize(frame.size(), screen ? screen->availableGeometry() : QRect()));
        m_window->setGeometry(frame);
        centerOnScreen(m_window);
    } else {
        QRect frame = stored.toRect();
        QScreen* screen = ScreenFor(frame);
        const QRect visible = screen ? screen->availableGeometry() : frame;
        if (!visible.contains(frame)) {
            // Only the size is limited here, not the position. On a 1280 by 800 area at the
            // origin, a 1600 by 700 frame at 0,0 becomes 1280 by 700 and stays there. A 600 wide
            // frame at x 900 keeps its size, still ends at 1500, and is centred below.
            frame.setWidth(std::min(frame.width(), visible.width()));
            frame.setHeight(std::min(frame.height(), visible.height()));
        }
        m_window->setGeometry(frame);
        // A frame still reaching past the screen's edges (a screen that went away, a smaller
        // one) is centred, so the window never opens out of sight.
        if (!visible.contains(frame))
            centerOnScreen(m_window);
    }
    // Recorded before maximizing, so a normal frame is available even if windowShouldZoom is never
    // called.
    _userBounds = m_window->geometry();
    if (preferences->isStdBounds())
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void CPanoquiltCntr::storeWindowFrame()
{
    const bool zoomed = m_window->isMaximized();
    // While maximized, the current geometry would be the screen-filling one, so the remembered
    // normal frame is stored together with the zoomed flag.
    const QRectF frame = zoomed ? _userBounds : QRectF(m_window->geometry());
    CPreferences::sharedPreferences()->setMainWindow(frame, zoomed);
}

void CPanoquiltCntr::setModifyDialogFactory(ModifyDialogFactory factory)
{
    // Applies to every controller; passing an empty function restores the built-in dialog.
    modifyDialogFactory() = std::move(factory);
}

void CPanoquiltCntr::showModifyDialog(const platform::Notification& note)
{
    qlt_SJointInfo joint;
    // Only the record's own bytes are taken, whatever the size of the data that came.
    const QByteArray data = note.userInfo.value(notify::kStitchInfo).toByteArray();
    std::memcpy(&joint, data.constData(), std::min<size_t>(size_t(data.size()), sizeof joint));
    // Without a factory of its own the program opens the dialog itself.
    _modifiDialogCtrl = modifyDialogFactory() ? modifyDialogFactory()() : std::make_unique<CQLTModifyDialogCtrl>();
    // A factory may return null, in which case no dialog is shown.
    if (!_modifiDialogCtrl)
        return;
    _modifiDialogCtrl->setParam(joint);
    if (!CPreferences::sharedPreferences()->getSubGuidanceVisible())
        _modifiDialogCtrl->subGuidanceVisible(false);
    _modifiDialogCtrl->doDialog();
    // The dialog is destroyed as soon as doDialog returns, so nothing may keep a pointer to it.
    _modifiDialogCtrl.reset();
}

void CPanoquiltCntr::openDocuments(const platform::Notification& note)
{
    const QStringList paths = note.userInfo.value(notify::kFileNames).toStringList();
    // One alert covers both failures: no viewer available, in which case opening is not tried, and
    // a viewer that could not open the files.
    if (!platform::Workspace::isAvailable(platform::HandOff::StillImage) ||
        !platform::Workspace::openFiles(platform::HandOff::StillImage, paths))
        RunViewerFailureAlert();
}

void CPanoquiltCntr::openDocumentQTVR(const platform::Notification& note)
{
    QStringList paths;
    for (const QString& path : note.userInfo.value(notify::kFileNames).toStringList()) {
        // Empty paths are dropped. If none remain, the method returns without an alert, because
        // nothing was there to open.
        if (QUrl::fromLocalFile(path).isValid() && !path.isEmpty())
            paths << path;
    }
    if (paths.isEmpty())
        return;
    if (!platform::Workspace::openFiles(platform::HandOff::Movie, paths))
        RunViewerFailureAlert();
}

void CPanoquiltCntr::openDocumentsIB(const platform::Notification& note)
{
    const QStringList paths = note.userInfo.value(notify::kFileNames).toStringList();
    // Unlike the two handlers above, this one raises no alert: a missing browser or an empty list
    // ends it quietly, and the result of opening is ignored.
    if (paths.isEmpty() || !platform::Workspace::isAvailable(platform::HandOff::ImageBrowser))
        return;
    platform::Workspace::openFiles(platform::HandOff::ImageBrowser, paths);
}
