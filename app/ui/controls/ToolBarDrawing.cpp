/*
 * Picks caption colours and the caption font, places captions at the bottom of a button and
 * composes faces from parts of an icon picture. DrawCaption relies on CaptionBox, which measures
 * with the same CaptionFont that the painter then uses, so box and text agree.
 */
#include "ToolBarDrawing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace toolbar {

QColor CaptionColorForState(int faceState)
{
    return (faceState == 0 || faceState == 2) ? QColor::fromRgbF(1, 1, 1) : QColor::fromRgbF(0.2f, 0.2f, 0.2f);
}

QColor CaptionColorForEnabled(bool enabled)
{
    return enabled ? QColor::fromRgbF(1, 1, 1) : QColor::fromRgbF(0.2f, 0.2f, 0.2f);
}

QFont CaptionFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(10);
    return font;
}

QRect CaptionBox(const QString& caption, const QSize& buttonSize)
{
    const int line = QFontMetrics(CaptionFont()).height();
    const bool twoLines = caption.contains('\n');
    const int height = twoLines ? 2 * line : line;
    // With a line height of 12 on a button 60 high, one line gets a margin of 6 and a box from y
    // 42; two lines get a margin of 3 and a box from y 33.
    const int margin = twoLines ? 3 : (2 * line - line) / 2;
    return QRect(0, buttonSize.height() - margin - height, buttonSize.width(), height);
}

void DrawCaption(QPainter& painter, const QString& caption, const QSize& buttonSize, const QColor& color)
{
    if (caption.isEmpty())
        return;
    painter.save();
    painter.setFont(CaptionFont());
    painter.setPen(color);
    painter.drawText(CaptionBox(caption, buttonSize), Qt::AlignHCenter | Qt::AlignVCenter, caption);
    painter.restore();
}

void DrawPicturePart(QPainter& painter, const QImage& picture, const QRectF& sourceYUp, const QPointF& targetLowerLeft)
{
    if (picture.isNull())
        return;
    // Turn the y-up source into the picture's own rows, then keep what lies inside the picture.
    const QRectF source(sourceYUp.x(), picture.height() - sourceYUp.y() - sourceYUp.height(), sourceYUp.width(),
                        sourceYUp.height());
    const QRectF inside = source.intersected(QRectF(picture.rect()));
    if (inside.isEmpty())
        return;
    // Clipping at the left or top shifts the target by the same amount, so the rest keeps its
    // place: a source starting at x -5 draws from 5 to the right of the target.
    const QPointF targetTopLeft(targetLowerLeft.x() + (inside.x() - source.x()),
                                targetLowerLeft.y() - source.height() + (inside.y() - source.y()));
    painter.drawImage(QRectF(targetTopLeft, inside.size()), picture, inside);
}

}  // namespace toolbar
