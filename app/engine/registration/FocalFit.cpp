#include "registration/FocalFit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<double, 9>;  // row-major

// Fewer points cannot tell a focal length from the noise.
constexpr size_t kLeastPoints = 12;
constexpr double kLowestFactor = 0.25, kHighestFactor = 4.0;
constexpr int kCoarseSteps = 120;  // about 2.3 % apart
// A focal length this far from the one used is another focal length, not the used one
// measured through the lens's distortion: real rows at their lens's focal length fit best
// some 10 to 12 % longer.
constexpr double kOtherFocal = 0.2;
// How much closer the other focal length must bring the points to show it: matching noise
// and distortion leave a pixel or two at either.
constexpr double kClearlyCloser = 0.6;

Vec Ray(const CDoublePoint& p, const CSize& size, double f)
{
    const Vec v{p.x - size.cx / 2.0, p.y - size.cy / 2.0, f};
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
}

// The largest eigenvector of a symmetric 4 x 4 matrix, by Jacobi rotations.
std::array<double, 4> LargestEigenvector(std::array<double, 16> a)
{
    std::array<double, 16> v{};
    for (int i = 0; i < 4; ++i)
        v[i * 4 + i] = 1;
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q)
                off += a[p * 4 + q] * a[p * 4 + q];
        if (off < 1e-30)
            break;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                const double apq = a[p * 4 + q];
                if (std::fabs(apq) < 1e-300)
                    continue;
                const double theta = (a[q * 4 + q] - a[p * 4 + p]) / (2 * apq);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k * 4 + p], akq = a[k * 4 + q];
                    a[k * 4 + p] = c * akp - s * akq;
                    a[k * 4 + q] = s * akp + c * akq;
                }
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p * 4 + k], aqk = a[q * 4 + k];
                    a[p * 4 + k] = c * apk - s * aqk;
                    a[q * 4 + k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k * 4 + p], vkq = v[k * 4 + q];
                    v[k * 4 + p] = c * vkp - s * vkq;
                    v[k * 4 + q] = s * vkp + c * vkq;
                }
            }
    }
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (a[i * 4 + i] > a[best * 4 + best])
            best = i;
    return {v[0 * 4 + best], v[1 * 4 + best], v[2 * 4 + best], v[3 * 4 + best]};
}

// The rotation that carries the rays a onto the rays b best in the least-squares sense
// (the unit quaternion of largest eigenvalue of the rays' correlation).
Mat BestRotation(const std::vector<Vec>& a, const std::vector<Vec>& b)
{
    double s[3][3] = {};
    for (size_t i = 0; i < a.size(); ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s[r][c] += a[i][r] * b[i][c];
    const double xx = s[0][0], xy = s[0][1], xz = s[0][2], yx = s[1][0], yy = s[1][1], yz = s[1][2],
                 zx = s[2][0], zy = s[2][1], zz = s[2][2];
    const std::array<double, 16> n{xx + yy + zz, yz - zy,      zx - xz,       xy - yx,   //
                                   yz - zy,      xx - yy - zz, xy + yx,       zx + xz,   //
                                   zx - xz,      xy + yx,      -xx + yy - zz, yz + zy,   //
                                   xy - yx,      zx + xz,      yz + zy,       -xx - yy + zz};
    const std::array<double, 4> q = LargestEigenvector(n);
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    return {w * w + x * x - y * y - z * z, 2 * (x * y - w * z),         2 * (x * z + w * y),
            2 * (x * y + w * z),           w * w - x * x + y * y - z * z, 2 * (y * z - w * x),
            2 * (x * z - w * y),           2 * (y * z + w * x),         w * w - x * x - y * y + z * z};
}

// Each second point's pixel distance from the first point carried by rotation r at focal
// length f; infinite behind the camera.
std::vector<double> Distances(const std::vector<Vec>& a, const std::vector<CDoublePoint>& second, const Mat& r,
                              const CSize& size, double f)
{
    std::vector<double> d;
    for (size_t i = 0; i < a.size(); ++i) {
        const Vec& v = a[i];
        const double x = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
        const double y = r[3] * v[0] + r[4] * v[1] + r[5] * v[2];
        const double z = r[6] * v[0] + r[7] * v[1] + r[8] * v[2];
        const double px = f * x / z + size.cx / 2.0, py = f * y / z + size.cy / 2.0;
        d.push_back(z > 0 ? std::hypot(px - second[i].x, py - second[i].y) : HUGE_VAL);
    }
    return d;
}

// A match farther off than this many times the median one (and a pixel and a half) after
// the rotation shows something else than the scene both photos share: a parallax, a
// moving figure, a repeated pattern.
constexpr double kOutlierFactor = 3.0, kOutlierFloor = 1.5;

// Root mean square of the pixel distance between each second point and the first point
// carried by the best rotation at focal length f (pixels), over the matches that rotation
// explains, fitted again to those.
double ApartAt(const std::vector<CDoublePoint>& first, const std::vector<CDoublePoint>& second,
               const CSize& size, double f)
{
    std::vector<Vec> a, b;
    for (size_t i = 0; i < first.size(); ++i) {
        a.push_back(Ray(first[i], size, f));
        b.push_back(Ray(second[i], size, f));
    }
    std::vector<double> d = Distances(a, second, BestRotation(a, b), size, f);
    std::vector<double> sorted = d;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double bound = std::max(kOutlierFloor, kOutlierFactor * sorted[sorted.size() / 2]);
    std::vector<Vec> keptA, keptB;
    std::vector<CDoublePoint> keptSecond;
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i] <= bound) {
            keptA.push_back(a[i]);
            keptB.push_back(b[i]);
            keptSecond.push_back(second[i]);
        }
    if (keptA.size() < kLeastPoints)
        return HUGE_VAL;
    d = Distances(keptA, keptSecond, BestRotation(keptA, keptB), size, f);
    double sum = 0;
    for (double x : d)
        sum += x * x;
    return std::sqrt(sum / double(d.size()));
}

}  // namespace

FocalFit FitFocalLength(const std::vector<CDoublePoint>& first, const std::vector<CDoublePoint>& second,
                        const CSize& size, double focalPixels)
{
    FocalFit fit;
    if (first.size() != second.size() || first.size() < kLeastPoints || !(focalPixels > 0) || size.cx <= 0 ||
        size.cy <= 0)
        return fit;
    fit.apartUsed = ApartAt(first, second, size, focalPixels);
    // A coarse scan over the factors, evenly on a log scale, then a golden-section search
    // between the neighbours of the best.
    const double step = std::log(kHighestFactor / kLowestFactor) / kCoarseSteps;
    int bestStep = 0;
    double best = HUGE_VAL;
    for (int i = 0; i <= kCoarseSteps; ++i) {
        const double apart = ApartAt(first, second, size, focalPixels * kLowestFactor * std::exp(i * step));
        if (apart < best) {
            best = apart;
            bestStep = i;
        }
    }
    double lo = std::log(kLowestFactor) + std::max(0, bestStep - 1) * step;
    double hi = std::log(kLowestFactor) + std::min(kCoarseSteps, bestStep + 1) * step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    auto at = [&](double logFactor) { return ApartAt(first, second, size, focalPixels * std::exp(logFactor)); };
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 30; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = at(x2);
        }
    }
    const double logFactor = (lo + hi) / 2;
    fit.factor = std::exp(logFactor);
    fit.apartBest = std::min(at(logFactor), fit.apartUsed);
    fit.measured = std::isfinite(fit.apartUsed) && std::isfinite(fit.apartBest);
    return fit;
}

bool ShowsWrongFocal(const FocalFit& fit, double apartLimit)
{
    return fit.measured && fit.apartUsed > apartLimit && std::fabs(std::log(fit.factor)) > std::log1p(kOtherFocal) &&
           fit.apartBest < kClearlyCloser * fit.apartUsed;
}
