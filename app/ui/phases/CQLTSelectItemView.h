// The card of a photograph in the arrange phase: it shows its selection, tracks the pointer,
// selects on a click and starts the drag of the selected photos.
#pragma once

#include "CQLTItemView.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>

class QDrag;

namespace platform {
struct Notification;
}

class CQLTSelectItemView : public CQLTItemView {
public:
    explicit CQLTSelectItemView(QWidget* parent = nullptr);
    ~CQLTSelectItemView() override;

    void setQLTImage(CQLTImage* image) override;
    void update() override;
    // Adds the angle to the photo's rotation and shows the turned picture.
    void setRotateImage(float angle);

    // Hover tracking: registered while the arrange phase draws the card, removed before a phase
    // change and when the card leaves the grid.
    void setupTrackingRect();
    void deleteTrackingRect();
    bool hasTrackingRect() const { return _trackingTag != 0; }
    bool isOnMouse() const { return _onMouse; }

    bool isDragging() const { return _dragging; }
    void resetDragging() { _dragging = false; }
    Qt::DropActions draggingSourceOperationMask() const { return Qt::MoveAction; }
    // The card's drag picture: the card, its bevel and selection frame, and the turned photo in
    // the picture's place; not the name.
    QImage getDraggingImage() const;
    // Starts the platform's drag of the picture, placed at `position` in the card's
    // coordinates, for the press that began at `pressPoint` on the card.
    void draggingItem(const QImage& image, const QPoint& position, const platform::Notification& notification);

    // The press and the start of a drag at a point of the card, as the mouse events deliver them.
    void mouseDown(Qt::KeyboardModifiers modifiers);
    void mouseDragged(const QPoint& where);

    // Runs a drag to its end; tests replace the platform's own loop, which waits for the mouse.
    using DragRunner = std::function<void(QDrag&)>;
    static void setDragRunner(DragRunner runner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateToolTip();
    void drawSelection(QPainter& painter) const;

    bool _dragging = false;
    QRect _lastTrackingRect;
    int _trackingTag = 0;
    bool _onMouse = false;
    QPoint m_pressPoint;
    bool m_pressed = false;
};
