// The arrange phase (phase 0): its toolbar, its pull-down menus, the merge direction and the
// commands that open, reverse, clear, rotate and zoom the photographs.
#pragma once

#include "CQLPhaseCntr.h"
#include "model/QLTypes.h"

#include <QImage>
#include <QSizeF>

#include <functional>

class CToolBarButton;
class CToolBarHelpButton;
class CToolBarPopUpButton;
class CImgViewSelectPos;
class QAction;
class QMenu;

class CQLSelectPositionCntr : public CQLPhaseCntr {
public:
    CQLSelectPositionCntr();
    ~CQLSelectPositionCntr() override;

    // Outlets.
    CToolBarButton* mBtnOpen;
    CToolBarPopUpButton* mBtnImagePosition;
    CToolBarButton* mBtnTurnOver;
    CToolBarPopUpButton* mBtnClear;
    CToolBarPopUpButton* mBtnRotate;
    CToolBarButton* mBtnBig;
    CToolBarButton* mBtnSmall;
    CToolBarHelpButton* mBtnHelp;
    QMenu* mMenuClear;
    QMenu* mMenuImagePosition;
    QMenu* mMenuRotate;
    CImgViewSelectPos* _selectView;
    CImgScrollView* _scrollView;

    void toolbarSetup() override;
    void controlPanelUpDate() override;
    void setButtonDisable() override;
    void setButtonTracking() override;
    void deleteButtonTracking() override;
    void setHelpButtonTracking() override;
    void deleteHelpButtonTracking() override;

    // Actions.
    void clickFileOpen();
    void changeImagePos(int tag);
    void clickReverseItem();
    void clearAllItems();
    void clearSelectedItems();
    void clickRotateImage(int tag);
    void selectAllItems();

    // Notification handlers.
    void updateImageList(const platform::Notification&);
    void updateMergeDir(const platform::Notification&);
    void unSelectAllItems(const platform::Notification&);
    void draggingStart(const platform::Notification&);

    bool askResetStitching();
    void setImagePosition();
    void setSelectPosition(int position) { _selectPosition = position; }
    int getSelectPosition() const { return _selectPosition; }
    // The direction the merge-direction menu ticks, 1 to 4; 0 before any was applied.
    int appliedPosition() const;
    bool getChangePosFlag() const { return _change; }
    QSizeF getImageSize() const;
    int selectedItemCount() const;
    bool getCurrentForcusItem() const;
    void deleteTrackingRectAll();
    bool validateMenuItem(QAction* item) const;
    // Whether the open panel offers a file: not when the model holds it already.
    bool panelShouldShowFilename(const QString& path) const;

    void setMergeDirection(int direction);
    void setPositionOfScrollbar(int direction);
    void updateView();
    qlt_SFraction coefficient() const;

private:
    // Only photos zoom.
    bool canZoom() const override;
    void zoomChanged() override;
    void setupPositionButtonImage();
    QAction* addMenuItem(QMenu* menu, const char* key, int tag, std::function<void()> action);

    int _selectPosition = 1;
    bool _change = false;
    // Enable, disable, pushed and focus faces of the four directions, and those of the one in
    // force.
    QImage m_directionFaces[4][4];
    QImage _enablePositionImage;
    QImage _focusPositionImage;
};
