// The joint modification dialog's guidance animations: one photograph dragged over the other
// until the scene lines up (M3_01_01 to M3_01_17), and two pairs of matching points dragged from
// one photograph onto the other (M3_02_01 to M3_02_27).
#include "PictureKit.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

constexpr int kWidth = 156;
constexpr int kHeight = 92;
const QColor kEdge(0x2b, 0x3a, 0x52);
const QColor kInk(0x2c, 0x56, 0x94);
const QColor kRed(0xe0, 0x20, 0x20);
const QColor kGreen(0x10, 0xb0, 0x30);

// The scene both photographs are cut from, drawn for scene x from 0 on at the given left edge.
void Scene(QPainter& p, const QRectF& photo, qreal sceneLeft, qreal opacity)
{
    p.save();
    p.setOpacity(opacity);
    p.setClipRect(photo, Qt::IntersectClip);
    p.translate(photo.left() - sceneLeft, photo.top());
    const qreal h = photo.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x86, 0xbc, 0xec));
    sky.setColorAt(1, QColor(0xd4, 0xe8, 0xf8));
    p.fillRect(QRectF(sceneLeft - 1, 0, photo.width() + 2, h), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xc4, 0x3a));
    p.drawEllipse(QPointF(30, h * 0.24), 6, 6);  // the sun
    QPainterPath hills;
    hills.moveTo(-10, h);
    hills.lineTo(-10, h * 0.66);
    for (qreal x = 0; x <= 140; x += 10)
        hills.lineTo(x, h * (0.60 + 0.09 * std::sin(x / 13.0)));
    hills.lineTo(150, h);
    hills.closeSubpath();
    p.setBrush(QColor(0x5f, 0x9e, 0x5a));
    p.drawPath(hills);
    // A tree and a house, the details that show whether the photographs line up.
    p.setBrush(QColor(0x6b, 0x45, 0x24));
    p.drawRect(QRectF(57, h * 0.50, 3, h * 0.18));
    p.setBrush(QColor(0x2f, 0x6e, 0x34));
    p.drawEllipse(QPointF(58.5, h * 0.44), 7, 9);
    p.setBrush(QColor(0xf2, 0xee, 0xe4));
    p.drawRect(QRectF(42, h * 0.66, 10, 8));
    p.setBrush(QColor(0xb0, 0x3a, 0x2e));
    QPolygonF roof;
    roof << QPointF(40, h * 0.66) << QPointF(47, h * 0.66 - 6) << QPointF(54, h * 0.66);
    p.drawPolygon(roof);
    p.restore();
    p.save();
    p.setOpacity(opacity);
    p.setPen(QPen(kEdge, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(photo);
    p.restore();
}

void Pointer(QPainter& p, const QPointF& tip)
{
    QPolygonF arrow;
    arrow << QPointF(0, 0) << QPointF(0, 13) << QPointF(3.5, 10) << QPointF(6, 15.5) << QPointF(8, 14.5)
          << QPointF(5.5, 9.2) << QPointF(10, 9.2);
    p.save();
    p.translate(tip);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    p.restore();
}

void Square(QPainter& p, const QPointF& centre, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(centre.x() - 4.5, centre.y() - 4.5, 9, 9));
    p.restore();
}

void Tick(QPainter& p, const QPointF& at)
{
    p.save();
    p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(at);
    tick.lineTo(at + QPointF(5, 5));
    tick.lineTo(at + QPointF(14, -7));
    p.drawPath(tick);
    p.restore();
}

QImage Frame(const std::function<void(QPainter&)>& draw)
{
    QImage image = OpaqueCanvas(kWidth, kHeight, QColor(0xfb, 0xf4, 0xe4));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.setPen(QPen(QColor(0xc8, 0xa8, 0x60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
    return image;
}

qreal Ease(qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    return t * t * (3 - 2 * t);
}

// Image mode: photograph 2 (scene from 46 on) slides from beside photograph 1 onto its place.
QImage OverlapFrame(int frame)
{
    const QRectF photo1(8, 22, 66, 52);
    const qreal placed = 8 + 46;  // where the scenes line up
    const qreal start = 82;
    const qreal t = Ease((frame - 3) / 10.0);
    const qreal x = start + (placed - start) * t;
    const qreal lift = 8 * std::sin(t * M_PI);  // a little off the line while it moves
    return Frame([&](QPainter& p) {
        Scene(p, photo1, 0, 1);
        const QRectF photo2(x, 22 - lift, 66, 52);
        Scene(p, photo2, 46, 1);
        // Where the two overlap, photograph 1 shows through, as in the dialog.
        p.save();
        p.setClipRect(photo1.intersected(photo2));
        Scene(p, photo1, 0, 0.5);
        p.restore();
        if (frame < 14)
            Pointer(p, QPointF(x + 38, 50 - lift));
        else
            Tick(p, QPointF(132, 14));
    });
}

// Point mode: two pairs of squares dragged from photograph 1 onto photograph 2.
QImage PointsFrame(int frame)
{
    const QRectF photo1(8, 24, 64, 50);
    const QRectF photo2(84, 24, 64, 50);
    const qreal sceneLeft2 = 38;
    // The tree and the house, in photograph 1 and in photograph 2.
    const QPointF tree1(photo1.left() + 58.5, photo1.top() + 50 * 0.44);
    const QPointF tree2 = tree1 + QPointF(photo2.left() - photo1.left() - sceneLeft2, 0);
    const QPointF house1(photo1.left() + 47, photo1.top() + 50 * 0.66 + 3);
    const QPointF house2 = house1 + QPointF(photo2.left() - photo1.left() - sceneLeft2, 0);
    return Frame([&](QPainter& p) {
        Scene(p, photo1, 0, 1);
        Scene(p, photo2, sceneLeft2, 1);
        auto pair = [&](const QPointF& from, const QPointF& to, int first) {
            if (frame < first)
                return;
            const qreal t = Ease((frame - first) / 8.0);
            const QPointF moving = from + (to - from) * t;
            const bool placed = frame >= first + 8;
            const QColor colour = placed ? kGreen : kRed;
            Square(p, from, colour);
            Square(p, moving, colour);
            if (!placed)
                Pointer(p, moving + QPointF(2, 2));
        };
        pair(tree1, tree2, 4);
        pair(house1, house2, 15);
        if (frame >= 24)
            Tick(p, QPointF(134, 10));
        else if (frame < 4)
            Pointer(p, tree1 + QPointF(2, 2));
    });
}

}  // namespace

void AddJointGuidancePictures(std::vector<Picture>& out)
{
    for (int frame = 1; frame <= 17; ++frame)
        out.push_back({QString::asprintf("M3_01_%02d", frame), OverlapFrame(frame)});
    for (int frame = 1; frame <= 27; ++frame)
        out.push_back({QString::asprintf("M3_02_%02d", frame), PointsFrame(frame)});
}

}  // namespace pictures
