#include "CQLTCropView.h"

#include <QPainter>

CQLTCropView::CQLTCropView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CQLTCropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(kCropGreen);
    pen.setWidth(pensize());
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 2-point line on the rectangle one point in: it fills the outer two points of the view.
    painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
}

CQLTCropHandleView::CQLTCropHandleView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kSide, kSide);
}

void CQLTCropHandleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kCropGreen);
}
