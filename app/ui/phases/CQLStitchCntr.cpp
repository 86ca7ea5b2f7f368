#include "CQLStitchCntr.h"

#include "CImgViews.h"
#include "controls/CQLTToolBarView.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarHelpButton.h"
#include "model/CQLTImageModel.h"
#include "shell/CPanoquiltCntr.h"
#include "ui/NotificationNames.h"
#include "ui/Pictures.h"

namespace {

enum StitchTags { kStartTag = 2001, kJointTag, kSettingTag, kBigTag, kSmallTag, kHelpTag };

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
    const std::pair<CToolBarButton*, int> buttons[] = {{mBtnStart, kStartTag}, {mBtnConnectDisp, kJointTag},
                                                       {mBtnStitchSet, kSettingTag}, {mBtnBig, kBigTag},
                                                       {mBtnSmall, kSmallTag}, {mBtnHelp, kHelpTag}};
    for (const auto& [button, tag] : buttons) {
        button->setTag(tag);
        placeButton(button);
    }
    toolBarView()->anchorToRightEnd(mBtnHelp, 8);
    mBtnStart->setAction([this] { clickStart(); });
    mBtnConnectDisp->setAction([this] { clickDisplayStitchView(); });
    mBtnStitchSet->setAction([this] { clickStitchSetting(); });
    mBtnBig->setAction([this] { clickZoomUp(); });
    mBtnSmall->setAction([this] { clickZoomDown(); });
    mBtnHelp->setAction([this] { clickHelp(); });
}

void CQLStitchCntr::toolbarSetup()
{
    mBtnStart->setFacesFromPictureBase("Stitch");
    mBtnStart->setTitle("Start");
    mBtnConnectDisp->setFacesFromPictureBase("Joint");
    mBtnConnectDisp->setTitle("ConnectDisp");
    mBtnStitchSet->setFacesFromPictureBase("Setup");
    mBtnStitchSet->setTitle("StitchSet");
    mBtnBig->setFacesFromPictureBase("Zoom-in");
    mBtnBig->setTitle("Big");
    mBtnSmall->setFacesFromPictureBase("Zoom-out");
    mBtnSmall->setTitle("Small");
    mBtnHelp->makeMaskData(platform::ImageNamed("Help_Mask_no"));
    mBtnHelp->setEnableImage(mBtnHelp->compositeIconImageNamed("Help_Normal_no"));
    mBtnHelp->setDisableImage(mBtnHelp->compositeIconImageNamed("Help_Disable_no"));
    mBtnHelp->setPushedImage(mBtnHelp->compositeIconImageNamed("Help_Pushed_no"));
    mBtnHelp->setFocusImage(mBtnHelp->compositeIconImageNamed("Help_Hilited_no"));
    mBtnHelp->setTitle("Help");
}

void CQLStitchCntr::clickStart()
{
    // The stitch itself starts through the stitch bridge.
}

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
    _stitchView->update();
}

void CQLStitchCntr::clickZoomUp()
{
    if (m_zoom.stepUp()) {
        _stitchView->update();
        controlPanelUpDate();
    }
}

void CQLStitchCntr::clickZoomDown()
{
    if (m_zoom.stepDown()) {
        _stitchView->update();
        controlPanelUpDate();
    }
}

void CQLStitchCntr::updateStitchList(const platform::Notification&)
{
    _stitchView->update();
    updateJointButtonTitle();
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kShowGuidance, this);
}

void CQLStitchCntr::controlPanelUpDate()
{
    CQLTImageModel* model = Model();
    const bool stitched = model && model->isStitched();
    const bool finished = stitched && model->getStitchImageList().size() == 1;
    mBtnStart->setEnabled(!finished);
    mBtnConnectDisp->setEnabled(stitched);
    mBtnStitchSet->setEnabled(true);
    mBtnBig->setEnabled(getZoomRate() != 200);
    mBtnSmall->setEnabled(getZoomRate() != 10);
}

void CQLStitchCntr::setButtonDisable()
{
    for (CToolBarButton* button : {mBtnStart, mBtnConnectDisp, mBtnStitchSet, mBtnBig, mBtnSmall})
        button->setEnabled(false);
}

void CQLStitchCntr::setButtonTracking()
{
    for (CToolBarButton* button : {mBtnStart, mBtnConnectDisp, mBtnStitchSet, mBtnBig, mBtnSmall,
                                   static_cast<CToolBarButton*>(mBtnHelp)})
        button->setTrackingRect();
}

void CQLStitchCntr::deleteButtonTracking()
{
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
