/*
 * Turns Qt window events into calls on the main controller, after the base class has handled
 * resizes and state changes. Both classes work without a controller, as events may arrive before
 * setController(); a close is then merely ignored.
 */
#include "CMainWindow.h"

#include "CPanoquiltCntr.h"

#include <QCloseEvent>
#include <QWindowStateChangeEvent>

CMainWindow::CMainWindow()
{
    setObjectName("MainWindow");
}

void CMainWindow::closeEvent(QCloseEvent* event)
{
    // The close box quits the application, after its question; the window itself stays.
    event->ignore();
    if (m_controller)
        m_controller->windowShouldClose();
}

void CMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_controller)
        m_controller->windowDidResize();
}

void CMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (!m_controller)
        return;
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            m_controller->windowDidBecomeKey();
        else
            m_controller->windowDidResignKey();
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Only the step into the maximised state counts: a change that began maximised, or one
        // that restores the window, passes by.
        if (isMaximized() && !(change->oldState() & Qt::WindowMaximized))
            m_controller->windowShouldZoom();
    }
}

void CMainContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_controller)
        m_controller->layoutContent();
}
