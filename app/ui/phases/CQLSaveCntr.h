// The save phase (phase 2): its toolbar (Save, Adjust, zoom, help).
#pragma once

#include "CQLPhaseCntr.h"

class CPanoquiltCntr;
class CToolBarButton;
class CToolBarHelpButton;
class CImgViewSave;

class CQLSaveCntr : public CQLPhaseCntr {
public:
    CQLSaveCntr();

    CToolBarButton* mBtnBig;
    CToolBarButton* mBtnImageCoordinate;
    CToolBarButton* mBtnSave;
    CToolBarButton* mBtnSmall;
    CToolBarHelpButton* mBtnHelp;
    CImgViewSave* _saveView;

    void setMainCntr(CPanoquiltCntr* mainCntr) { _mainCntr = mainCntr; }

    void toolbarSetup() override;
    void controlPanelUpDate() override;
    void setButtonDisable() override;
    void setButtonTracking() override;
    void deleteButtonTracking() override;
    void setHelpButtonTracking() override;
    void deleteHelpButtonTracking() override;
    int getZoomRate() const override { return m_zoom.rate(); }
    void clickZoomUp() override;
    void clickZoomDown() override;

    void clickSave();
    void clickAdjust();
    void setSaveImage(const platform::Notification&);
    void deleteTrackingRect() {}

private:
    CZoomSteps m_zoom;
    CPanoquiltCntr* _mainCntr = nullptr;
};
