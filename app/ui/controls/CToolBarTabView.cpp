#include "CToolBarTabView.h"

#include <QPainter>

void CToolBarTabView::paintEvent(QPaintEvent* event)
{
    QStackedWidget::paintEvent(event);
    if (mBaseImage.isNull())
        return;
    QPainter painter(this);
    const int h = mBaseImage.height();
    // The leftmost two columns stay as drawn; the rest of the picture stretches across.
    painter.drawImage(QRectF(0, 0, 2, h), mBaseImage, QRectF(0, 0, 2, h));
    painter.drawImage(QRectF(2, 0, width() - 2, h), mBaseImage, QRectF(2, 0, mBaseImage.width() - 2, h));
}
