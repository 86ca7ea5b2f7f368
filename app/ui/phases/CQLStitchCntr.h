// The stitch phase (phase 1): its toolbar (Start, seams, merge settings, zoom, help) and the
// enabling of its buttons by the state of the stitch.
#pragma once

#include "CQLPhaseCntr.h"

#include <QPointF>

class MainCntrServices;
class CQLTImageModel;
class CToolBarButton;
class CToolBarHelpButton;
class CImgViewStitch;
class CQLTStitch;

class CQLStitchCntr : public CQLPhaseCntr {
public:
    CQLStitchCntr();

    CToolBarButton* mBtnBig;
    CToolBarButton* mBtnStitchSet;
    CToolBarButton* mBtnConnectDisp;
    CToolBarButton* mBtnSmall;
    CToolBarButton* mBtnStart;
    CToolBarHelpButton* mBtnHelp;
    CImgViewStitch* _stitchView;

    void setMainCntr(MainCntrServices* mainCntr) { _mainCntr = mainCntr; }

    void toolbarSetup() override;
    void controlPanelUpDate() override;
    void setButtonDisable() override;
    void setButtonTracking() override;
    void deleteButtonTracking() override;
    void setHelpButtonTracking() override;
    void deleteHelpButtonTracking() override;

    // Starts the merge after the checks, or resumes one that was cancelled.
    void clickStart();
    // The checks before a stitch; an alert says why one fails.
    bool check_images();
    void clickDisplayStitchView();
    void clickStitchSetting();
    // Asks whether to discard the stitch; on Yes clears the model's stitch data and ends the
    // engine state. The arrange phase asks with its own.
    bool askResetStitching();
    void updateStitchList(const platform::Notification&);
    // The cards at the current zoom and coefficient, laid out again.
    void updateStitchView();

    struct StitchLayout {
        int perRow;
        int rows;
    };
    static StitchLayout stitchLayout(int mergeDir, int count, QPointF tileDimension);
    // Columns and rows of a grid arrangement.
    static QPointF gridOfArrangement(const CQLTImageModel& model);

private:
    void zoomChanged() override;
    void updateJointButtonTitle();
    // Opens the joint dialog for the joint the user chose to correct after the merge refused it.
    void openRefusedJoint(const CQLTStitch& bridge);
    // Opens the dialog for each refused joint in turn; ends the stitch at one left uncorrected.
    void correctRefusedJoints(CQLTStitch& bridge);
    static float chosenFocalLength();

    MainCntrServices* _mainCntr = nullptr;
};
