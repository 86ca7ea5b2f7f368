/*
 * Keeps registered children at a fixed distance from the right edge, placing them on registration
 * and again at every resize.
 */
#include "CQLTToolBarView.h"

void CQLTToolBarView::anchorToRightEnd(QWidget* child, int margin)
{
    m_anchors.append({child, margin});
    child->move(width() - margin - child->width(), child->y());
}

void CQLTToolBarView::resizeEvent(QResizeEvent* event)
{
    for (const Anchor& anchor : m_anchors)
        anchor.child->move(width() - anchor.margin - anchor.child->width(), anchor.child->y());
    QWidget::resizeEvent(event);
}
