/*
 * Runs a press on a pull-down button from start to end: pushed face, menu, then hover handling by
 * where the pointer is afterwards. The menu call returns only once the menu has closed, so
 * everything after it in mouseDown sees the state at closing. Stop and start notifications for
 * tracking enclose the menu. A tracking tag is only a running number, with 0 for no tracking.
 */
#include "CToolBarPopUpButton.h"

#include "CButtonController.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"

#include <QMenu>
#include <QMouseEvent>

namespace {

// One presenter serves all buttons; while it is empty, mouseDown runs the menu itself.
std::function<void(QMenu*, const QPoint&)>& presenter()
{
    static std::function<void(QMenu*, const QPoint&)> current;
    return current;
}

int NextTrackingTag()
{
    static int tag = 1000000;
    return ++tag;
}

}  // namespace

CToolBarPopUpButton::CToolBarPopUpButton(QWidget* parent)
    : CToolBarFaceButton(parent), m_cell(std::make_unique<CToolBarPopUpButtonCell>())
{
    m_cell->setPullsDown(true);
}

CToolBarPopUpButton::~CToolBarPopUpButton() = default;

void CToolBarPopUpButton::setTitleName_No(int number)
{
    m_cell->setTitleName_No(number);
    // Called for its side effect: it sets this button's tooltip at once instead of at the next
    // drawing.
    m_cell->getTitleName(this);
    update();
}

void CToolBarPopUpButton::setTrackingRect()
{
    m_trackingRectTag = NextTrackingTag();
}

void CToolBarPopUpButton::deletePopUpButtonTrackingRect()
{
    m_trackingRectTag = 0;
}

QPoint CToolBarPopUpButton::menuOrigin() const
{
    return QPoint(0, m_cell->pullsDown() ? 40 : 64);
}

void CToolBarPopUpButton::setMenuPresenter(std::function<void(QMenu*, const QPoint&)> newPresenter)
{
    presenter() = std::move(newPresenter);
}

void CToolBarPopUpButton::mouseDown(const QPoint& where)
{
    // A disabled button shows no menu and posts no notifications.
    if (!isEnabled())
        return;
    m_cell->mouseDown();
    update();
    if (rect().contains(where)) {
        auto& center = platform::NotificationCenter::defaultCenter();
        m_cell->setPushedState(true);
        center.postNotificationName(platform::notify::kStopTracking, this);
        if (QMenu* menu = m_cell->menu()) {
            const QPoint at = mapToGlobal(menuOrigin());
            if (presenter())
                presenter()(menu, at);
            else
                menu->exec(at);
        }
        center.postNotificationName(platform::notify::kStartTracking, this);
        m_cell->setPushedState(false);
        update();
    }
    // The pointer may have moved while the menu was open, so its present position decides here,
    // not the point of the press.
    if (rect().contains(mapFromGlobal(CButtonController::pointerPosition())))
        mouseEntered();
    else
        mouseExited();
    CButtonController::sharedButtonController()->updateButton();
}

void CToolBarPopUpButton::mouseUp()
{
    if (!isEnabled())
        return;
    m_cell->mouseUp();
    update();
}

void CToolBarPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event->position().toPoint());
}

void CToolBarPopUpButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp();
}

