// One photograph of the joint in the joint view: its middle-size picture, turned as the
// photograph is, at the view's zoom. It draws the other photograph half transparent where the two
// overlap, is dragged in image mode, and starts pairs of corresponding squares in point mode.
#pragma once

#include "YUpFramedView.h"

#include <QImage>
#include <QPointF>

class CQLTImage;
class CQLTModifyTemplateView;
class CQLTModifyView;

class CQLTModifyItemView : public YUpFramedView {
public:
    // Point-mode gesture states.
    enum ManualStatus { kOutside = 0, kReady = 1, kPressed = 2, kDraggingPair = 3 };

    explicit CQLTModifyItemView(CQLTModifyView* parent);

    void setQLTImage(CQLTImage* photo, int id);
    CQLTImage* qltImage() const { return _qltImage; }
    CQLTImage* getQLTImage() const { return _qltImage; }
    void setUnderView(CQLTModifyItemView* other) { _underView = other; }
    void setTargetView(bool target) { _targetFlag = target; }
    void setZoomRate(int zoomRate) { _zoomRate = zoomRate; }
    // The frame's size follows the shown picture and the zoom; its origin stays. (QWidget's own
    // update() is the repaint request, hence the name.)
    void updateFrame();
    const QImage& itemImage() const;
    // 30 x 30 pixels of the shown picture whose lower-left corner is at the point, given in this
    // view's points (y upward); what lies outside the picture stays transparent.
    QImage createModificationImage(const QPointF& point) const;
    int itemId() const { return _id; }

    void mouseDown_Auto(const QPointF& pointer);
    void mouseDragged_Auto(const QPointF& pointer);
    void mouseUp_Auto();
    void mouseDown_Manual(const QPointF& pointer);
    void mouseDragged_Manual(const QPointF& pointer);
    void mouseUp_Manual(const QPointF& pointer);
    void mouseMoved(const QPointF& pointer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class CQLTModifyView;  // routes the presses that land on the view's background

    CQLTModifyView* modifyView() const;
    bool isPointMode() const;
    QPointF pointerOf(const QMouseEvent* event) const;
    QPointF toLocal(const QPointF& viewPoint) const { return viewPoint - frame().topLeft(); }
    void createPairSquares();

    CQLTImage* _qltImage = nullptr;
    int _zoomRate = 100;
    QImage _rotateImage;
    float _rotateAngle = 0;
    QImage _middleImage;
    QPointF _startPoint;   // press position, in the joint view's coordinates
    QRectF _startRect;
    QPointF _currentPoint;  // in this view's coordinates
    CQLTModifyItemView* _underView = nullptr;
    bool _targetFlag = true;
    int _manualStatus = kOutside;
    CQLTModifyTemplateView* _startPointView = nullptr;
    CQLTModifyTemplateView* _draggingView = nullptr;
    QPointF _draggingStartPoint;
    QRectF _draggingStartRect;
    int _id = 0;
};
