/*
 * Composes the faces of a toolbar button and passes its mouse, hover and enabled changes on to its
 * cell, which does the drawing and holds the action. Faces are built from a shared background and
 * an icon, both chosen by the picture's name, at the size the button has at that moment. The Qt
 * event handlers filter their events and then call mouseDown, mouseUp, mouseEntered and
 * mouseExited, which work without an event object.
 */
#include "CToolBarButton.h"

#include "ToolBarDrawing.h"
#include "ui/Pictures.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

// The ending of the icon's name selects the background; a name with none of the four endings gets
// the icon alone on a transparent canvas.
QImage ComposeToolbarFace(const QSize& bounds, const QImage& icon, const QString& iconName, const QImage& enable,
                          const QImage& disable, const QImage& pushed, const QImage& focus)
{
    // An empty size would give a null image that cannot be painted on, so the canvas is at least 1
    // by 1.
    QImage canvas(bounds.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage* background = nullptr;
    if (iconName.endsWith("Enable"))
        background = &enable;
    else if (iconName.endsWith("Disable"))
        background = &disable;
    else if (iconName.endsWith("Pushed"))
        background = &pushed;
    else if (iconName.endsWith("Focus"))
        background = &focus;

    QPainter painter(&canvas);
    // Lower-left corner of a picture of size g in the y-down canvas: centred across, its top
    // 4 points below the canvas's top when there is room.
    auto lowerLeft = [&](const QSize& g) {
        const qreal x = bounds.width() > g.width() ? (bounds.width() - g.width()) / 2.0 : 0.0;
        // In bounds of 74 by 58, a 32 by 32 picture gets x = 21 and yUp = 58 - 4 - 32 = 22, so its
        // lower edge is at 36 and its top at 4. A picture 56 high lacks the room, since 58 is not
        // above 60, and stands on the bottom edge instead.
        const qreal yUp = bounds.height() > g.height() + 4 ? bounds.height() - 4 - g.height() : 0.0;
        return QPointF(x, bounds.height() - yUp);
    };
    // The background goes first so that the icon lies on top of it.
    if (background && !background->isNull())
        toolbar::DrawPicturePart(painter, *background, QRectF(0, 0, bounds.width(), bounds.height()),
                                 lowerLeft(background->size()));
    if (!icon.isNull())
        toolbar::DrawPicturePart(painter, icon, QRectF(QPointF(0, 0), icon.size()), lowerLeft(icon.size()));
    return canvas;
}

CToolBarButton::CToolBarButton(QWidget* parent) : CTaggedView(parent), m_cell(std::make_unique<CToolBarButtonCell>())
{
    setupImage();
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    // Faces are composed at the current size, so the button needs its real size before any are
    // requested.
    resize(sizeHint());
}

CToolBarButton::~CToolBarButton() = default;

QSize CToolBarButton::sizeHint() const
{
    return QSize(74, 58);
}

void CToolBarButton::setupImage()
{
    _btn_small = platform::ImageNamed("btn_small");
    _tab_btn_Enable = platform::ImageNamed("tab_btn_Enable");
    _tab_btn_Disable = platform::ImageNamed("tab_btn_Disable");
    _tab_btn_Pushed = platform::ImageNamed("tab_btn_Pushed");
    _tab_btn_Focus = platform::ImageNamed("tab_btn_Focus");
}

// The result does not follow a later resize; the faces have to be set again for a new size.
QImage CToolBarButton::compositeIconImage(const QImage& icon, const QString& iconName) const
{
    return ComposeToolbarFace(size(), icon, iconName, _tab_btn_Enable, _tab_btn_Disable, _tab_btn_Pushed,
                              _tab_btn_Focus);
}

QImage CToolBarButton::compositeIconImageNamed(const QString& iconName) const
{
    return compositeIconImage(platform::ImageNamed(iconName), iconName);
}

// The suffix does double duty: it names the icon picture to load and, through ComposeToolbarFace,
// selects the matching background.
void CToolBarButton::setFacesFromPictureBase(const QString& base)
{
    setEnableImage(compositeIconImageNamed(base + "_Enable"));
    setDisableImage(compositeIconImageNamed(base + "_Disable"));
    setPushedImage(compositeIconImageNamed(base + "_Pushed"));
    setFocusImage(compositeIconImageNamed(base + "_Focus"));
}

void CToolBarButton::setTitle(const QString& nameKey)
{
    m_cell->setTitle(nameKey);
    m_cell->setTitleName(nameKey, this);
    update();
}

void CToolBarButton::setAction(std::function<void()> action)
{
    // Wrapping an empty function would give the cell an action that looks set but throws when
    // called, so an empty one is passed on as empty.
    if (!action) {
        m_cell->setAction({});
        return;
    }
    m_cell->setAction([action = std::move(action)](CToolBarButtonCell*) { action(); });
}

int CToolBarButton::nextTrackingTag()
{
    static int tag = 0;
    // Numbers start at 1, which leaves 0 to mean that hover is not tracked.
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
    // A second press during a running one is ignored, as is a press on a disabled button or
    // outside it.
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
    // The press is closed before the cell hears of the release, so code run from there finds the
    // button ready for another press.
    _buttonDown = false;
    if (inside)
        m_cell->mouseUp(true);
    else
        m_cell->releaseWithoutAction();  // the face stays as the press left it
    update();
}

void CToolBarButton::mouseEntered()
{
    m_cell->mouseEntered(this);
}

void CToolBarButton::mouseExited()
{
    m_cell->mouseExited(this);
}

void CToolBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_cell->drawInteriorWithFrame(painter, rect(), this);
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

void CToolBarButton::enterEvent(QEnterEvent*)
{
    // Hover reaches the cell only between setTrackingRect and deleteButtonTrackingRect.
    if (m_trackingRectTag)
        mouseEntered();
}

void CToolBarButton::leaveEvent(QEvent*)
{
    if (m_trackingRectTag)
        mouseExited();
}

void CToolBarButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // The cell keeps its own enabled flag. Qt also sends this event when a parent is enabled
        // or disabled, so the flag follows the effective state.
        m_cell->setEnabled(isEnabled());
        update();
    }
    CTaggedView::changeEvent(event);
}
