// The phase tabs' pieces and the base picture of the phase pages. The tab sources are nine equal
// slices wide: four slices of left cap, one that stretches, four of right cap.
#include "PictureKit.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace pictures {

namespace {

constexpr int kTabWidth = 36;  // nine slices of 4
constexpr int kTabHeight = 24;

QImage TabFace(const QColor& top, const QColor& bottom, const QColor& rim)
{
    QImage image = Canvas(kTabWidth, kTabHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const qreal r = 7;
    shape.moveTo(0.5, kTabHeight);
    shape.lineTo(0.5, r);
    shape.quadTo(0.5, 0.5, r, 0.5);
    shape.lineTo(kTabWidth - r, 0.5);
    shape.quadTo(kTabWidth - 0.5, 0.5, kTabWidth - 0.5, r);
    shape.lineTo(kTabWidth - 0.5, kTabHeight);
    QLinearGradient fill(0, 0, 0, kTabHeight);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    p.drawPath(shape);
    // A thin light line under the top rim gives the tab its edge.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(r, 1.5), QPointF(kTabWidth - r, 1.5));
    return image;
}

}  // namespace

// The current tab blends into the top of the phase page below it.
const QColor kPageTop(0x4d, 0x78, 0xb3);
const QColor kPageBottom(0x33, 0x55, 0x85);

void AddTabPictures(std::vector<Picture>& out)
{
    out.push_back({"tab_back", TabFace(QColor(0x3a, 0x52, 0x70), QColor(0x2a, 0x3d, 0x57), QColor(0x1b, 0x28, 0x3a))});
    const QImage enable = TabFace(QColor(0x6a, 0x94, 0xcc), kPageTop, QColor(0x1f, 0x33, 0x52));
    out.push_back({"tab_Enable", enable});
    out.push_back({"tab_Enable_Left", enable});
    out.push_back({"tab_Focus", TabFace(QColor(0xf0, 0xa3, 0x3c), QColor(0xc7, 0x74, 0x16), QColor(0x6e, 0x3d, 0x08))});
    out.push_back({"tab_Pushed", TabFace(QColor(0x1c, 0x2a, 0x3d), QColor(0x24, 0x36, 0x4f), QColor(0x10, 0x18, 0x24))});

    QImage hilite = Canvas(8, kTabHeight + 8);
    {
        QPainter p(&hilite);
        QLinearGradient gloss(0, 0, 0, hilite.height());
        gloss.setColorAt(0, QColor(255, 255, 255, 70));
        gloss.setColorAt(0.45, QColor(255, 255, 255, 10));
        gloss.setColorAt(1, QColor(0, 0, 0, 40));
        p.fillRect(hilite.rect(), gloss);
    }
    out.push_back({"tab_Hilited", hilite});

    // The band the toolbar sits on: as high as a toolbar, its two leftmost columns an edge.
    QImage base = Canvas(16, 64);
    {
        QPainter p(&base);
        QLinearGradient band(0, 0, 0, base.height());
        band.setColorAt(0, kPageTop);
        band.setColorAt(1, kPageBottom);
        p.fillRect(base.rect(), band);
        p.fillRect(QRect(0, 0, 2, base.height()), QColor(0x26, 0x3d, 0x60));
        p.fillRect(QRect(0, base.height() - 1, base.width(), 1), QColor(0x1b, 0x2b, 0x44));
        p.fillRect(QRect(2, 0, base.width() - 2, 1), QColor(255, 255, 255, 50));
    }
    out.push_back({"tab_base", base});
}

}  // namespace pictures
