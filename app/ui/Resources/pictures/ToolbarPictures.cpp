// The toolbar buttons' backgrounds and icons, in the four states, the help button's faces and
// mask, and the small pictures of the merge-direction menu items.
#include "PictureKit.h"

#include <QPainterPath>

#include <cmath>
#include <map>

namespace pictures {

namespace {

// Button backgrounds and icons share this size, so an icon laid over a background lines up without
// any offset.
constexpr int kFaceWidth = 44;
constexpr int kFaceHeight = 36;

// The half-pixel inset keeps the rim, 1 wide and centred on its path, inside the image and on
// whole pixels along the straight sides.
QImage Background(const QColor& fill, const QColor& rim)
{
    QImage image = Canvas(kFaceWidth, kFaceHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, kFaceWidth - 1, kFaceHeight - 1), 7, 7);
    return image;
}

using Glyph = std::function<void(QPainter&, const QColor& ink)>;

// Glyphs are drawn in the middle 30 x 26 of a face.
void FrameRow(QPainter& p, const QColor& ink, int columns, int rows)
{
    // Cells shrink to fit the count and are capped so that few cells do not grow too large. Three
    // columns in one row get cells about 8.7 by 12, one column of three gets 14 by about 7.7, and
    // two by two gets 12 by 9.
    const qreal w = 26.0 / std::max(columns, rows == 1 ? columns : 2);
    const qreal cellW = columns == 1 ? 14 : std::min<qreal>(w, 12);
    const qreal cellH = rows == 1 ? 12 : std::min<qreal>(26.0 / rows - 1, 9);
    const qreal totalW = columns * cellW + (columns - 1) * 2;
    const qreal totalH = rows * cellH + (rows - 1) * 2;
    // The block, including the gaps of 2 between cells, is centred in the face. Three in a row are
    // 26 + 4 = 30 wide, so x0 is 7.
    const qreal x0 = (kFaceWidth - totalW) / 2, y0 = (kFaceHeight - totalH) / 2;
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            p.drawRect(QRectF(x0 + c * (cellW + 2), y0 + r * (cellH + 2), cellW, cellH));
}

void Magnifier(QPainter& p, const QColor& ink, bool plus)
{
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(19, 16), 8, 8);
    // The handle starts about 8.5 from the lens centre, just outside the radius of 8, so it does
    // not cross into the glass.
    p.drawLine(QPointF(25, 22), QPointF(31, 28));
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // The horizontal bar serves both signs, and the upright one turns the minus into a plus.
    p.drawLine(QPointF(15, 16), QPointF(23, 16));
    if (plus)
        p.drawLine(QPointF(19, 12), QPointF(19, 20));
}

// Builds the table of drawing functions by name. The keys matter outside this function:
// AddToolbarPictures makes file names from them and looks some up for the menu pictures. The
// functions capture nothing, so they stay valid after this one returns.
std::map<QString, Glyph> Glyphs()
{
    std::map<QString, Glyph> glyphs;
    glyphs["Open"] = [](QPainter& p, const QColor& ink) {
        QPainterPath folder;
        folder.moveTo(9, 11);
        folder.lineTo(17, 11);
        folder.lineTo(20, 14);
        folder.lineTo(35, 14);
        folder.lineTo(35, 29);
        folder.lineTo(9, 29);
        folder.closeSubpath();
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(folder);
        // The arrow starts inside the folder at y 26 and leaves through its top edge, ending at y
        // 5.
        DrawArrow(p, QPointF(22, 26), QPointF(22, 5), ink, 2.2, 6);
    };
    glyphs["Reverse"] = [](QPainter& p, const QColor& ink) {
        DrawArrow(p, QPointF(10, 12), QPointF(34, 12), ink, 2.2, 6);
        DrawArrow(p, QPointF(34, 24), QPointF(10, 24), ink, 2.2, 6);
    };
    glyphs["Clear"] = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(10, 7, 24, 22));
        p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 12), QPointF(28, 24));
        p.drawLine(QPointF(28, 12), QPointF(16, 24));
    };
    glyphs["Rotate"] = [](QPainter& p, const QColor& ink) {
        // From 120 degrees, 270 counter-clockwise ends at 390, the same place as 30. That leaves a
        // quarter of the circle open, and the head points into it.
        DrawArcArrow(p, QRectF(11, 6, 22, 22), 120, 270, ink, 2.4, 7);
    };
    glyphs["Horizon"] = [](QPainter& p, const QColor& ink) { FrameRow(p, ink, 3, 1); };
    glyphs["Vertical"] = [](QPainter& p, const QColor& ink) { FrameRow(p, ink, 1, 3); };
    glyphs["Tile"] = [](QPainter& p, const QColor& ink) { FrameRow(p, ink, 2, 2); };
    glyphs["360"] = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(7, 11, 30, 14));
        // The arc uses the same box as the ellipse, so its head sits on the ring. It runs
        // clockwise from 200 to 140 degrees, around the left end.
        DrawArcArrow(p, QRectF(7, 11, 30, 14), 200, -60, ink, 2.0, 6);
        QFont font;
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(0, 12, kFaceWidth, 12), Qt::AlignCenter, "360");
    };
    glyphs["Zoom-in"] = [](QPainter& p, const QColor& ink) { Magnifier(p, ink, true); };
    glyphs["Zoom-out"] = [](QPainter& p, const QColor& ink) { Magnifier(p, ink, false); };
    glyphs["Stitch"] = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(7, 9, 16, 14));
        p.drawRect(QRectF(21, 13, 16, 14));
        QColor fill = ink;
        // The ink's own alpha is scaled instead of replaced, so the strip stays fainter than the
        // lines in the disabled state too: ink alpha 90 of 255 becomes about 40.
        fill.setAlphaF(ink.alphaF() * 0.45);
        // The strip is where the two frames overlap, x 21 to 23 and y 13 to 23. It must move with
        // them.
        p.fillRect(QRectF(21, 13, 2, 10), fill);
        DrawArrow(p, QPointF(10, 31), QPointF(34, 31), ink, 1.6, 4);
    };
    glyphs["Joint"] = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(7, 9, 30, 18));
        // The dashed seam runs 3 past the frame at top and bottom, so it stands out from the
        // frame's own sides.
        p.setPen(QPen(ink, 2.0, Qt::DashLine));
        p.drawLine(QPointF(22, 6), QPointF(22, 30));
    };
    glyphs["Setup"] = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        // These are the knobs' x positions, one for each line, and lie between the line ends at 9
        // and 35.
        const qreal knobs[] = {16, 27, 20};
        for (int i = 0; i < 3; ++i) {
            const qreal y = 10 + i * 8;
            p.drawLine(QPointF(9, y), QPointF(35, y));
            p.setBrush(ink);
            p.drawEllipse(QPointF(knobs[i], y), 3, 3);
        }
    };
    glyphs["Save"] = [](QPainter& p, const QColor& ink) {
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath tray;
        // The path is left open, so the tray has no top side and the arrow can come down into it,
        // stopping 4 above its floor.
        tray.moveTo(9, 21);
        tray.lineTo(9, 29);
        tray.lineTo(35, 29);
        tray.lineTo(35, 21);
        p.drawPath(tray);
        DrawArrow(p, QPointF(22, 5), QPointF(22, 25), ink, 2.4, 7);
    };
    glyphs["Adjust"] = [](QPainter& p, const QColor& ink) {
        // Two L shapes cross to enclose the area from (13, 10) to (29, 25), with their ends
        // running 4 or 5 past the corners.
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(QPointF(13, 5), QPointF(13, 25));
        p.drawLine(QPointF(13, 25), QPointF(33, 25));
        p.drawLine(QPointF(9, 10), QPointF(29, 10));
        p.drawLine(QPointF(29, 10), QPointF(29, 30));
    };
    return glyphs;
}

// One state of a button: the ending of its picture's name, the colour handed to the glyph, and a
// shift for the whole glyph. The suffix is a bare pointer, so it must point to text that outlives
// the struct, such as a literal.
struct FaceState {
    const char* suffix;
    QColor ink;
    QPointF offset;
};

QImage Icon(const Glyph& glyph, const FaceState& state)
{
    QImage image = Canvas(kFaceWidth, kFaceHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the painter before the glyph draws lets glyphs use fixed coordinates and know nothing
    // of the shift.
    p.translate(state.offset);
    glyph(p, state.ink);
    return image;
}

// The four help faces differ in colour alone. The disc's box, 2 to 30 both ways, is repeated in
// the mask built by AddToolbarPictures, so the two have to change together.
QImage HelpFace(const QColor& disc, const QColor& mark, const QColor& rim)
{
    QImage image = Canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rim, 1.2));
    p.setBrush(disc);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font;
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(mark);
    p.drawText(QRectF(2, 1, 28, 30), Qt::AlignCenter, "?");
    return image;
}

QImage MenuPicture(const Glyph& glyph)
{
    // The menu pictures are the glyph at half size, dark on the menu's light background.
    QImage large = Icon(glyph, {"", QColor(0x2b, 0x3a, 0x52), QPointF(0, 0)});
    QImage small = Canvas(16, 16);
    QPainter p(&small);
    // Without smoothing, shrinking this far would drop parts of lines only 1.4 wide.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Both directions shrink by about 0.41 (18 of 44, 14.7 of 36), which keeps the proportions.
    // The target is 2 wider than the canvas, so a narrow margin is cut off at each side and the
    // glyph comes out larger.
    p.drawImage(QRectF(-1, 1, 18, 14.7), large);
    return small;
}

}  // namespace

void AddToolbarPictures(std::vector<Picture>& out)
{
    // The fills are translucent, so what lies beneath shows through: faint white lightens it,
    // black darkens it for the pushed state, and orange tints it for focus.
    out.push_back({"tab_btn_Enable", Background(QColor(255, 255, 255, 28), QColor(255, 255, 255, 70))});
    out.push_back({"tab_btn_Disable", Background(QColor(255, 255, 255, 10), QColor(255, 255, 255, 25))});
    out.push_back({"tab_btn_Pushed", Background(QColor(0, 0, 0, 70), QColor(0, 0, 0, 110))});
    out.push_back({"tab_btn_Focus", Background(QColor(255, 176, 60, 120), QColor(255, 214, 140, 230))});
    {
        QImage small = Canvas(32, 28);
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawRoundedRect(QRectF(0.5, 0.5, 31, 27), 6, 6);
        out.push_back({"btn_small", small});
    }

    // Only the pushed state moves the glyph, by one pixel right and down, so that it seems to sink
    // with the button. The disabled ink is faded through its alpha.
    const FaceState states[] = {
        {"_Enable", QColor(255, 255, 255), QPointF(0, 0)},
        {"_Disable", QColor(200, 214, 232, 90), QPointF(0, 0)},
        {"_Pushed", QColor(215, 225, 240), QPointF(1, 1)},
        {"_Focus", QColor(255, 247, 222), QPointF(0, 0)},
    };
    const std::map<QString, Glyph> glyphs = Glyphs();
    for (const auto& [name, glyph] : glyphs) {
        for (const FaceState& state : states) {
            // The icon is drawn once for each state and stored under both names when there are
            // two, as with Zoom-in_Enable and Zoom_in_Enable. The replacement works on a copy,
            // since the map's key cannot be changed.
            const QImage icon = Icon(glyph, state);
            out.push_back({name + state.suffix, icon});
            // The save toolbar names its zoom pictures with an underscore.
            if (name.startsWith("Zoom-"))
                out.push_back({QString(name).replace('-', '_') + state.suffix, icon});
        }
    }

    out.push_back({"Help_Normal_no", HelpFace(QColor(0xf4, 0xf7, 0xfc), QColor(0x2c, 0x56, 0x94), QColor(0x1b, 0x2b, 0x44))});
    out.push_back({"Help_Disable_no", HelpFace(QColor(255, 255, 255, 70), QColor(0x2c, 0x56, 0x94, 90), QColor(0x1b, 0x2b, 0x44, 90))});
    out.push_back({"Help_Pushed_no", HelpFace(QColor(0xb8, 0xc6, 0xda), QColor(0x1b, 0x36, 0x60), QColor(0x10, 0x1a, 0x2a))});
    out.push_back({"Help_Hilited_no", HelpFace(QColor(0xff, 0xd9, 0x9a), QColor(0x7a, 0x40, 0x05), QColor(0x8a, 0x50, 0x10))});
    {
        // The mask: plain colour, white where a click must not count.
        QImage mask = OpaqueCanvas(32, 32, Qt::white);
        QPainter p(&mask);
        // Smoothing would put grey pixels along the rim, and the mask has to hold black and white
        // alone.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(2, 2, 28, 28));
        out.push_back({"Help_Mask_no", mask});
    }

    // Each pair is the file name and then the glyph's key. They can differ in case, as the first
    // does, and a key missing from the table makes at() throw.
    const std::pair<const char*, const char*> menuPictures[] = {
        {"horizon", "Horizon"}, {"Vertical", "Vertical"}, {"Tile", "Tile"}, {"360", "360"}};
    for (const auto& [pictureName, glyphName] : menuPictures)
        out.push_back({pictureName, MenuPicture(glyphs.at(glyphName))});
}

}  // namespace pictures
