// The splash picture and the application's icon: a landscape pieced together from photographs,
// like a quilt.
#include "PictureKit.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace pictures {

namespace {

// Paints a sky gradient and then three ridges over it. Everything is measured from r, so the same
// scene fills both the wide splash and the square icon tile.
void Landscape(QPainter& p, const QRectF& r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x1d, 0x3b, 0x6e));
    sky.setColorAt(0.55, QColor(0x6f, 0xa6, 0xd9));
    sky.setColorAt(1, QColor(0xf3, 0xc9, 0x8b));
    p.fillRect(r, sky);
    // Base and peaks are shares of r's height, and a larger peak rises higher because it is
    // subtracted from the base. On the splash, 300 high, base 0.62 with peak 0.30 puts the point
    // at y 96. At least two peaks are needed, since the step divides by their count less one.
    auto ridge = [&](qreal base, const std::vector<qreal>& peaks, const QColor& colour) {
        QPainterPath path;
        path.moveTo(r.left(), r.bottom());
        const qreal step = r.width() / (peaks.size() - 1);
        for (size_t i = 0; i < peaks.size(); ++i)
            path.lineTo(r.left() + i * step, r.top() + r.height() * (base - peaks[i]));
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(path);
    };
    // The ridges go from far to near, each with a lower base, so the later ones cover the feet of
    // those before.
    ridge(0.62, {0.10, 0.22, 0.12, 0.30, 0.18, 0.26, 0.08, 0.20, 0.14}, QColor(0x4a, 0x5f, 0x86));
    ridge(0.74, {0.06, 0.12, 0.20, 0.08, 0.16, 0.05, 0.18, 0.10, 0.04}, QColor(0x2f, 0x55, 0x4a));
    ridge(0.86, {0.04, 0.02, 0.08, 0.03, 0.06, 0.09, 0.02, 0.05, 0.03}, QColor(0x23, 0x3b, 0x30));
}

// The seams of the photographs the landscape was pieced from, as stitches.
void Seams(QPainter& p, const QRectF& r, int columns, int rows, qreal width)
{
    QPen stitch(QColor(255, 255, 255, 150), width, Qt::DashLine);
    p.setPen(stitch);
    // Counting from 1 leaves the outer borders without a seam. Four columns over 480 give lines at
    // 120, 240 and 360, and a single row gives no horizontal line.
    for (int c = 1; c < columns; ++c)
        p.drawLine(QPointF(r.left() + r.width() * c / columns, r.top()), QPointF(r.left() + r.width() * c / columns, r.bottom()));
    for (int row = 1; row < rows; ++row)
        p.drawLine(QPointF(r.left(), r.top() + r.height() * row / rows), QPointF(r.right(), r.top() + r.height() * row / rows));
}

}  // namespace

void AddSplashPictures(std::vector<Picture>& out)
{
    QImage splash = Canvas(480, 300);
    {
        // The painter lives in its own block so that it has finished before the image is copied
        // into the list.
        QPainter p(&splash);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF all(0, 0, 480, 300);
        Landscape(p, all);
        // Seams across the hills only, so that the title stands on whole sky.
        Seams(p, QRectF(0, 160, 480, 66), 4, 1, 1.2);
        // A dark foot for the version and copyright lines.
        QLinearGradient foot(0, 220, 0, 300);
        // The gradient starts at y 220 but the rectangle at 200. Above its start a gradient keeps
        // its first colour, here fully transparent, so the band has no visible upper edge.
        foot.setColorAt(0, QColor(0, 0, 0, 0));
        foot.setColorAt(1, QColor(0, 0, 0, 170));
        p.fillRect(QRectF(0, 200, 480, 100), foot);
        QFont title;
        title.setPixelSize(54);
        title.setBold(true);
        p.setFont(title);
        // The shadow is drawn first, 3 pixels right and down, so that the white title then covers
        // most of it.
        p.setPen(QColor(0, 0, 0, 90));
        p.drawText(QRectF(3, 63, 480, 80), Qt::AlignHCenter | Qt::AlignVCenter, "Panoquilt");
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 60, 480, 80), Qt::AlignHCenter | Qt::AlignVCenter, "Panoquilt");
        QFont subtitle;
        subtitle.setPixelSize(15);
        p.setFont(subtitle);
        p.setPen(QColor(255, 255, 255, 220));
        p.drawText(QRectF(0, 128, 480, 24), Qt::AlignHCenter, "Panoramas pieced together from your photographs");
    }
    out.push_back({"Splash", splash});

    QImage icon = Canvas(128, 128);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(6, 6, 116, 116), 24, 24);
        // The clip cuts the square landscape and its seams to the rounded tile.
        p.setClipPath(tile);
        Landscape(p, QRectF(6, 6, 116, 116));
        Seams(p, QRectF(6, 6, 116, 116), 3, 3, 2.0);
        // Clipping ends before the rim is drawn. A pen 3 wide is centred on the path, and the clip
        // would cut away its outer 1.5.
        p.setClipping(false);
        p.setPen(QPen(QColor(0x10, 0x1a, 0x2a), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tile);
    }
    out.push_back({"Panoquilt", icon});
}

}  // namespace pictures
