// The guidance pane's pictures: one small scene for each step the pane explains.
#include "PictureKit.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace pictures {

namespace {

// The scenes below place everything by plain numbers within a 100 x 100 square, so changing this
// resizes the card but not what is drawn on it.
constexpr int kSide = 100;
const QColor kEdge(0x2b, 0x3a, 0x52);
const QColor kSky(0xa9, 0xd0, 0xf0);
const QColor kLand(0x5f, 0x9e, 0x5a);
const QColor kAccent(0xe3, 0x8b, 0x1e);
const QColor kInk(0x2c, 0x56, 0x94);

// The paper is painted first and the scene then draws over it with the same painter. The scene
// starts with the paper's grey pen and gradient brush still set, so it has to choose its own
// before drawing shapes directly.
QImage Card(const std::function<void(QPainter&)>& scene)
{
    QImage image = Canvas(kSide, kSide);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient paper(0, 0, 0, kSide);
    paper.setColorAt(0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(1, QColor(0xe8, 0xee, 0xf6));
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xbc), 1));
    p.setBrush(paper);
    // The half-pixel inset puts the one-pixel outline on whole pixels: the left edge at 1.5 covers
    // 1 to 2 and the right edge at 98.5 covers 98 to 99.
    p.drawRoundedRect(QRectF(1.5, 1.5, kSide - 3, kSide - 3), 10, 10);
    scene(p);
    return image;
}

void Photo(QPainter& p, qreal x, qreal y, qreal w, qreal h)
{
    DrawPhotoFrame(p, QRectF(x, y, w, h), kEdge, kSky, kLand);
}

// The text box is the square around the disc, 14 on a side for a radius of 7, so centring the text
// in it centres it on the disc. The font, white pen and accent brush stay set on the painter
// afterwards.
void Badge(QPainter& p, const QPointF& centre, const QString& text)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(centre, 7, 7);
    QFont font;
    // A size in pixels keeps the digit fitted to the disc whatever the image's resolution.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - 7, centre.y() - 7, 14, 14), Qt::AlignCenter, text);
}

// Dashed lines at one and two thirds of the width suggest three joined photographs. For a
// rectangle 80 wide starting at 10 they fall at about 36.7 and 63.3, and they stop 2 short of the
// top and bottom to keep off the frame.
void Panorama(QPainter& p, const QRectF& r)
{
    DrawPhotoFrame(p, r, kEdge, kSky, kLand);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1, Qt::DashLine));
    for (int i = 1; i < 3; ++i)
        p.drawLine(QPointF(r.left() + r.width() * i / 3, r.top() + 2), QPointF(r.left() + r.width() * i / 3, r.bottom() - 2));
}

}  // namespace

// The pictures are added in the order of the steps, not of their names: M2_05 comes before M2_03.
void AddGuidancePictures(std::vector<Picture>& out)
{
    // Opening photographs: a folder handing out pictures.
    out.push_back({"M1_01", Card([](QPainter& p) {
                       Photo(p, 30, 14, 34, 26);
                       Photo(p, 44, 24, 34, 26);
                       QPainterPath folder;
                       folder.moveTo(14, 50);
                       folder.lineTo(34, 50);
                       folder.lineTo(40, 56);
                       folder.lineTo(86, 56);
                       folder.lineTo(86, 86);
                       folder.lineTo(14, 86);
                       // Closing the path draws the folder's left side, from (14, 86) back up to
                       // (14, 50).
                       folder.closeSubpath();
                       p.setPen(QPen(kEdge, 1.5));
                       p.setBrush(QColor(0xf2, 0xc9, 0x6b));
                       p.drawPath(folder);
                       // The y axis grows downwards, so going from 78 to 58 points the arrow up
                       // and out of the folder.
                       DrawArrow(p, QPointF(50, 78), QPointF(50, 58), kAccent, 3, 8);
                   })});
    // Arranging them: a row in order.
    out.push_back({"M1_02", Card([](QPainter& p) {
                       Photo(p, 8, 36, 26, 20);
                       Photo(p, 37, 36, 26, 20);
                       Photo(p, 66, 36, 26, 20);
                       // Each badge is centred over its photograph, 8 + 13 = 21 for the first, and
                       // its lower edge at 26 + 7 = 33 leaves a gap of 3 above the frame.
                       Badge(p, QPointF(21, 26), "1");
                       Badge(p, QPointF(50, 26), "2");
                       Badge(p, QPointF(79, 26), "3");
                       DrawArrow(p, QPointF(14, 72), QPointF(86, 72), kInk, 2.5, 8);
                   })});
    // Stitch-assist: frames that place themselves by the camera's numbering.
    out.push_back({"M2_05", Card([](QPainter& p) {
                       Photo(p, 14, 18, 34, 26);
                       Photo(p, 52, 18, 34, 26);
                       Photo(p, 14, 54, 34, 26);
                       Photo(p, 52, 54, 34, 26);
                       // The badges sit on the outer corners of the block of four, such as 52 + 34
                       // = 86 and 54 + 26 = 80, and come after the photographs so as to lie on
                       // top.
                       Badge(p, QPointF(14, 18), "1");
                       Badge(p, QPointF(86, 18), "2");
                       Badge(p, QPointF(14, 80), "3");
                       Badge(p, QPointF(86, 80), "4");
                   })});
    // Correcting a joint: matching points on two overlapping photographs.
    out.push_back({"M2_03", Card([](QPainter& p) {
                       Photo(p, 8, 30, 40, 32);
                       Photo(p, 52, 30, 40, 32);
                       // The same two details marked in both photographs, and joined.
                       const QPointF left[] = {{38, 40}, {40, 54}};
                       // Both points lie 22 to the left of their partners when measured within
                       // their own photograph: 38 - 8 = 30 against 60 - 52 = 8, and 32 against 10.
                       // The two pairs must keep the same shift to show one consistent overlap.
                       const QPointF right[] = {{60, 40}, {62, 54}};
                       p.setBrush(Qt::NoBrush);
                       for (int i = 0; i < 2; ++i) {
                           // Set on every pass, because the dashed pen for the joining line would
                           // otherwise carry over to the second pair's squares.
                           p.setPen(QPen(kAccent, 2));
                           p.drawRect(QRectF(left[i] - QPointF(3, 3), QSizeF(6, 6)));
                           p.drawRect(QRectF(right[i] - QPointF(3, 3), QSizeF(6, 6)));
                           p.setPen(QPen(kAccent, 1.2, Qt::DashLine));
                           // The line runs between the facing sides of the squares, 41 to 57 for
                           // the first pair, so it does not cross the marked details.
                           p.drawLine(left[i] + QPointF(3, 0), right[i] - QPointF(3, 0));
                       }
                       DrawArrow(p, QPointF(30, 78), QPointF(70, 78), kInk, 2.5, 8);
                   })});
    // Trying again: the photographs with a turning arrow.
    out.push_back({"M2_04", Card([](QPainter& p) {
                       Photo(p, 14, 34, 34, 26);
                       Photo(p, 52, 34, 34, 26);
                       // The arc's box is centred on the card at (50, 50), so the arrow turns
                       // around the middle of the two photographs.
                       DrawArcArrow(p, QRectF(22, 14, 56, 72), 150, 240, kAccent, 3, 9);
                   })});
    // Starting the stitch: separate photographs become one panorama.
    out.push_back({"M2_02", Card([](QPainter& p) {
                       Photo(p, 10, 12, 24, 18);
                       Photo(p, 38, 12, 24, 18);
                       Photo(p, 66, 12, 24, 18);
                       DrawArrow(p, QPointF(50, 36), QPointF(50, 56), kAccent, 3, 8);
                       // The panorama spans 10 to 90, the same width as the row of three
                       // photographs above it.
                       Panorama(p, QRectF(10, 60, 80, 26));
                   })});
    // Saving: the panorama goes into a file.
    out.push_back({"M4_01", Card([](QPainter& p) {
                       Panorama(p, QRectF(10, 12, 80, 26));
                       // The tip at 66 lies just below the tray's rim at 64, so the arrow reads as
                       // going in.
                       DrawArrow(p, QPointF(50, 42), QPointF(50, 66), kInk, 3, 8);
                       p.setPen(QPen(kEdge, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                       // Filling would treat the open path as closed and colour the tray's inside;
                       // without a brush only its three sides are drawn.
                       p.setBrush(Qt::NoBrush);
                       QPainterPath tray;
                       tray.moveTo(26, 64);
                       tray.lineTo(26, 84);
                       tray.lineTo(74, 84);
                       tray.lineTo(74, 64);
                       p.drawPath(tray);
                   })});
}

}  // namespace pictures
