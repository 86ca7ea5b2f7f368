// The window's layout is worked out in y-up rectangles whose origin is the lower-left corner of
// their container, as its proportions were drawn up; the widgets want y-down ones.
#pragma once

#include <QRect>
#include <QRectF>

inline QRect ToWidgetRect(const QRectF& yUp, qreal containerHeight)
{
    return QRectF(yUp.x(), containerHeight - yUp.y() - yUp.height(), yUp.width(), yUp.height()).toAlignedRect();
}

inline QRectF ToYUpRect(const QRectF& yDown, qreal containerHeight)
{
    return QRectF(yDown.x(), containerHeight - yDown.y() - yDown.height(), yDown.width(), yDown.height());
}
