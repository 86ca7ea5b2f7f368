#include "CQLTCursorView.h"

#include "CQLTModifyTemplateView.h"

#include <QPainter>

CQLTCursorView::CQLTCursorView(QWidget* parent) : YUpFramedView(parent)
{
    // A press under the square belongs to the photograph beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CQLTCursorView::setSquareVisible(bool visible)
{
    _isVisible = visible;
    QWidget::update();
}

void CQLTCursorView::paintEvent(QPaintEvent*)
{
    if (!_isVisible)
        return;
    QPainter painter(this);
    const qreal line = CQLTModifyTemplateView::strokeWidth();
    painter.setPen(QPen(QColor::fromRgbF(0, 1, 0, 1), line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the edge, so half of it falls outside and is clipped, as on the
    // squares.
    painter.drawRect(QRectF(0, 0, width(), height()));
}
