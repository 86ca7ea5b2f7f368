#include "CImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kGroove = 2;

}  // namespace

CImageView::CImageView(QWidget* parent) : QWidget(parent)
{
    // Drag events fall through to the grid behind the card, which is the drop target.
    setAcceptDrops(false);
}

void CImageView::setImage(const QImage& image)
{
    if (!m_image.isNull() && !image.isNull())
        return;
    m_image = image;
    update();
}

QRect CImageView::pictureRect() const
{
    return rect().adjusted(kGroove, kGroove, -kGroove, -kGroove);
}

void CImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The etched groove: a dark line inside a light one on every side.
    const QRect r = rect();
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(r.adjusted(1, 1, -1, -1));
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(pictureRect(), m_image);
    }
}

// The card handles the press, the drag and the release of a press on its picture.
void CImageView::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void CImageView::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void CImageView::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}
