#include "YUpFramedView.h"

#include <cmath>

void YUpFramedView::setFrame(const QRectF& frame)
{
    m_frame = frame;
    applyFrame();
}

void YUpFramedView::applyFrame()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Rounded edge by edge, so that a photograph keeps its pixel size wherever half a point
    // puts it.
    const int left = int(std::lround(m_frame.x()));
    const int top = int(std::lround(parent->height() - m_frame.y() - m_frame.height()));
    setGeometry(left, top, int(std::lround(m_frame.width())), int(std::lround(m_frame.height())));
}
