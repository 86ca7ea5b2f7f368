// The controller of the one main window and the hub of the user interface: it makes the image
// model and the stitch bridge, starts and ends the image handling library, observes the named
// notifications, builds toolbars, tabs, status bar and menu titles, restores and stores the window
// frame, chooses the default button, opens the dialogs and hands saved files to other programs.
#pragma once

#include "common/MainCntrServices.h"
#include "ui/NotificationCenter.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>

class CMainContentView;
class CMainWindow;
class CMenuBarCntr;
class CQLGuidanceCntr;
class CQLPhaseCntr;
class CQLSaveCntr;
class CQLSelectPositionCntr;
class CQLStitchCntr;
class CQLTImageModel;
class CQLTModifyDialogCtrl;
class CToolBarTabViewCntr;
class QFrame;
class QLabel;
class QWidget;

class CPanoquiltCntr : public QObject, public MainCntrServices {
public:
    // Makes the image model with the preferences' preview size and shooting mode; the stitch
    // bridge is made beside it and lives to the end of the process.
    CPanoquiltCntr(CMainWindow* window, CMainContentView* content);
    // Stores the window frame and ends the image handling library.
    ~CPanoquiltCntr() override;

    // Outlets.
    CQLSelectPositionCntr* mQLCQLSelectPositionCntr = nullptr;
    CQLStitchCntr* mQLStitchCntr = nullptr;
    CQLSaveCntr* mQLSaveCntr = nullptr;
    CQLGuidanceCntr* mQLGuidance = nullptr;
    CMenuBarCntr* mMenuBarCntr = nullptr;
    QWidget* _toolBarView = nullptr;
    CToolBarTabViewCntr* mToolBarTabViewCntr = nullptr;
    QFrame* mStatesBarBox = nullptr;
    QLabel* mTxtPaperCount_State = nullptr;
    QLabel* mTxtHowTakeAPicture_State = nullptr;
    QLabel* mTxtFocalLength_State = nullptr;

    void awakeFromNib();

    CMainWindow* window() const { return m_window; }
    CQLTImageModel* model() const { return _model.get(); }
    CQLPhaseCntr* phaseController(int tab) const;

    // Notification handlers.
    void showGuidance(const platform::Notification&);
    void updateStatus(const platform::Notification&);
    void openDocuments(const platform::Notification& note);
    void openDocumentQTVR(const platform::Notification& note);
    void openDocumentsIB(const platform::Notification& note);
    void showModifyDialog(const platform::Notification& note);
    void beforePhaseChange(const platform::Notification&);
    void stopTracking(const platform::Notification&);
    void startTracking(const platform::Notification&);

    // Window events.
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowDidResize();
    void windowShouldZoom();
    void windowShouldClose();
    void layoutContent();

    // Services for the other controllers.
    void setGuidanceStateFlag(bool shown) { mShowGuidanceFlag = shown; }
    bool guidanceStateFlag() const { return mShowGuidanceFlag; }
    CQLTModifyDialogCtrl* isModifyDialog() const { return _modifiDialogCtrl.get(); }
    void updateMainGuidance();
    bool isStitched() const override;
    void changeImagePos(int tag);
    void showStitchSettingDialog() override;
    void showAdjustingDialog() override;
    // For the crop and adjust dialog: each passes its change on and redraws the save view.
    bool applyDisplayFormat() override;
    void resetCropRect() override;
    void changeIsCrop() override;
    void showOptionDialog();
    void resetStitch() override;
    void updateStatusBar();
    void updateStatusBar_Left();
    void updateStatusBar_Center();
    void updateStatusBar_Right();
    void controlPanelUpDate();
    void updateTracking();

    // The joint-modification dialog is made here for each joint that is clicked; an empty
    // factory (the default) makes the dialog itself, another one stands in for it.
    using ModifyDialogFactory = std::function<std::unique_ptr<CQLTModifyDialogCtrl>()>;
    static void setModifyDialogFactory(ModifyDialogFactory factory);

    // The tag of the button the last controlPanelUpDate made the default (0: none).
    int defaultButtonTag() const { return m_defaultTag; }
    QRectF userBounds() const { return _userBounds; }

private:
    void setupWindow();
    void storeWindowFrame();
    void registerObservers();

    CMainWindow* m_window;
    CMainContentView* m_content;
    bool mShowGuidanceFlag = true;
    bool mMergeFinished = false;
    std::unique_ptr<CQLTImageModel> _model;
    std::unique_ptr<CQLTModifyDialogCtrl> _modifiDialogCtrl;
    QRectF _userBounds;
    bool _changePositionFlag = false;
    int m_defaultTag = 0;
};

// The status bar's height, which the phase area starts above.
inline constexpr int kStatusBarHeight = 22;
