// The crop frame over the panorama in the save phase: the line with its eight handles and all of
// the mouse handling. The user moves the frame by its line and resizes it by a handle; each change
// goes at once to the stitch bridge, in middle-image pixels. Its geometry is worked out y-up, as
// the frame was drawn up (the save view itself runs y-down): frames here are (x, y, width, height)
// with y from the bottom of the parent.
#pragma once

#include <QCursor>
#include <QRectF>
#include <QWidget>

#include <array>
#include <optional>

#include "model/QLTypes.h"

class CQLTCropHandleView;
class CQLTCropView;
class CQLTSaveItemView;

class CQLTCropGroupView : public QWidget {
public:
    // Handle numbers, as pointOnHandle answers them.
    enum Handle { kNone = 0, kTopLeft, kTopCenter, kTopRight, kMiddleLeft, kMiddleRight, kBottomLeft, kBottomCenter,
                  kBottomRight };
    enum DragID { kNoDrag = 0, kMoving = 1, kResizing = 2 };
    // The frame is the crop rectangle widened by this on every side.
    static constexpr qreal kMargin = 3;

    explicit CQLTCropGroupView(QWidget* parent = nullptr);
    ~CQLTCropGroupView() override;

    void setupCropView();
    // Places the frame from the crop rectangle the bridge holds.
    void setCropRect();
    // Places the frame after a change by the user, kept within the picture.
    void setCropFrame(const QRectF& proposed);
    tagRECT currentMiddleRect() const;
    QSizeF checkMinSize(const QSizeF& size) const;
    void resizeCropView(int handle, qreal dx, qreal dy);
    int pointOnHandle(const QPointF& point) const;
    bool isOnline(const QPointF& point) const;
    void setupTrackingRect();
    void deleteTrackingRect();
    void resetCursorRects();

    // The mouse, in the frame's own y-up coordinates and y-up window coordinates.
    void mouseDown(const QPointF& point, const QPointF& windowPoint);
    void mouseDragged(const QPointF& point, const QPointF& windowPoint);
    void mouseUp();
    void mouseMoved(const QPointF& point);
    void mouseEntered();
    void mouseExited();

    // Frames, y-up: this view's in the item view, the line's and the handles' in this view.
    QRectF frameYUp() const { return m_frame; }
    QRectF lineFrame() const { return m_lineFrame; }
    QRectF handleFrame(int handle) const { return m_handleFrames[size_t(handle - 1)]; }
    QRectF imageFrame() const { return _imageFrame; }
    int dragID() const { return _dragID; }
    // The cursor last set, or none off the handles.
    const std::optional<QCursor>& currentCursor() const { return _currentCursor; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setFrameYUp(const QRectF& frame);
    void placeSubviews();
    QPointF ownPoint(const QPointF& widgetPoint) const;
    QPointF windowPointYUp(const QPointF& globalPoint) const;
    int zoom() const;
    QSizeF middleSize() const;
    const QCursor& diagonalCursor(bool leftUp);

    int _trackingTag = 0;
    CQLTSaveItemView* _itemView = nullptr;
    QRectF _imageFrame;
    bool _exitFlag = false;
    int _dragID = kNoDrag;
    QPointF _startPoint;
    QPointF _startWindowPoint;
    int _handlePos = kNone;
    QRectF _lastCropRect;
    QRectF _lastTrackingRect;
    CQLTCropView* _cropView;
    std::array<CQLTCropHandleView*, 8> m_handles{};
    std::optional<QCursor> _cursor1, _cursor2;
    std::optional<QCursor> _currentCursor;

    QRectF m_frame;
    QRectF m_lineFrame;
    std::array<QRectF, 8> m_handleFrames{};
};
