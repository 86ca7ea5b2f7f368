/*
 * Composes the face pictures of a toolbar button and hands painting, hover and enabled changes to
 * the cell that faceCell() returns. A face is a state background with the icon drawn over it, and
 * the ending of the icon's name selects the background. The shared backgrounds are loaded in the
 * constructor, so faces can be composed from then on.
 */
#include "CToolBarFaceButton.h"

#include "ToolBarDrawing.h"
#include "ui/Pictures.h"

#include <QEvent>
#include <QPainter>

QImage ComposeToolbarFace(const QSize& bounds, const QImage& icon, const QString& iconName, const QImage& enable,
                          const QImage& disable, const QImage& pushed, const QImage& focus)
{
    // At least 1 by 1, since a QImage with a zero side is null and cannot be painted on.
    QImage canvas(bounds.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage* background = nullptr;
    // A name with none of the four endings gets no background, only the icon.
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
        // Measured upwards from the canvas's bottom. For a 32 by 32 picture in 74 by 58, x is 21
        // and yUp is 58 - 4 - 32 = 22, so the lower edge lies at 36 and the top at 4. A picture
        // too tall for the gap stands on the bottom edge.
        const qreal yUp = bounds.height() > g.height() + 4 ? bounds.height() - 4 - g.height() : 0.0;
        return QPointF(x, bounds.height() - yUp);
    };
    if (background && !background->isNull())
        toolbar::DrawPicturePart(painter, *background, QRectF(0, 0, bounds.width(), bounds.height()),
                                 lowerLeft(background->size()));
    if (!icon.isNull())
        toolbar::DrawPicturePart(painter, icon, QRectF(QPointF(0, 0), icon.size()), lowerLeft(icon.size()));
    return canvas;
}

CToolBarFaceButton::CToolBarFaceButton(QWidget* parent) : CTaggedView(parent)
{
    setupImage();
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

QSize CToolBarFaceButton::sizeHint() const
{
    return QSize(74, 58);
}

void CToolBarFaceButton::setupImage()
{
    _tab_btn_Enable = platform::ImageNamed("tab_btn_Enable");
    _tab_btn_Disable = platform::ImageNamed("tab_btn_Disable");
    _tab_btn_Pushed = platform::ImageNamed("tab_btn_Pushed");
    _tab_btn_Focus = platform::ImageNamed("tab_btn_Focus");
}

QImage CToolBarFaceButton::compositeIconImage(const QImage& icon, const QString& iconName) const
{
    // Faces take the button's present size, so after a resize they must be composed again to fit.
    return ComposeToolbarFace(size(), icon, iconName, _tab_btn_Enable, _tab_btn_Disable, _tab_btn_Pushed,
                              _tab_btn_Focus);
}

QImage CToolBarFaceButton::compositeIconImageNamed(const QString& iconName) const
{
    return compositeIconImage(platform::ImageNamed(iconName), iconName);
}

void CToolBarFaceButton::setFacesFromPictureBase(const QString& base)
{
    // The base "Save" asks for "Save_Enable" here, and that ending also picks the enabled
    // background.
    setEnableImage(compositeIconImageNamed(base + "_Enable"));
    setDisableImage(compositeIconImageNamed(base + "_Disable"));
    setPushedImage(compositeIconImageNamed(base + "_Pushed"));
    setFocusImage(compositeIconImageNamed(base + "_Focus"));
}

void CToolBarFaceButton::mouseEntered()
{
    faceCell()->mouseEntered(this);
}

void CToolBarFaceButton::mouseExited()
{
    faceCell()->mouseExited(this);
}

void CToolBarFaceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    faceCell()->drawInteriorWithFrame(painter, rect(), this);
}

void CToolBarFaceButton::enterEvent(QEnterEvent*)
{
    if (m_trackingRectTag)
        mouseEntered();
}

void CToolBarFaceButton::leaveEvent(QEvent*)
{
    if (m_trackingRectTag)
        mouseExited();
}

void CToolBarFaceButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // isEnabled() also reflects a disabled parent, so the cell follows the effective state.
        faceCell()->setEnabled(isEnabled());
        update();
    }
    CTaggedView::changeEvent(event);
}
