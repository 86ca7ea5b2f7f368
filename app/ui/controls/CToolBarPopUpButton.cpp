/*
 * Connects a toolbar widget to its pull-down cell: the widget receives the events and runs the
 * menu, the cell keeps the face state and paints. A press shows the pushed face, announces that
 * tracking stops, opens the menu and waits for it to close, then announces that tracking starts
 * and picks the face from where the pointer is by then. Hover events pass through only while a
 * tracking tag is set. Faces are composed beforehand from the backgrounds loaded at construction.
 */
#include "CToolBarPopUpButton.h"

#include "CToolBarButton.h"
#include "CButtonController.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/Pictures.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// One presenter serves all pull-down buttons. While it is empty, mouseDown runs the menu itself.
std::function<void(QMenu*, const QPoint&)>& presenter()
{
    static std::function<void(QMenu*, const QPoint&)> current;
    return current;
}

// The first tag is 1000001, which keeps it apart from 0, the value for no tracking.
int NextTrackingTag()
{
    static int tag = 1000000;
    return ++tag;
}

}  // namespace

CToolBarPopUpButton::CToolBarPopUpButton(QWidget* parent)
    : CTaggedView(parent), m_cell(std::make_unique<CToolBarPopUpButtonCell>())
{
    setupImage();
    m_cell->setPullsDown(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

CToolBarPopUpButton::~CToolBarPopUpButton() = default;

QSize CToolBarPopUpButton::sizeHint() const
{
    return QSize(74, 58);
}

void CToolBarPopUpButton::setupImage()
{
    _tab_btn_Enable = platform::ImageNamed("tab_btn_Enable");
    _tab_btn_Disable = platform::ImageNamed("tab_btn_Disable");
    _tab_btn_Pushed = platform::ImageNamed("tab_btn_Pushed");
    _tab_btn_Focus = platform::ImageNamed("tab_btn_Focus");
}

QImage CToolBarPopUpButton::compositeIconImage(const QImage& icon, const QString& iconName) const
{
    // The face takes the button's size at this moment, so resizing the button later does not
    // change faces already composed.
    return ComposeToolbarFace(size(), icon, iconName, _tab_btn_Enable, _tab_btn_Disable, _tab_btn_Pushed,
                              _tab_btn_Focus);
}

QImage CToolBarPopUpButton::compositeIconImageNamed(const QString& iconName) const
{
    return compositeIconImage(platform::ImageNamed(iconName), iconName);
}

void CToolBarPopUpButton::setFacesFromPictureBase(const QString& base)
{
    setEnableImage(compositeIconImageNamed(base + "_Enable"));
    setDisableImage(compositeIconImageNamed(base + "_Disable"));
    setPushedImage(compositeIconImageNamed(base + "_Pushed"));
    setFocusImage(compositeIconImageNamed(base + "_Focus"));
}

void CToolBarPopUpButton::setTitleName_No(int number)
{
    m_cell->setTitleName_No(number);
    // Called for its side effect: caption and tooltip follow the new number at once instead of at
    // the next drawing.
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
    // With the default height of 58, an offset of 40 opens the menu over the lower part of the
    // button and 64 opens it 6 points below the bottom edge.
    return QPoint(0, m_cell->pullsDown() ? 40 : 64);
}

void CToolBarPopUpButton::setMenuPresenter(std::function<void(QMenu*, const QPoint&)> newPresenter)
{
    presenter() = std::move(newPresenter);
}

// Does not return until the menu has closed, so code after a call sees the button in its final
// state.
void CToolBarPopUpButton::mouseDown(const QPoint& where)
{
    if (!isEnabled())
        return;
    m_cell->mouseDown();
    update();
    if (rect().contains(where)) {
        auto& center = platform::NotificationCenter::defaultCenter();
        m_cell->setPushedState(true);
        // Posted before the menu opens and paired with the start notice below, which must follow
        // on every path, also when there is no menu.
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
    // The pointer may have moved anywhere while the menu was open, so its present position is
    // asked for instead of relying on the point of the press.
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

void CToolBarPopUpButton::mouseEntered()
{
    m_cell->mouseEntered(this);
}

void CToolBarPopUpButton::mouseExited()
{
    m_cell->mouseExited(this);
}

void CToolBarPopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_cell->drawInteriorWithFrame(painter, rect(), this);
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

void CToolBarPopUpButton::enterEvent(QEnterEvent*)
{
    if (m_trackingRectTag)
        mouseEntered();
}

void CToolBarPopUpButton::leaveEvent(QEvent*)
{
    if (m_trackingRectTag)
        mouseExited();
}

void CToolBarPopUpButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Qt sends this event also when a parent widget is enabled or disabled, which keeps the
        // cell's own flag in step with the widget.
        m_cell->setEnabled(isEnabled());
        update();
    }
    CTaggedView::changeEvent(event);
}
