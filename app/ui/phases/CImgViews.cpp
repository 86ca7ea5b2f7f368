#include "CImgViews.h"

#include <QPaintEvent>
#include <QPainter>

CPhaseDocumentView::CPhaseDocumentView(QWidget* parent) : QWidget(parent)
{
    resize(200, 200);
}

void CPhaseDocumentView::fitTo(const QSize& visible)
{
    // An empty area is exactly as large as what the scroll view shows, so nothing scrolls.
    resize(visible);
}

void CPhaseDocumentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x8a, 0x93, 0x9e));
}
