/*
 * Draws one square of a pair and turns mouse gestures on it into a correction of the pair.
 * setParam must come first, since the mouse handlers reach the joint view through the parent
 * widget and do nothing without one. A press records pointer and frame, moves shift the frame and
 * pass both squares to the view's redrawPoint, and the release ends in updatePoint.
 */
#include "CQLTModifyTemplateView.h"

#include "CQLTModifyItemView.h"
#include "CQLTModifyView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

qreal& defaultLineWidth()
{
    static qreal width = 2;
    return width;
}

}  // namespace

CQLTModifyTemplateView::CQLTModifyTemplateView()
{
    setAttribute(Qt::WA_NoSystemBackground);
}

qreal CQLTModifyTemplateView::strokeWidth()
{
    return defaultLineWidth();
}

void CQLTModifyTemplateView::setParam(CQLTModifyView* parent, CQLTModifyItemView* item, const QPointF& point,
                                      bool focus, int id, int zoomRate)
{
    _id = id;
    _itemView = item;
    _focus = focus;
    _zoomRate = zoomRate;
    setParent(parent);
    const int side = CQLTModifyView::squareSide(zoomRate);
    // Both sizes are whole numbers rounded down, so at zoom 50 the side is 15 and the half 7, and
    // the point lies half a unit off the centre.
    const int half = CQLTModifyView::halfSquareSide(zoomRate);
    setFrame(QRectF(point.x() - half, point.y() - half, side, side));
    // setParent hides a widget, so the square has to be shown again.
    show();
}

void CQLTModifyTemplateView::setPointImage(const QImage& image)
{
    _image = image;
    QWidget::update();
}

void CQLTModifyTemplateView::setFraction(float fraction)
{
    _fraction = fraction;
    QWidget::update();
}

void CQLTModifyTemplateView::setZoomRate(int zoomRate)
{
    _zoomRate = zoomRate;
    const int side = CQLTModifyView::squareSide(zoomRate);
    setFrameSize(QSizeF(side, side));
}

void CQLTModifyTemplateView::setDragging(bool dragging)
{
    _dragging = dragging;
    QWidget::update();
}

void CQLTModifyTemplateView::setFocused(bool focus)
{
    _focus = focus;
    QWidget::update();
}

CQLTModifyView* CQLTModifyTemplateView::modifyView() const
{
    return static_cast<CQLTModifyView*>(parentWidget());
}

void CQLTModifyTemplateView::setPairFocus(bool focus)
{
    setFocused(focus);
    if (_partnerView)
        _partnerView->setFocused(focus);
}

void CQLTModifyTemplateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = _focus ? QColor::fromRgbF(1, 0, 0, 1) : QColor::fromRgbF(0, 1, 0, 1);
    if (!_image.isNull()) {
        painter.setOpacity(_fraction);
        painter.drawImage(QRectF(rect()), _image);
        painter.setOpacity(1);
    }
    defaultLineWidth() = _dragging ? 4 : 2;
    painter.setPen(QPen(colour, defaultLineWidth(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the widget's edge and its outer half is clipped: width 2 shows as 1,
    // width 4 as 2.
    painter.drawRect(QRectF(0, 0, width(), height()));
}

void CQLTModifyTemplateView::mousePressEvent(QMouseEvent* event)
{
    CQLTModifyView* view = modifyView();
    if (!view || event->button() != Qt::LeftButton)
        return;
    raise();
    _startPoint = view->pointFromWidget(this, event->position());
    _startRect = frame();
    setPairFocus(true);
    // hideCursorView turns the system pointer back on, so hideSystemPointer has to follow it.
    view->hideCursorView();
    view->QWidget::update();
    view->hideSystemPointer();
}

void CQLTModifyTemplateView::mouseMoveEvent(QMouseEvent* event)
{
    CQLTModifyView* view = modifyView();
    if (!view || !(event->buttons() & Qt::LeftButton))
        return;
    setDragging(true);
    // Measured from the press, not from the last move, so no error builds up: origin (40, 60),
    // pressed at (100, 100), pointer now at (110, 95), gives (50, 55).
    setFrameOrigin(_startRect.topLeft() + (view->pointFromWidget(this, event->position()) - _startPoint));
    view->redrawPoint(this, _partnerView, _id);
}

void CQLTModifyTemplateView::mouseReleaseEvent(QMouseEvent* event)
{
    CQLTModifyView* view = modifyView();
    if (!view || event->button() != Qt::LeftButton)
        return;
    setDragging(false);
    // Unfocused first: the refinement may discard this pair, and with it this square.
    setPairFocus(false);
    view->showSystemPointer();
    // Stays last, because no member may be touched once the square may be gone.
    view->updatePoint(this);
}

void CQLTModifyTemplateView::enterEvent(QEnterEvent*)
{
    setPairFocus(true);
    if (CQLTModifyView* view = modifyView())
        view->setPointerShape(Qt::OpenHandCursor);
}

void CQLTModifyTemplateView::leaveEvent(QEvent*)
{
    setPairFocus(false);
}
