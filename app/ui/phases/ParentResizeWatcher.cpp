/*
 * Filters the events of a view and of its current parent, and calls back when that parent is
 * resized.
 */
#include "ParentResizeWatcher.h"

#include <QEvent>

ParentResizeWatcher::ParentResizeWatcher(QWidget* view, std::function<void()> onParentResize)
    : m_view(view), m_onParentResize(std::move(onParentResize))
{
    m_view->installEventFilter(this);
    watchParent();
}

void ParentResizeWatcher::watchParent()
{
    // The pointer is null if the old parent has been destroyed, and then there is no filter to
    // remove.
    if (m_parent)
        m_parent->removeEventFilter(this);
    m_parent = m_view->parentWidget();
    if (m_parent)
        m_parent->installEventFilter(this);
}

bool ParentResizeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::ParentChange)
        watchParent();
    else if (watched == m_parent && event->type() == QEvent::Resize)
        m_onParentResize();
    return false;
}
