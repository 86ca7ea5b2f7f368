/*
 * Fills the whole guidance area with one opaque orange, so Qt need not clear it first.
 */
#include "CQLTGuidanceView.h"

#include <QPainter>

CQLTGuidanceView::CQLTGuidanceView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CQLTGuidanceView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRectF(0, 0, width(), height()), QColor::fromRgbF(1.0f, 0.8f, 0.4f, 1.0f));
}
