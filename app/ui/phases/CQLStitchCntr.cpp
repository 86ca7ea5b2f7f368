/*
 * Runs the stitch page: it builds the toolbar and the view, checks the photographs, starts or
 * resumes the merge and leads the user through the joints the merge refused. The photographs and
 * their settings come from the current model, the engine state from the current stitch bridge;
 * both are looked up on each use. Whether the bridge is initialized decides if Start begins anew
 * or goes on, so discarding a stitch has to end the bridge as well as clear the model. Results
 * reach the rest of the window through notifications, and the buttons are enabled again from the
 * model's state and the zoom rate.
 */
#include "CQLStitchCntr.h"

#include "CImgViewStitch.h"
#include "CQLTStitchJoints.h"
#include "common/MainCntrServices.h"
#include "controls/CQLTToolBarView.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarHelpButton.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "prefs/CPreferences.h"
#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include <QFileInfo>

#include <cmath>

namespace {

// The tags run on from 2001, so kHelpTag is 2006; inserting one in the middle renumbers those
// after it.
enum StitchTags { kStartTag = 2001, kJointTag, kSettingTag, kBigTag, kSmallTag, kHelpTag };

// Looked up afresh each time and possibly null, so the result should not be kept across calls.
CQLTImageModel* Model()
{
    return CQLTImageModel::GetCurrent();
}

}  // namespace

CQLStitchCntr::CQLStitchCntr()
{
    _stitchView = new CImgViewStitch;
    buildPage(_stitchView);
    mBtnStart = new CToolBarButton;
    mBtnConnectDisp = new CToolBarButton;
    mBtnStitchSet = new CToolBarButton;
    mBtnBig = new CToolBarButton;
    mBtnSmall = new CToolBarButton;
    mBtnHelp = new CToolBarHelpButton;
    placeButtons({{mBtnStart, kStartTag, [this] { clickStart(); }},
                  {mBtnConnectDisp, kJointTag, [this] { clickDisplayStitchView(); }},
                  {mBtnStitchSet, kSettingTag, [this] { clickStitchSetting(); }},
                  {mBtnBig, kBigTag, [this] { clickZoomUp(); }},
                  {mBtnSmall, kSmallTag, [this] { clickZoomDown(); }},
                  {mBtnHelp, kHelpTag, [this] { clickHelp(); }}});
    toolBarView()->anchorToRightEnd(mBtnHelp, 8);
}

void CQLStitchCntr::toolbarSetup()
{
    setFaces({{mBtnStart, "Stitch", "Start"},
              {mBtnConnectDisp, "Joint", "ConnectDisp"},
              {mBtnStitchSet, "Setup", "StitchSet"},
              {mBtnBig, "Zoom-in", "Big"},
              {mBtnSmall, "Zoom-out", "Small"}});
    mBtnHelp->setPhaseFaces();
}

// An initialized bridge skips the checks and the setup and goes straight to the merge; only a
// fresh start runs them.
void CQLStitchCntr::clickStart()
{
    CQLTImageModel* model = Model();
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    if (!model || !bridge)
        return;
    const int middleSize = int(model->getMiddleSize().width());
    const int longest = model->getMaxOriginalImageLength();
    const int mergeDir = model->getMergeDir();
    // A panorama whose engine state is gone is no photo to stitch: a fresh start takes the
    // photos alone.
    if (!bridge->isInitialized() && model->isStitched())
        model->clearStitchData();
    const QList<CQLTImage*> images = model->getStitchImageList();
    // The grid is worked out for every direction, but stitchLayout uses it for direction 2 alone.
    const StitchLayout layout = stitchLayout(mergeDir, int(images.size()), gridOfArrangement(*model));

    // A merge that was cancelled (or completed) goes on where it stopped, without a new start.
    if (!bridge->isInitialized()) {
        if (!check_images())
            return;
        // Read only after check_images, which may have opened the settings dialog where the user
        // picks the lens.
        const float focalLength = model->isAuto() ? float(model->getFocalLength()) : chosenFocalLength();
        if (!bridge->stitchInitialize(mergeDir, layout.perRow, layout.rows, images, model->shootingMode(), focalLength,
                                      true, true, 100, 0, qlt_SFraction{middleSize, longest}))
            return;
    }
    bridge->mergePreview();
    // The pane followed the merge while it ran; now it says how the merge ended.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kShowGuidance, this);
    correctRefusedJoints(*bridge);
}

// Each round remembers the refused pair, opens its dialog and asks the bridge for the next one. If
// pair (2, 3) comes back as (2, 3), it was not corrected and the stitch is discarded; if (3, 4)
// comes back, the loop goes on with that. This relies on the notification returning only once the
// dialog is closed.
void CQLStitchCntr::correctRefusedJoints(CQLTStitch& bridge)
{
    // A refused joint stands where the arrangement put it: until the user has corrected every
    // one, the panorama is no finished panorama. A joint left as it was (the dialog cancelled,
    // or its correction refused) ends the stitch, and the photos wait for the next Start.
    while (bridge.jointToCorrect()) {
        const QPoint pair = bridge.refusedJoint();
        openRefusedJoint(bridge);
        if (!bridge.takeNextRefusedJoint())
            break;
        if (bridge.refusedJoint() == pair) {
            bridge.discardStitch();
            break;
        }
    }
    // The pane, the tabs and the buttons say how the corrections ended.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kShowGuidance, this);
}

// Finds the joint by both photo indexes, x for the first and y for the second. If none matches, no
// dialog opens and the pair stays as it was.
void CQLStitchCntr::openRefusedJoint(const CQLTStitch& bridge)
{
    const QPoint pair = bridge.refusedJoint();
    for (const qlt_SJointInfo& joint : stitchjoints::make_joints(bridge.getMergeImage())) {
        if (joint.firstIndex != pair.x() || joint.secondIndex != pair.y())
            continue;
        // The constructor copies the bytes, so the descriptor does not depend on the loop's joint.
        // Whoever reads it must use the same struct layout, and the struct must stay plain data
        // without owning pointers.
        const QByteArray descriptor(reinterpret_cast<const char*>(&joint), sizeof joint);
        platform::NotificationCenter::defaultCenter().postNotificationName(
            platform::notify::kShowModifyDialog, this, QVariantMap{{platform::notify::kStitchInfo, descriptor}});
        return;
    }
}

// Five photos give 5 by 1 for directions 0 and 3, and 1 by 5 for direction 1. Direction 2 takes
// the grid's columns and rows, cut to whole numbers; any other value gives 0 by 0.
CQLStitchCntr::StitchLayout CQLStitchCntr::stitchLayout(int mergeDir, int count, QPointF tileDimension)
{
    switch (mergeDir) {
    case 0:
    case 3: return {count, 1};
    case 1: return {1, count};
    case 2: return {int(tileDimension.x()), int(tileDimension.y())};
    default: return {0, 0};
    }
}

QPointF CQLStitchCntr::gridOfArrangement(const CQLTImageModel& model)
{
    // The grid the photographs really fill: the user may have dragged them into a rectangle of
    // other proportions than the arrangement's default, and the engine must join the
    // neighbours the user sees.
    const QPointF first = model.getMinCell(), last = model.getMaxCell();
    // The cells are inclusive, hence the + 1: from (0, 0) to (2, 1) is 3 by 2. Six photos fill
    // that and it is used; five leave a hole, so the default arrangement applies.
    const QPointF extent(last.x() - first.x() + 1, last.y() - first.y() + 1);
    if (extent.x() * extent.y() == model.getImgaeCount())
        return extent;
    return model.calcTileDimension();
}

// Gives 0 when no lens was chosen, which check_images takes as unknown. Needs a current model.
float CQLStitchCntr::chosenFocalLength()
{
    const std::optional<QVariantMap>& lens = Model()->focalLengthData();
    return lens ? lens->value(prefkeys::kFocalLength).toFloat() : 0.0f;
}

// Stops at the first check that fails, so the user sees one problem at a time. The caller must
// have made sure there is a model.
bool CQLStitchCntr::check_images()
{
    CQLTImageModel* model = Model();
    const int mode = model->shootingMode();
    // The checks for equal size and equal focal length apply to modes 0 and 1 only; mode 2 also
    // passes without a known focal length.
    const bool turnedOrMoved = mode == 0 || mode == 1;
    if (model->is_there_image_has_too_short_focal_length()) {
        platform::RunErrorAlert("#ErrorMsg_30004");
        return false;
    }
    if (turnedOrMoved && !model->are_all_images_same_size()) {
        // The user must find the photo that is out of place: it is named with both sizes.
        QSizeF usual;
        const CQLTImage* odd = model->image_of_other_size(usual);
        QString detail = platform::LocalizedString("#WarningMsg_20017");
        if (odd) {
            const QSizeF size = odd->getOriginalRotateImageSize();
            detail = platform::FormatString(platform::LocalizedString("#WarningMsg_OtherSize0Is1By2Others3By4"),
                                            {QFileInfo(odd->getFilePath()).fileName(), int(size.width()),
                                             int(size.height()), int(usual.width()), int(usual.height())}) +
                     " " + detail;
        }
        platform::RunErrorAlertWithDetail("#WarningMsg_20016", detail);
        return false;
    }
    if ((mode == 1 || mode == 2) && model->getMergeDir() == 3) {
        platform::RunErrorAlert("#WarningMsg_20018", "#WarningMsg_20019");
        return false;
    }
    if (turnedOrMoved && !model->are_all_images_same_focal_length()) {
        platform::RunErrorAlert("#WarningMsg_20020");
        return false;
    }
    if (mode == 2 || model->isAuto() || chosenFocalLength() > 0)
        return true;
    // No focal length is known: the user picks the lens in the merge settings.
    platform::RunErrorAlert("#WarningMsg_20021");
    clickStitchSetting();
    // Looked up after the dialog, so a lens picked there lets the same Start go on without a
    // second click.
    const std::optional<QVariantMap>& lens = model->focalLengthData();
    if (!lens)
        return false;
    const double focal = lens->value(prefkeys::kFocalLength).toDouble();
    // NaN compares false with everything, so it needs its own test to pass; zero and negative
    // values stop the stitch.
    return focal > 0 || std::isnan(focal);
}

// Answering No leaves both model and engine untouched. After Yes both are reset together: with the
// bridge still initialized, the next Start would resume the old merge.
bool CQLStitchCntr::askResetStitching()
{
    if (!platform::RunYesNoAlert(platform::LocalizedString("#WarningMsg_20010")))
        return false;
    if (CQLTImageModel* model = Model())
        model->clearStitchData();
    if (CQLTStitch* bridge = CQLTStitch::GetCurrent())
        bridge->terminate();
    return true;
}

// Does nothing until setMainCntr has supplied the services.
void CQLStitchCntr::clickStitchSetting()
{
    if (_mainCntr)
        _mainCntr->showStitchSettingDialog();
}

void CQLStitchCntr::updateJointButtonTitle()
{
    mBtnConnectDisp->setTitle(Model() && Model()->isDisplayStitch() ? "ConnectNoDisp" : "ConnectDisp");
}

void CQLStitchCntr::clickDisplayStitchView()
{
    if (!Model())
        return;
    Model()->setDisplayStitch(!Model()->isDisplayStitch());
    updateJointButtonTitle();
    controlPanelUpDate();
    updateStitchView();
}

void CQLStitchCntr::zoomChanged()
{
    updateStitchView();
    controlPanelUpDate();
}

// Zoom and coefficient are set before the cards are laid out again, since the layout is to follow
// the new scale.
void CQLStitchCntr::updateStitchView()
{
    _stitchView->setZoomRateAll(getZoomRate());
    if (CQLTImageModel* model = Model())
        _stitchView->setCoefficientAll(qlt_SFraction{int(model->getMiddleSize().width()), model->getMaxImageLength()});
    _stitchView->relocateItems();
    _stitchView->update();
}

void CQLStitchCntr::updateStitchList(const platform::Notification&)
{
    // The old cards may show photographs the model has just released: they are rebuilt, not
    // updated.
    _stitchView->setZoomRate(getZoomRate());
    _stitchView->setupItems();
    updateJointButtonTitle();
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kShowGuidance, this);
}

// Start is disabled only by a finished merge, so a cancelled one can be resumed. The zoom buttons
// go off exactly at the ends of the range, 200 and 10.
void CQLStitchCntr::controlPanelUpDate()
{
    CQLTImageModel* model = Model();
    const bool stitched = model && model->isStitched();
    const bool finished = model && model->isMergeFinished();
    mBtnStart->setEnabled(!finished);
    mBtnConnectDisp->setEnabled(stitched);
    mBtnStitchSet->setEnabled(true);
    mBtnBig->setEnabled(getZoomRate() != 200);
    mBtnSmall->setEnabled(getZoomRate() != 10);
}

// Help is left out and keeps its state; controlPanelUpDate sets these five again.
void CQLStitchCntr::setButtonDisable()
{
    for (CToolBarButton* button : {mBtnStart, mBtnConnectDisp, mBtnStitchSet, mBtnBig, mBtnSmall})
        button->setEnabled(false);
}

void CQLStitchCntr::setButtonTracking()
{
    // The cast gives the braced list a single element type, without which the loop would not
    // compile.
    for (CToolBarButton* button : {mBtnStart, mBtnConnectDisp, mBtnStitchSet, mBtnBig, mBtnSmall,
                                   static_cast<CToolBarButton*>(mBtnHelp)})
        button->setTrackingRect();
}

// Removes the view's joint tracking too, which setButtonTracking does not put back itself.
void CQLStitchCntr::deleteButtonTracking()
{
    _stitchView->deleteJointTrackingRect();
    for (CToolBarButton* button : {mBtnStart, mBtnConnectDisp, mBtnStitchSet, mBtnBig, mBtnSmall,
                                   static_cast<CToolBarButton*>(mBtnHelp)})
        button->deleteButtonTrackingRect();
}

void CQLStitchCntr::setHelpButtonTracking()
{
    mBtnHelp->setTrackingRect();
}

void CQLStitchCntr::deleteHelpButtonTracking()
{
    mBtnHelp->deleteButtonTrackingRect();
}
