// Refinement of a dropped square: the 30 x 30 patch it carries is matched by normalised
// cross-correlation against every window within 15 pixels of where it lies on its photograph.
#include "CQLTModifyItemView.h"
#include "CQLTModifyTemplateView.h"
#include "CQLTModifyView.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr int kPatch = 30;
constexpr int kReach = 15;

// The patch as the search reads it: 30 rows of 90 bytes, red, green, blue, on black where the
// patch is transparent (outside its photograph).
std::vector<uint8_t> PatchBitmap(const QImage& patch)
{
    QImage bitmap(kPatch, kPatch, QImage::Format_RGB888);
    bitmap.fill(Qt::black);
    if (!patch.isNull()) {
        QPainter painter(&bitmap);
        painter.drawImage(QRect(0, 0, kPatch, kPatch), patch);
    }
    std::vector<uint8_t> bytes(kPatch * kPatch * 3);
    for (int row = 0; row < kPatch; ++row)
        std::copy_n(bitmap.constScanLine(row), kPatch * 3, bytes.begin() + row * kPatch * 3);
    return bytes;
}

// One channel's correlation. A channel that is black throughout in both counts as matching, in
// only one of them as uncorrelated, so that such windows rank the same way every time.
double ChannelCorrelation(uint32_t st, uint32_t ss, uint32_t tt)
{
    if (ss == 0 || tt == 0)
        return ss == tt ? 1.0 : 0.0;
    return double(st) / (std::sqrt(double(ss)) * std::sqrt(double(tt)));
}

}  // namespace

int32_t CQLTModifyView::calc_correlation_value(const uint8_t* target, int x, int y, const uint8_t* patch, int rowBytes,
                                               int bytesPerPixel)
{
    uint32_t st[3] = {}, ss[3] = {}, tt[3] = {};
    for (int row = 0; row < kPatch; ++row) {
        const uint8_t* s = target + size_t(y + row) * size_t(rowBytes) + size_t(x) * size_t(bytesPerPixel);
        const uint8_t* t = patch + size_t(row) * kPatch * 3;
        for (int col = 0; col < kPatch; ++col, s += bytesPerPixel, t += 3) {
            for (int c = 0; c < 3; ++c) {
                st[c] += uint32_t(s[c]) * t[c];
                ss[c] += uint32_t(s[c]) * s[c];
                tt[c] += uint32_t(t[c]) * t[c];
            }
        }
    }
    double ncc = 0;
    for (int c = 0; c < 3; ++c)
        ncc += ChannelCorrelation(st[c], ss[c], tt[c]);
    const double score = std::clamp((1.0 - ncc / 3.0) * 10000.0, 0.0, 4294967295.0);
    return int32_t(uint32_t(score));
}

QPointF CQLTModifyView::searchCorrectOffset(const uint8_t* target, int width, int height, int bytesPerPixel,
                                            int rowBytes, const uint8_t* patch, double tx, double y0)
{
    if (width < kPatch || height < kPatch || !target || !patch)
        return QPointF(0, 0);
    int32_t best = INT32_MAX;
    QPointF correction(0, 0);
    for (int i = -kReach; i <= kReach; ++i) {
        for (int j = -kReach; j <= kReach; ++j) {
            const int x = int(std::min<double>(width - kPatch, std::max<double>(0, tx + i)));
            const int y = int(std::min<double>(height - kPatch, std::max<double>(0, y0 + j)));
            const int32_t score = calc_correlation_value(target, x, y, patch, rowBytes, bytesPerPixel);
            // Among equal scores the one scanned last wins.
            if (score <= best) {
                best = score;
                correction = QPointF(x - tx, -(y - y0));
            }
        }
    }
    return correction;
}

QPointF CQLTModifyView::search_correct_point(CQLTModifyTemplateView* square, CQLTModifyItemView* item) const
{
    const std::vector<uint8_t> patch = PatchBitmap(square->pointImage());
    const QImage target = item->itemImage().convertToFormat(QImage::Format_RGB888);
    if (target.isNull())
        return QPointF(0, 0);
    const double tx = (square->frame().x() - item->frame().x()) * 100 / _zoomRate;
    const double y0 = target.height() - (square->frame().y() - item->frame().y()) * 100 / _zoomRate - kPatch;
    return searchCorrectOffset(target.constBits(), target.width(), target.height(), 3, int(target.bytesPerLine()),
                               patch.data(), tx, y0);
}
