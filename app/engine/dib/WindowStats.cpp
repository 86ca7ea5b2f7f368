#include "dib/WindowStats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dibwindow {

void Means(const DibRows& rows, int x, int y, const CSize& window, int* means)
{
    means[0] = means[1] = means[2] = 0;
    const int ax = (window.cx - 1) / 2, ay = (window.cy - 1) / 2;

    int left = x - ax, right = x + ax;
    if (left < 0) {
        left = 0;
        right = std::min(rows.width - 1, window.cx - 1);
    } else if (right > rows.width - 1) {
        right = rows.width - 1;
        left = std::max(0, rows.width - window.cx);
    }
    int top = y - ay, bottom = y + ay;
    if (top < 0) {
        top = 0;
        bottom = std::min(rows.height - 1, window.cy - 1);
    } else if (bottom > rows.height - 1) {
        bottom = rows.height - 1;
        top = std::max(0, rows.height - window.cy);
    }

    // An empty image or window has no mean; 0 rather than a division by zero.
    const int columns = right - left + 1, lines = bottom - top + 1;
    if (!rows.valid() || columns <= 0 || lines <= 0)
        return;
    // Wide enough for a window over a whole photograph.
    int64_t sum[3] = {0, 0, 0};
    for (int row = top; row <= bottom; ++row) {
        const unsigned char* p = rows.Row(row) + 3 * left;
        for (int col = left; col <= right; ++col, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    for (int k = 0; k < 3; ++k)
        means[k] = int(sum[k] / (int64_t(columns) * lines)) & 0xFF;
}

void Correlations(const DibRows& a, const CPoint& pa, const DibRows& b, const CPoint& pb,
                  const CSize& window, int* values)
{
    values[0] = values[1] = values[2] = 0;
    const int ax = (window.cx - 1) / 2, ay = (window.cy - 1) / 2;
    const auto inside = [&](const DibRows& rows, const CPoint& p) {
        return p.x - ax >= 0 && p.x + ax < rows.width && p.y - ay >= 0 && p.y + ay < rows.height;
    };
    if (ax >= 0 && ay >= 0 && (!inside(a, pa) || !inside(b, pb)))
        return;
    uint32_t sab[3] = {0, 0, 0}, saa[3] = {0, 0, 0}, sbb[3] = {0, 0, 0};
    for (int i = -ay; i <= ay; ++i) {
        const unsigned char* qa = a.Row(pa.y + i) + 3 * (pa.x - ax);
        const unsigned char* qb = b.Row(pb.y + i) + 3 * (pb.x - ax);
        for (int j = -ax; j <= ax; ++j, qa += 3, qb += 3)
            for (int k = 0; k < 3; ++k) {
                const uint32_t va = qa[k], vb = qb[k];
                sab[k] += va * vb;
                saa[k] += va * va;
                sbb[k] += vb * vb;
            }
    }
    for (int k = 0; k < 3; ++k) {
        // A window of zeros correlates with nothing.
        const double norm = std::sqrt(double(saa[k])) * std::sqrt(double(sbb[k]));
        values[k] = norm == 0 ? 0 : int(std::trunc(double(sab[k]) / norm * 100));
    }
}

}  // namespace dibwindow
