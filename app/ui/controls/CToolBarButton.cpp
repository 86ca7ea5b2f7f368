/*
 * Turns left-button events into press and release steps on the cell, which keeps the face state
 * and runs the action. A release counts only after an accepted press; inside the button it reaches
 * the cell's mouseUp, elsewhere it just ends the press. Hover tracking is a nonzero tag that the
 * base class checks on enter and leave.
 */
#include "CToolBarButton.h"

#include "ui/Pictures.h"

#include <QMouseEvent>

CToolBarButton::CToolBarButton(QWidget* parent)
    : CToolBarFaceButton(parent), m_cell(std::make_unique<CToolBarButtonCell>())
{
    _btn_small = platform::ImageNamed("btn_small");
}

CToolBarButton::~CToolBarButton() = default;

void CToolBarButton::setTitle(const QString& nameKey)
{
    m_cell->setTitle(nameKey);
    m_cell->setTitleName(nameKey, this);
    update();
}

void CToolBarButton::setAction(std::function<void()> action)
{
    // An empty function wrapped in the lambda below would still count as an action for the cell,
    // and calling it would throw.
    if (!action) {
        m_cell->setAction({});
        return;
    }
    m_cell->setAction([action = std::move(action)](CToolBarButtonCell*) { action(); });
}

int CToolBarButton::nextTrackingTag()
{
    static int tag = 0;
    // Counting starts at 1, because 0 means that no tracking is installed.
    return ++tag;
}

void CToolBarButton::setTrackingRect()
{
    m_trackingRectTag = nextTrackingTag();
}

void CToolBarButton::deleteButtonTrackingRect()
{
    m_trackingRectTag = 0;
}

void CToolBarButton::mouseDown(const QPoint& where)
{
    if (_buttonDown || !isEnabled() || !rect().contains(where))
        return;
    m_cell->mouseDown();
    update();
    _buttonDown = true;
}

void CToolBarButton::mouseUp(const QPoint& where)
{
    if (!_buttonDown || !isEnabled())
        return;
    const bool inside = rect().contains(where);
    // Cleared before the action runs, so an action with its own event loop does not block the next
    // press.
    _buttonDown = false;
    if (inside)
        m_cell->mouseUp(true);
    else
        m_cell->releaseWithoutAction();  // the face stays as the press left it
    update();
}

void CToolBarButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event->position().toPoint());
}

void CToolBarButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp(event->position().toPoint());
}

