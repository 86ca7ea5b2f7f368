// The crop frame's two diagonal resize cursors: a black double arrow with a white rim, 16 x 16
// with the hot spot in the middle.
#include "PictureKit.h"

namespace pictures {

namespace {

QImage DiagonalCursor(bool leftUp)
{
    QImage image = Canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPointF a = leftUp ? QPointF(2, 2) : QPointF(2, 13), b = leftUp ? QPointF(13, 13) : QPointF(13, 2);
    auto arrow = [&](const QColor& ink, qreal width, qreal head) {
        DrawArrow(p, (a + b) / 2, a, ink, width, head);
        DrawArrow(p, (a + b) / 2, b, ink, width, head);
    };
    arrow(Qt::white, 4, 6);
    arrow(Qt::black, 1.5, 4.5);
    return image;
}

}  // namespace

void AddCursorPictures(std::vector<Picture>& out)
{
    out.push_back({"LeftUp RightDown", DiagonalCursor(true)});
    out.push_back({"LeftDown RightUp", DiagonalCursor(false)});
}

}  // namespace pictures
