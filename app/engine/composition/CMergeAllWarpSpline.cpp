// The two one-dimensional tools of the seam warp: the Catmull-Rom spline through the
// mesh lines and the area-averaging scanline resampler.
#include <algorithm>
#include <vector>

#include "composition/CMergeAll.h"
#include "composition/WarpResample.h"

namespace {

// Index j of the knot interval [x1[j], x1[j + 1]] that holds x, or -1 when every
// interval has zero length. The walk is the one the spline has always used for rising
// knots, mirrored for falling ones; it is kept inside 0..n - 2 (a sample on the last
// knot would otherwise select an interval past the end) and steps off intervals of
// zero length, which repeated knots produce and which would divide by zero.
int FindInterval(const double* x1, int n, double x, bool increasing)
{
    int j = 0;
    if (increasing) {
        while (j < n && x > x1[j])
            ++j;
        if (j == n || (j > 0 && x1[j] > x))
            --j;
    } else {
        while (j < n && x < x1[j])
            ++j;
        if (j == n || (j > 0 && x1[j] < x))
            --j;
    }
    j = std::clamp(j, 0, n - 2);
    int k = j;
    while (k > 0 && x1[k + 1] == x1[k])
        --k;
    if (x1[k + 1] == x1[k]) {
        k = j;
        while (k < n - 2 && x1[k + 1] == x1[k])
            ++k;
    }
    return x1[k + 1] == x1[k] ? -1 : k;
}

// A tangent over two knots that may coincide when the knots do not run one way.
double Slope(double dy, double dx, double fallback)
{
    return dx != 0 ? dy / dx : fallback;
}

struct Cubic {
    double x0, y0, t0, a2, a3;

    double operator()(double x) const
    {
        double u = x - x0;
        return ((a3 * u + a2) * u + t0) * u + y0;
    }
};

Cubic HermitePiece(const double* x1, const double* y1, int n, int j)
{
    const int j1 = std::max(j - 1, 0);
    const int j2 = std::min(j + 2, n - 1);
    const double h = x1[j + 1] - x1[j];
    const double d = (y1[j + 1] - y1[j]) / h;
    const double t0 = Slope(y1[j + 1] - y1[j1], x1[j + 1] - x1[j1], d);
    const double t1 = Slope(y1[j2] - y1[j], x1[j2] - x1[j], d);
    return {x1[j], y1[j], t0, (3 * d - 2 * t0 - t1) / h, (t0 + t1 - 2 * d) / (h * h)};
}

unsigned char ToByte(double v)
{
    if (!(v > 0))  // also a non-number from a degenerate map
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<unsigned char>(v);
}

}  // namespace

int CMergeAll::catmullRom(double* x1, double* y1, int n, double* x2, double* y2, int m)
{
    if (!x1 || !y1 || !x2 || !y2 || n < 2 || m < 1)
        return 0;
    const bool increasing = x1[1] > x1[0];
    // Negated tests, so that a non-number fails the range check.
    if (increasing ? !(x2[0] >= x1[0] && x2[m - 1] <= x1[n - 1])
                   : !(x2[0] <= x1[0] && x2[m - 1] >= x1[n - 1]))
        return 0;

    Cubic piece{};
    double rightEnd = 0;
    bool searched = false;
    for (int i = 0; i < m; ++i) {
        const double x = x2[i];
        if (!searched || (increasing ? x > rightEnd : x < rightEnd)) {
            int j = FindInterval(x1, n, x, increasing);
            if (j < 0)
                return 0;
            piece = HermitePiece(x1, y1, n, j);
            rightEnd = x1[j + 1];
            searched = true;
        }
        y2[i] = piece(x);
    }
    return 1;
}

void ResampleLine(const unsigned char* src, int start, int end, std::ptrdiff_t step,
                  const double* F, unsigned char* out, double* inpos)
{
    ResampleLine(src, start, end, step, F, out, inpos, step);
}

void ResampleLine(const unsigned char* src, int start, int end, std::ptrdiff_t step,
                  const double* F, unsigned char* out, double* inpos, std::ptrdiff_t outStep)
{
    const int n = end - start;
    if (n < 2)
        return;

    // Inverse map: the input position of every output position. One entry more than
    // the outputs, because the accumulation reads the width of the position after the
    // last output.
    int j = 0;
    for (int i = start; i <= end; ++i) {
        while (j < n - 1 && i > F[j + 1])
            ++j;
        const double span = F[j + 1] - F[j];
        inpos[i - start] = span == 0 ? 0 : j + (i - F[j]) / span;
    }

    // The input runs out after pixel n + 1 whatever the map does: a folded or
    // degenerate map then repeats that pixel instead of reading past the line.
    const int lastInput = n + 1;
    for (int c = 0; c < 3; ++c) {
        auto input = [&](int k) { return double(src[k * step + c]); };
        double inseg = 1;
        double outseg = inpos[1];
        double norm = outseg;
        double sum = 0;
        double a = input(0);
        double b = input(1);
        int next = 2;
        int written = 0;
        for (int k = 1; k < n;) {
            const double intensity = a * inseg + b * (1 - inseg);
            if (outseg > inseg && next <= lastInput) {
                sum += intensity * inseg;
                outseg -= inseg;
                inseg = 1;
                a = b;
                b = input(next++);
            } else {
                out[written++ * outStep + c] = ToByte((outseg * intensity + sum) / norm);
                sum = 0;
                inseg -= outseg;
                outseg = norm = inpos[k + 1] - inpos[k];
                ++k;
            }
        }
    }
}

void CMergeAll::resample_partial(unsigned char* src, int start, int end, int step, double* F,
                                 unsigned char* out, long /*size*/)
{
    if (!src || !F || !out || end - start < 2)
        return;
    std::vector<double> inpos(size_t(end - start) + 1);
    ResampleLine(src, start, end, step, F, out, inpos.data());
}
