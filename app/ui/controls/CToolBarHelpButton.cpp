/*
 * Turns a mask picture into 32 row words, one bit per pixel, and passes presses and hover on to
 * the plain toolbar button only where a bit is set. Entering the button merely switches mouse
 * tracking on; each later move is tested against the mask and becomes an enter or an exit of the
 * plain button. Leaving switches tracking off again.
 */
#include "CToolBarHelpButton.h"

#include "ui/Pictures.h"

#include <QMouseEvent>

namespace {

constexpr int kMaskSide = 32;
constexpr int kMaskTop = 4;

bool IsPlainColour(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888;
}

}  // namespace

CToolBarHelpButton::CToolBarHelpButton(QWidget* parent) : CToolBarButton(parent)
{
    resize(sizeHint());
    _maskData.fill(0xFFFFFFFFu);
}

QSize CToolBarHelpButton::sizeHint() const
{
    return QSize(48, 58);
}

void CToolBarHelpButton::makeMaskData(const QImage& mask)
{
    _maskData.fill(0);
    // The size limit also protects the loop below: r stays inside the 32 rows and 31 - c never
    // becomes negative.
    if (mask.isNull() || mask.width() > kMaskSide || mask.height() > kMaskSide || !IsPlainColour(mask)) {
        _maskData.fill(0xFFFFFFFFu);
        return;
    }
    for (int r = 0; r < mask.height(); ++r) {
        for (int c = 0; c < mask.width(); ++c) {
            // The alpha byte is ignored. Column 0 lands in bit 31 and column 31 in bit 0.
            if ((mask.pixel(c, r) & 0x00FFFFFFu) != 0x00FFFFFFu)
                _maskData[r] |= 1u << (31 - c);
        }
    }
}

void CToolBarHelpButton::setPhaseFaces()
{
    makeMaskData(platform::ImageNamed("Help_Mask_no"));
    setEnableImage(compositeIconImageNamed("Help_Normal_no"));
    setDisableImage(compositeIconImageNamed("Help_Disable_no"));
    setPushedImage(compositeIconImageNamed("Help_Pushed_no"));
    setFocusImage(compositeIconImageNamed("Help_Hilited_no"));
    setTitle("Help");
}

bool CToolBarHelpButton::hitsMask(const QPointF& where) const
{
    // A button 48 wide has left = 8, so a press at (10, 6) tests column 2 of row 2.
    const qreal left = (width() - kMaskSide) / 2.0;
    const qreal dx = where.x() - left;
    const qreal dy = where.y() - kMaskTop;
    // Tested before the conversion to int, which would turn -0.5 into 0 and count it as the first
    // column.
    if (dx < 0 || dy < 0 || dx >= kMaskSide || dy >= kMaskSide)
        return false;
    const int c = int(dx);
    const int r = int(dy);
    return (_maskData[r] >> (31 - c)) & 1u;
}

void CToolBarHelpButton::mouseDown(const QPoint& where)
{
    if (hitsMask(where))
        CToolBarButton::mouseDown(where);
}

void CToolBarHelpButton::mouseEntered()
{
    // Hover waits for a move onto the opaque part of the picture.
    setMouseTracking(true);
}

void CToolBarHelpButton::mouseExited()
{
    setMouseTracking(false);
    CToolBarButton::mouseExited();
}

void CToolBarHelpButton::mouseMoved(const QPoint& where)
{
    const qreal left = (width() - kMaskSide) / 2.0;
    const QRectF square(left, kMaskTop, kMaskSide, kMaskSide);
    // Outside the square nothing changes: the hover state stays as the last move inside it left
    // it, until the pointer leaves the button.
    if (!square.contains(where))
        return;
    if (hitsMask(where))
        CToolBarButton::mouseEntered();
    else
        CToolBarButton::mouseExited();
}

void CToolBarHelpButton::mouseMoveEvent(QMouseEvent* event)
{
    if (trackingRectTag())
        mouseMoved(event->position().toPoint());
    CToolBarButton::mouseMoveEvent(event);
}
