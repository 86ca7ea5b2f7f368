#include "dib/WindowStats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dibwindow {

namespace {

// The span of a window of `size` centred on `at` along a side of `length`, moved inside
// where it would cross an edge.
void WindowSpan(int at, int size, int length, int* first, int* last)
{
    const int half = (size - 1) / 2;
    *first = at - half, *last = at + half;
    if (*first < 0) {
        *first = 0;
        *last = std::min(length - 1, size - 1);
    } else if (*last > length - 1) {
        *last = length - 1;
        *first = std::max(0, length - size);
    }
}

}  // namespace

void Means(const DibRows& rows, int x, int y, const CSize& window, int* means)
{
    means[0] = means[1] = means[2] = 0;
    int left, right, top, bottom;
    WindowSpan(x, window.cx, rows.width, &left, &right);
    WindowSpan(y, window.cy, rows.height, &top, &bottom);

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
