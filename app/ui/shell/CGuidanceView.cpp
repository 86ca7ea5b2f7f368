/*
 * Stretches a fixed 40 by 30 cut of one picture over the whole widget, and paints nothing when
 * that picture is null.
 */
#include "CGuidanceView.h"

#include "ui/Pictures.h"

#include <QPainter>

CGuidanceView::CGuidanceView(QWidget* parent) : QWidget(parent), mImage(platform::ImageNamed("M1_01")) {}

void CGuidanceView::paintEvent(QPaintEvent*)
{
    if (mImage.isNull())
        return;
    QPainter painter(this);
    // The part (2, 70, 40, 30), counted from the picture's lower-left corner.
    const QRectF source(2, mImage.height() - 70 - 30, 40, 30);
    painter.drawImage(QRectF(rect()), mImage, source);
}
