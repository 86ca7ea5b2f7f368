/*
 * Paints the exposed part of an otherwise empty widget in one grey.
 */
#include "CImgViews.h"

#include <QPaintEvent>
#include <QPainter>

CPhaseDocumentView::CPhaseDocumentView(QWidget* parent) : QWidget(parent) {}

void CPhaseDocumentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x8a, 0x93, 0x9e));
}
