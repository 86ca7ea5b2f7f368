// A child of the joint view that keeps its frame as the joint view's geometry works it out: in
// floating-point points, y growing upward from the lower-left corner of the parent. The widget's
// own y-down geometry follows the frame, and again whenever the parent's height changes, so that
// the children stay put at the parent's bottom as it grows.
#pragma once

#include <QRectF>
#include <QWidget>

class YUpFramedView : public QWidget {
public:
    explicit YUpFramedView(QWidget* parent = nullptr) : QWidget(parent) {}

    const QRectF& frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    void setFrameOrigin(const QPointF& origin) { setFrame(QRectF(origin, m_frame.size())); }
    void setFrameSize(const QSizeF& size) { setFrame(QRectF(m_frame.topLeft(), size)); }

    // Places the widget from the frame; the parent calls it after it changed its own height.
    void applyFrame();

private:
    QRectF m_frame;  // QRectF's "top-left" is the lower-left corner here
};
