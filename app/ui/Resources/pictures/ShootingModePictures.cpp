// The merge settings dialog's pictures of the three shooting modes: a camera turning on its
// tripod, a camera moved sideways over a document, and a flat original scanned in sections.
#include "PictureKit.h"

namespace pictures {

namespace {

// The three pictures share this size, and the coordinates below are fixed numbers chosen within
// it, so a change here does not rescale the drawings.
constexpr int kWidth = 160;
constexpr int kHeight = 104;
const QColor kPaper(0xf6, 0xf8, 0xfb);
const QColor kEdge(0x2b, 0x3a, 0x52);
const QColor kSky(0xa9, 0xd0, 0xf0);
const QColor kLand(0x5f, 0x9e, 0x5a);
const QColor kInk(0x2c, 0x56, 0x94);
const QColor kCamera(0x3a, 0x3f, 0x47);

// Draws the body and lens around the origin after moving the origin to the centre. Translating
// before rotating makes the camera turn on its own middle instead of swinging around the picture's
// corner.
void Camera(QPainter& p, const QPointF& centre, qreal angleDegrees)
{
    p.save();
    p.translate(centre);
    p.rotate(angleDegrees);
    p.setPen(Qt::NoPen);
    p.setBrush(kCamera);
    p.drawRoundedRect(QRectF(-11, -7, 22, 14), 3, 3);
    p.drawRect(QRectF(-4, -12, 8, 6));  // the lens, pointing up the picture
    p.restore();
}

QImage Panning()
{
    QImage image = OpaqueCanvas(kWidth, kHeight, kPaper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Frames 50 wide are placed 44 apart, so neighbours overlap by 6. They start at 14, 58 and
    // 102, and the last ends at 152, inside the width of 160.
    for (int i = 0; i < 3; ++i)
        DrawPhotoFrame(p, QRectF(14 + i * 44, 10, 50, 36), kEdge, kSky, kLand);
    const QPointF centre(80, 80);
    Camera(p, centre, 0);
    // The negative span sweeps clockwise from 160 degrees on the left, over the top of the camera,
    // to 20 degrees on the right.
    DrawArcArrow(p, QRectF(centre.x() - 30, centre.y() - 22, 60, 44), 160, -140, kInk, 2, 6);
    return image;
}

QImage Parallel()
{
    QImage image = OpaqueCanvas(kWidth, kHeight, kPaper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 10, 128, 40));
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xbc), 2));
    // Odd lines end at 112 instead of 134, which gives the ragged right edge of written text.
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(26, 18 + line * 8), QPointF(134 - (line % 2) * 22, 18 + line * 8));
    Camera(p, QPointF(50, 78), 0);
    Camera(p, QPointF(110, 78), 0);
    DrawArrow(p, QPointF(64, 92), QPointF(96, 92), kInk, 2, 6);
    return image;
}

QImage Scanned()
{
    QImage image = OpaqueCanvas(kWidth, kHeight, kPaper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 1));
    p.setBrush(QColor(0xdd, 0xe3, 0xea));
    p.drawRoundedRect(QRectF(12, 56, 136, 38), 4, 4);  // the scanner
    p.setBrush(Qt::white);
    // The two sections span 22 to 78 and 70 to 138, so they share a strip 8 wide. The dashed line
    // at 74 marks its middle.
    p.drawRect(QRectF(22, 10, 56, 40));
    p.drawRect(QRectF(70, 10, 68, 40));
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.drawLine(QPointF(74, 12), QPointF(74, 48));
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xbc), 2));
    // Each line runs from 30 to 128 without a break, so the text carries on from one section into
    // the other.
    for (int line = 0; line < 3; ++line)
        p.drawLine(QPointF(30, 20 + line * 10), QPointF(128, 20 + line * 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7f, 0xd0, 0x8a));
    p.drawRect(QRectF(18, 72, 124, 4));  // the scan light
    return image;
}

}  // namespace

// The names given here become the file names, without the extension, when main saves the list.
void AddShootingModePictures(std::vector<Picture>& out)
{
    out.push_back({"M5_01", Panning()});
    out.push_back({"M5_02", Parallel()});
    out.push_back({"M5_03", Scanned()});
}

}  // namespace pictures
