/*
 * Frameless scroll area that keeps its widget at its own size, centres it when it is smaller than
 * the viewport, and converts between scroll bar values and document points.
 */
#include "CImgScrollView.h"

#include <QScrollBar>

CImgScrollView::CImgScrollView(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
}

QPointF CImgScrollView::documentVisibleOrigin() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CImgScrollView::scrollPoint(const QPointF& point)
{
    // int() drops the fraction, and QScrollBar clamps the value to its range.
    horizontalScrollBar()->setValue(int(point.x()));
    verticalScrollBar()->setValue(int(point.y()));
}

QSizeF CImgScrollView::contentSize() const
{
    return viewport()->size();
}
