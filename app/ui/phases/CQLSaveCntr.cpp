#include "CQLSaveCntr.h"

#include "CImgViews.h"
#include "controls/CQLTToolBarView.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarHelpButton.h"
#include "shell/CPanoquiltCntr.h"
#include "ui/Pictures.h"

namespace {
enum SaveTags { kSaveTag = 3001, kAdjustTag, kBigTag, kSmallTag, kHelpTag };
}

CQLSaveCntr::CQLSaveCntr()
{
    _saveView = new CImgViewSave;
    buildPage(_saveView);
    mBtnSave = new CToolBarButton;
    mBtnImageCoordinate = new CToolBarButton;
    mBtnBig = new CToolBarButton;
    mBtnSmall = new CToolBarButton;
    mBtnHelp = new CToolBarHelpButton;
    const std::pair<CToolBarButton*, int> buttons[] = {{mBtnSave, kSaveTag}, {mBtnImageCoordinate, kAdjustTag},
                                                       {mBtnBig, kBigTag}, {mBtnSmall, kSmallTag},
                                                       {mBtnHelp, kHelpTag}};
    for (const auto& [button, tag] : buttons) {
        button->setTag(tag);
        placeButton(button);
    }
    toolBarView()->anchorToRightEnd(mBtnHelp, 8);
    mBtnSave->setAction([this] { clickSave(); });
    mBtnImageCoordinate->setAction([this] { clickAdjust(); });
    mBtnBig->setAction([this] { clickZoomUp(); });
    mBtnSmall->setAction([this] { clickZoomDown(); });
    mBtnHelp->setAction([this] { clickHelp(); });
}

void CQLSaveCntr::toolbarSetup()
{
    mBtnSave->setFacesFromPictureBase("Save");
    mBtnSave->setTitle("Save");
    mBtnImageCoordinate->setFacesFromPictureBase("Adjust");
    mBtnImageCoordinate->setTitle("ImageCoordinate");
    mBtnBig->setFacesFromPictureBase("Zoom_in");
    mBtnBig->setTitle("Big");
    mBtnSmall->setFacesFromPictureBase("Zoom_out");
    mBtnSmall->setTitle("Small");
    mBtnHelp->makeMaskData(platform::ImageNamed("Help_Mask_no"));
    mBtnHelp->setEnableImage(mBtnHelp->compositeIconImageNamed("Help_Normal_no"));
    mBtnHelp->setDisableImage(mBtnHelp->compositeIconImageNamed("Help_Disable_no"));
    mBtnHelp->setPushedImage(mBtnHelp->compositeIconImageNamed("Help_Pushed_no"));
    mBtnHelp->setFocusImage(mBtnHelp->compositeIconImageNamed("Help_Hilited_no"));
    mBtnHelp->setTitle("Help");
}

void CQLSaveCntr::clickSave()
{
    // The save command runs the save panel and the writers.
}

void CQLSaveCntr::clickAdjust()
{
    if (_mainCntr)
        _mainCntr->showAdjustingDialog();
}

void CQLSaveCntr::setSaveImage(const platform::Notification&)
{
    _saveView->update();
}

void CQLSaveCntr::clickZoomUp()
{
    if (m_zoom.stepUp()) {
        _saveView->update();
        controlPanelUpDate();
    }
}

void CQLSaveCntr::clickZoomDown()
{
    if (m_zoom.stepDown()) {
        _saveView->update();
        controlPanelUpDate();
    }
}

void CQLSaveCntr::controlPanelUpDate()
{
    mBtnSave->setEnabled(true);
    mBtnImageCoordinate->setEnabled(true);
    mBtnBig->setEnabled(getZoomRate() != 200);
    mBtnSmall->setEnabled(getZoomRate() != 10);
}

void CQLSaveCntr::setButtonDisable()
{
    for (CToolBarButton* button : {mBtnSave, mBtnImageCoordinate, mBtnBig, mBtnSmall})
        button->setEnabled(false);
}

void CQLSaveCntr::setButtonTracking()
{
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
