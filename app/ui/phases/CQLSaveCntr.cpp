/*
 * Runs the save phase from its toolbar to the written file. clickSave repeats the save panel until
 * type and size are accepted, has the stitch render the final image to a file, asks for
 * compression settings when the type is a movie, and passes the result to do_save_doing, which
 * writes it behind a progress dialog. The type, folder and movie settings stored on the way are
 * the starting values of the next save. The view is handled apart from this: setSaveImage sets its
 * items up afresh, while updateSaveView lays out again those it has.
 */
#include "CQLSaveCntr.h"

#include "CImgViewSave.h"
#include "CQLTSaveTypeCtrl.h"
#include "SaveFailureDetail.h"
#include "common/CQLTProgressCtrl.h"
#include "common/MainCntrServices.h"
#include "controls/CQLTToolBarView.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarHelpButton.h"
#include "dialogs/CompressionDialog/CQLTCompressionDialog.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "SaveDecisions.h"
#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/PanelService.h"
#include "ui/StringsTable.h"

#include <QFileInfo>

namespace {
enum SaveTags { kSaveTag = 3001, kAdjustTag, kBigTag, kSmallTag, kHelpTag };

// The dialog is only prepared here. The doDialog calls in the step callback of do_save_doing run
// it and report Cancel.
std::unique_ptr<CQLTProgressCtrl> SavingProgress()
{
    auto progress = std::make_unique<CQLTProgressCtrl>();
    progress->setTitle(platform::LocalizedString("#Panoquilt"));
    progress->setText1(platform::LocalizedString("#SavingFile"));
    progress->setText2(QString());
    progress->setButtunText(platform::LocalizedString("#Cancel"));
    return progress;
}

}  // namespace

// The type is kept as its localized display name, the form in which the panel's accessory returns
// it and rowOfDisplayName looks it up.
CQLSaveCntr::CQLSaveCntr() : _saveFileType(platform::LocalizedString("#ImageTypePopupMenu_JPEG"))
{
    _saveView = new CImgViewSave;
    buildPage(_saveView);
    mBtnSave = new CToolBarButton;
    mBtnImageCoordinate = new CToolBarButton;
    mBtnBig = new CToolBarButton;
    mBtnSmall = new CToolBarButton;
    mBtnHelp = new CToolBarHelpButton;
    placeButtons({{mBtnSave, kSaveTag, [this] { clickSave(); }},
                  {mBtnImageCoordinate, kAdjustTag, [this] { clickAdjust(); }},
                  {mBtnBig, kBigTag, [this] { clickZoomUp(); }},
                  {mBtnSmall, kSmallTag, [this] { clickZoomDown(); }},
                  {mBtnHelp, kHelpTag, [this] { clickHelp(); }}});
    // Comes after placeButtons, which gave the help button the fifth slot from the left like its
    // neighbours; the anchor then ties it to the right end.
    toolBarView()->anchorToRightEnd(mBtnHelp, 8);
}

void CQLSaveCntr::toolbarSetup()
{
    setFaces({{mBtnSave, "Save", "Save"},
              {mBtnImageCoordinate, "Adjust", "ImageCoordinate"},
              {mBtnBig, "Zoom_in", "Big"},
              {mBtnSmall, "Zoom_out", "Small"}});
    mBtnHelp->setPhaseFaces();
}

// Every early return ends the command without a written file. The steps depend on each other: the
// size decision gives the width for the render, and the render gives the path and angle for the
// writer.
void CQLSaveCntr::clickSave()
{
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    CQLTStitch* stitch = CQLTStitch::GetCurrent();
    if (!model || !stitch)
        return;
    // The accessory is given the panel, the panel shows the accessory's view and the request
    // points at the panel, so all three are declared outside the loop and stay alive through every
    // round.
    CQLTSaveTypeCtrl accessory;
    accessory.setupView();
    accessory.setSaveFileType(_saveFileType);
    platform::SavePanel panel;
    panel.setAccessoryView(accessory.saveTypeView());
    accessory.setPanel(&panel);
    CQLTSaveTypeCtrl::setExtension(_saveFileType, &panel);
    panel.setCanSelectHiddenExtension(true);
    panel.setExtensionHidden(true);

    platform::SavePanelRequest request;
    request.directory = saveStartFolder();
    request.proposedName = proposedSaveName();
    request.panel = &panel;
    QString destination, fileType;
    const save::SaveTypeRow* row = nullptr;
    save::SizeDecision size;
    for (;;) {
        // No value means that the panel was left without a destination, and the save ends there.
        std::optional<QString> chosen = platform::PanelService::shared().runSavePanel(request);
        if (!chosen)
            return;
        destination = *chosen;
        fileType = accessory.fileType();
        row = CQLTSaveTypeCtrl::rowOfDisplayName(fileType);
        if (!row)
            return;
        // Filled again in each round, because the user may come back from the panel with another
        // type.
        save::SaveSizes sizes;
        sizes.saveWidth = model->saveImageSize().width();
        sizes.saveHeight = model->saveImageSize().height();
        sizes.orgWidth = model->saveImageSizeOrg().width();
        sizes.orgHeight = model->saveImageSizeOrg().height();
        sizes.mergeDir = model->getMergeDir();
        // Only QuickTime VR asks the stitch for the shape of the final image. For the other types
        // the flag is true without asking.
        sizes.finalWiderThanHigh = row->type != save::SaveType::QuickTimeVR ||
                                   stitch->isWidthLongerThanHeightOfFinalImage();
        // Refuse shows its message and gives up the save, Ask goes round again on No, and
        // otherwise the loop ends with row and size kept for the steps below.
        size = save::DecideSaveSize(row->type, sizes);
        if (size.verdict == save::SizeVerdict::Refuse) {
            platform::RunErrorAlert(size.messageKey);
            return;
        }
        // No to the question shows the panel again, in the same folder with the same name.
        if (size.verdict == save::SizeVerdict::Ask &&
            !platform::RunYesNoAlert(platform::LocalizedString(size.messageKey)))
            continue;
        break;
    }

    QString bmpPath;
    float angle = 0;
    // The width from the size decision goes in; the path of the rendered file and its angle come
    // back through the first two arguments.
    if (!stitch->getFinalImageFile(bmpPath, angle, size.wholeWidth))
        return;
    if (row->type == save::SaveType::QuickTimeVR) {
        // The dialog works on a copy, so Cancel or an image that cannot be loaded leaves the
        // stored settings as they were. The accepted copy must be stored before do_save_doing
        // runs, which reads _spatialSettings itself.
        save::MovieSettings settings = _spatialSettings;
        const int chosen = CQLTCompressionDialog::getCompression(bmpPath, settings);
        if (chosen == CQLTCompressionDialog::kCancelled)
            return;
        if (chosen == CQLTCompressionDialog::kImageNotLoadable) {
            platform::RunErrorAlert("#MacOSErrors_InsufficientFreeMemory");
            return;
        }
        _spatialSettings = settings;
    }
    // Remembered before the write, so the type is offered again even after a failed save. The
    // folder is remembered only once the file is written.
    _saveFileType = fileType;
    if (!do_save_doing(fileType, bmpPath, destination, angle))
        return;
    _lastSaveFolder = QFileInfo(destination).absolutePath();

    // Success is certain here, hence the literal true. When the notification for the browser is
    // due, it goes out before the question, whatever the user then answers.
    const save::AfterSave after = save::DecideAfterSave(row->type, true, !model->saveFolderPath().isEmpty());
    const QVariantMap userInfo{{platform::notify::kFileNames, QStringList{destination}}};
    auto& center = platform::NotificationCenter::defaultCenter();
    if (after.postOpenDocumentsIB)
        center.postNotificationName(platform::notify::kOpenDocumentsIB, this, userInfo);
    if (after.askOpen && platform::RunYesNoAlert(platform::LocalizedString(after.questionKey)))
        center.postNotificationName(after.openNotification, this, userInfo);
}

// Gives an empty string when none of the three sources has a folder. On a first save without a
// browser folder, a first photo /photos/a.jpg leads to /photos.
QString CQLSaveCntr::saveStartFolder() const
{
    // The image browser's folder when it handed the photos over, else where the user saved last,
    // else beside the photos.
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (model && !model->saveFolderPath().isEmpty())
        return model->saveFolderPath();
    if (!_lastSaveFolder.isEmpty())
        return _lastSaveFolder;
    if (const CQLTImage* first = firstPhoto())
        return QFileInfo(first->getFilePath()).absolutePath();
    return QString();
}

const CQLTImage* CQLSaveCntr::firstPhoto()
{
    // The photo the panorama starts with, as the user arranged them, whatever was opened first.
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model)
        return nullptr;
    const QList<CQLTImage*> photos = model->getModifyImageList();
    return photos.isEmpty() ? nullptr : photos.first();
}

QString CQLSaveCntr::proposedSaveName() const
{
    const CQLTImage* first = firstPhoto();
    if (!first)
        return platform::LocalizedString("#Untitled");
    // completeBaseName drops only the last suffix: coast.left.jpg becomes coast.left, which is
    // then put into the localized name pattern.
    const QString base = QFileInfo(first->getFilePath()).completeBaseName();
    return platform::FormatString(platform::LocalizedString("#SavePanel_ProposedName"), {base});
}

// The writer reports its progress through the step callback, whose false return tells it that the
// user pressed Cancel. The result is true only when the outcome says the file was saved.
bool CQLSaveCntr::do_save_doing(const QString& fileType, const QString& bmpPath, const QString& destination,
                                float horiAngle)
{
    const save::SaveTypeRow* row = CQLTSaveTypeCtrl::rowOfDisplayName(fileType);
    if (!row)
        return false;
    std::unique_ptr<CQLTProgressCtrl> progress = SavingProgress();
    save::SaveProgress step;
    if (row->type == save::SaveType::QuickTimeVR) {
        // After every strip; the second run is the one whose Cancel counts.
        step = [&progress](int percent) {
            if (percent == 0)
                return progress->doDialog() != CQLTProgressCtrl::kCancelResponse;
            progress->setValue(percent);
            progress->doDialog();
            return progress->doDialog() != CQLTProgressCtrl::kCancelResponse;
        };
    } else {
        step = [&progress](int percent) {
            progress->setValue(percent);
            return progress->doDialog() != CQLTProgressCtrl::kCancelResponse;
        };
    }
    // The callback holds the progress dialog by reference, so the dialog must exist until this
    // call returns and is released only below it.
    const save::SaveOutcome outcome =
        save::SaveFinalImage(row->type, bmpPath.toStdString(), destination.toStdString(), horiAngle,
                                 _spatialSettings, step);
    // The dialog is closed and freed before the outcome is examined, so an error alert never
    // appears while it is still up.
    progress->endDialog();
    progress.reset();
    if (outcome.saved)
        return true;
    // A failure without a message key returns false without an alert. With a key, the technical
    // reason goes to the log if there is one, and the user gets the alert with its detail.
    if (outcome.messageKey) {
        if (!outcome.reason.empty())
            qWarning("The save to %s failed: %s", qPrintable(destination), outcome.reason.c_str());
        platform::RunErrorAlertWithDetail(outcome.messageKey, SaveFailureDetail(outcome, destination));
    }
    return false;
}

void CQLSaveCntr::clickAdjust()
{
    if (_mainCntr)
        _mainCntr->showAdjustingDialog();
}

// The zoom is handed over before the items are set up, just as updateSaveView sets it before
// laying them out. The notification's content is not used.
void CQLSaveCntr::setSaveImage(const platform::Notification&)
{
    _saveView->initializeView();
    _saveView->setZoomRate(getZoomRate());
    _saveView->setupItems();
}

// Keeps the existing items, which is enough for a zoom step; new image content needs setSaveImage.
void CQLSaveCntr::updateSaveView()
{
    _saveView->setZoomRate(getZoomRate());
    _saveView->relocateItems();
    _saveView->update();
}

void CQLSaveCntr::deleteTrackingRect()
{
    if (_saveView)
        _saveView->deleteTrackingRect();
}

void CQLSaveCntr::zoomChanged()
{
    updateSaveView();
    controlPanelUpDate();
}

// Save and Adjust are enabled without a condition, which undoes setButtonDisable. The zoom buttons
// go off at 10 and 200, the ends of the step table.
void CQLSaveCntr::controlPanelUpDate()
{
    mBtnSave->setEnabled(true);
    mBtnImageCoordinate->setEnabled(true);
    mBtnBig->setEnabled(getZoomRate() != 200);
    mBtnSmall->setEnabled(getZoomRate() != 10);
}

// The help button is left out and stays usable while the others are off.
void CQLSaveCntr::setButtonDisable()
{
    for (CToolBarButton* button : {mBtnSave, mBtnImageCoordinate, mBtnBig, mBtnSmall})
        button->setEnabled(false);
}

void CQLSaveCntr::setButtonTracking()
{
    // The cast gives all list elements one type, without which the loop could not deduce the list.
    for (CToolBarButton* button : {mBtnSave, mBtnImageCoordinate, mBtnBig, mBtnSmall,
                                   static_cast<CToolBarButton*>(mBtnHelp)})
        button->setTrackingRect();
}

void CQLSaveCntr::deleteButtonTracking()
{
    for (CToolBarButton* button : {mBtnSave, mBtnImageCoordinate, mBtnBig, mBtnSmall,
                                   static_cast<CToolBarButton*>(mBtnHelp)})
        button->deleteButtonTrackingRect();
}

void CQLSaveCntr::setHelpButtonTracking()
{
    mBtnHelp->setTrackingRect();
}

void CQLSaveCntr::deleteHelpButtonTracking()
{
    mBtnHelp->deleteButtonTrackingRect();
}
