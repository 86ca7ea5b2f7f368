/*
 * Supplies the blank images and shared shapes from which the families of pictures are built.
 * Canvas starts transparent and OpaqueCanvas starts in one solid colour, and a caller opens a
 * painter on the result. The shape functions work in that painter's coordinates and put their pen
 * and brush changes between save and restore, so a caller finds its own settings unchanged
 * afterwards.
 */
#include "PictureKit.h"

#include <QPainterPath>

#include <cmath>

namespace pictures {

QImage Canvas(int width, int height)
{
    // A new QImage holds undefined pixels, so the fill is needed before anything is blended onto
    // it.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage OpaqueCanvas(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QColor Mix(const QColor& a, const QColor& b, qreal t)
{
    // Each channel moves from a towards b by the share t, expected within 0 to 1: red 0.2 and 0.6
    // at t 0.25 give 0.3.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

void DrawPhotoFrame(QPainter& p, const QRectF& r, const QColor& edge, const QColor& sky, const QColor& land)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(r);
    // A ridge of hills across the lower half, so a frame reads as a landscape photograph.
    QPainterPath hills;
    hills.moveTo(r.left(), r.bottom());
    hills.lineTo(r.left(), r.top() + r.height() * 0.62);
    hills.lineTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.40);
    hills.lineTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.60);
    hills.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.45);
    hills.lineTo(r.right(), r.top() + r.height() * 0.58);
    hills.lineTo(r.right(), r.bottom());
    hills.closeSubpath();
    p.setBrush(land);
    p.drawPath(hills);
    p.setBrush(Qt::NoBrush);
    // The edge goes on last, over sky and hills. Its width follows the frame but never drops below
    // 1: a frame 50 wide gets about 2.1.
    p.setPen(QPen(edge, std::max<qreal>(1.0, r.width() / 24.0)));
    p.drawRect(r);
    p.restore();
}

void DrawArrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& ink, qreal width, qreal head)
{
    p.save();
    p.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    // Coinciding points have no direction and would divide by zero below. This early way out needs
    // its own restore to match the save.
    if (length <= 0) {
        p.restore();
        return;
    }
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    // The shaft stops 0.6 of a head short of the point, so its round cap stays hidden under the
    // triangle. With head 6 it ends 3.6 back, while the triangle reaches 6 back.
    p.drawLine(from, to - u * head * 0.6);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(to - u * head + n * head * 0.6);
    tip.lineTo(to - u * head - n * head * 0.6);
    tip.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(tip);
    p.restore();
}

void DrawArcArrow(QPainter& p, const QRectF& box, qreal startDegrees, qreal spanDegrees, const QColor& ink,
                  qreal width, qreal head)
{
    p.save();
    p.setPen(QPen(ink, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so a
    // span of -140 becomes -2240 and runs clockwise.
    p.drawArc(box, int(startDegrees * 16), int(spanDegrees * 16));
    // The head sits at the end of the arc, pointing along it.
    const qreal end = (startDegrees + spanDegrees) * M_PI / 180.0;
    const QPointF centre = box.center();
    // The sine is subtracted because y grows downwards in the picture while the angles grow
    // counter-clockwise.
    const QPointF tip(centre.x() + box.width() / 2 * std::cos(end), centre.y() - box.height() / 2 * std::sin(end));
    const qreal sign = spanDegrees >= 0 ? 1.0 : -1.0;
    // This is the direction of travel at the end angle, turned round by the sign for a clockwise
    // arc. Ending at 20 degrees clockwise gives about (0.34, 0.94), which points mostly down.
    const QPointF tangent(-std::sin(end) * sign, -std::cos(end) * sign);
    const QPointF normal(-tangent.y(), tangent.x());
    QPainterPath arrow;
    arrow.moveTo(tip + tangent * head * 0.7);
    arrow.lineTo(tip - tangent * head * 0.3 + normal * head * 0.6);
    arrow.lineTo(tip - tangent * head * 0.3 - normal * head * 0.6);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(arrow);
    p.restore();
}

}  // namespace pictures
