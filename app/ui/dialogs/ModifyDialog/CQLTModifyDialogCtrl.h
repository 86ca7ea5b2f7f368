// The joint modification dialog: it shows the two photographs of one joint of the stitched
// preview and lets the user correct it, by dragging one photograph over the other (image mode)
// or by placing two or more pairs of corresponding points (point mode). On OK the input is
// checked geometrically, handed to the stitch bridge, which merges the pair again and refreshes
// the preview, and kept in the image model, from where it comes back the next time the same
// joint is opened. The main window controller makes one per opening through its factory and runs
// it modally; the Guidance command shows and hides its guidance area.
#pragma once

#include "model/QLTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>

class CQLTAnimationView;
class CQLTGuidanceScrollView;
class CQLTGuidanceView;
class CQLTImage;
class CQLTModifyView;
class QCheckBox;
class QDialog;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QWidget;

namespace platform {
struct Notification;
}

class CQLTModifyDialogCtrl : public QObject {
public:
    enum { kResultOK = 1001, kResultCancel = 1002 };
    // Joint kinds the bridge and the engine take.
    enum JointKind { kPlacementAdjusted = 1, kCorrespondingPoints = 2, kPlacementAsMade = 3 };

    CQLTModifyDialogCtrl();
    ~CQLTModifyDialogCtrl() override;

    virtual void setParam(const qlt_SJointInfo& joint);
    virtual void subGuidanceVisible(bool visible);
    virtual void guidanceVisible(bool visible);
    virtual QWidget* window() const;
    // Runs the dialog modally: 1001 after OK, 1002 after Cancel.
    virtual int doDialog();

    void dialogOk();
    void dialogCancel();
    void modeImage();
    void modePoint();
    void adjustImage();
    void zoomImage();
    void reduceImage();
    void showHelp();
    void updateSubGuidance();
    void check_can_modify(const platform::Notification& note);

    // The overlap test of a correction: photograph 2 must not lie left of (above) photograph 1,
    // and they must overlap by 10 % to 80 % of the smaller photograph along the joint and by at
    // least 10 % across it.
    static bool checkOverlap(const QSizeF& size1, const QSizeF& size2, bool vertical, int jointKind,
                             const QList<qlt_STwoPoints>& records);
    static bool check_overlap_semiauto(const QSizeF& size1, const QSizeF& size2, bool vertical,
                                       const QList<qlt_STwoPoints>& records);
    static bool check_overlap_manual(const QSizeF& size1, const QSizeF& size2, bool vertical,
                                     const QList<qlt_STwoPoints>& records);
    static bool check_overlap_twoPoints(const QSizeF& size1, const QSizeF& size2, bool vertical, const QPointF& p1,
                                        const QPointF& p2);

    // The zoom steps in percent, ended by -1.
    static constexpr int kZoomRates[] = {10, 25, 50, 100, 200, -1};

    int mode() const { return _mode; }
    int zoomRate() const { return kZoomRates[_zoomRateIndex]; }
    bool isVertical() const { return _vertical; }
    CQLTModifyView* modifyView() const { return _modifyView; }
    CQLTAnimationView* animationView() const { return _animationView; }
    CQLTGuidanceScrollView* guidanceScrollView() const { return _guidanceScrollView; }
    CQLTGuidanceView* guidanceView() const { return _guidanceView; }
    QWidget* resizeView() const { return _resizeView; }

    CQLTAnimationView* _animationView;
    QCheckBox* _button_AdjustImage;
    QPushButton* _button_CANCEL;
    QRadioButton* _button_Mode_Image;
    QRadioButton* _button_Mode_Point;
    QPushButton* _button_OK;
    QPushButton* _button_REDUCE;
    QPushButton* _button_ZOOM;
    QPushButton* _button_Help;

private:
    void awakeFromNib();
    void setupString();
    void setupControl();
    void setupAnimation();
    void switchMode(int mode);
    void layoutWindow();
    QSizeF shownSize(const CQLTImage* photo) const;

    QPointer<QDialog> _window;  // its opener's child as well: gone if the opener went first
    CQLTGuidanceScrollView* _guidanceScrollView;
    CQLTModifyView* _modifyView;
    QScrollArea* _scrollView;
    CQLTGuidanceView* _guidanceView;
    QWidget* _resizeView;
    int _guidanceHeight = 100;
    int _mode = 0;
    int _lastMode = 0;
    qlt_SJointInfo _param;
    int _zoomRateIndex = 3;
    CQLTImage* _item1 = nullptr;
    CQLTImage* _item2 = nullptr;
    bool _vertical = false;
};
