// What the toolbar buttons share in drawing: the caption font and box, the state colours and the
// composition of a face from an icon picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace toolbar {

// Captions are white on the enabled and hovered faces and dark grey on the others.
QColor CaptionColorForState(int faceState);
QColor CaptionColorForEnabled(bool enabled);

// The label font of size 10, and the box a caption is centred in at the bottom of a button of the
// given size: two lines 3 points above the bottom, one line half a line above it.
QFont CaptionFont();
QRect CaptionBox(const QString& caption, const QSize& buttonSize);
void DrawCaption(QPainter& painter, const QString& caption, const QSize& buttonSize, const QColor& color);

// Draws the part (x, y-up, w, h) of a picture, its origin at the picture's lower-left corner as the
// pictures were laid out, at a target point given by its lower-left corner in a y-down canvas of
// the given height. Whatever lies outside the picture draws nothing.
void DrawPicturePart(QPainter& painter, const QImage& picture, const QRectF& sourceYUp, const QPointF& targetLowerLeft);

}  // namespace toolbar
