/*
 * Converts 12-bit codes between a linear and a logarithmic axis, and turns curve points into
 * lookup tables. The three exported spline functions differ in how they prepare the points: as
 * given, sorted into a copy, or framed by fixed end points. All then meet in fillSplineTable,
 * which picks a cubic spline, straight segments or the identity line, and each table entry passes
 * through clampEntry. Nothing changeable is shared between calls; the only static is a constant.
 */
#include "tonecurve/qlToneCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 255.9375 is 4095 / 16, so linear codes 16 to 4095 span the logarithmic positions 0 to 4095.
double logScale()
{
    // Computed once, in double precision, for the life of the process.
    static const double scale = std::log10(255.9375);
    return scale;
}

// Cuts a real value toward zero and keeps the low 16 bits of the integer.
uint16_t low16(double value)
{
    // Converting an infinity or NaN to an integer is undefined in C++, so those give 0.
    if (!std::isfinite(value))
        return 0;
    // Reducing first keeps the value inside the range of int32_t. 65537.9 gives 1, and -1 gives
    // 65535.
    const double whole = std::fmod(std::trunc(value), 65536.0);
    return static_cast<uint16_t>(static_cast<int32_t>(whole < 0 ? whole + 65536.0 : whole));
}

int16_t clampEntry(float y, uint32_t maximum)
{
    // A maximum of 0 is handled apart because 0 - 1 would wrap to a huge unsigned value.
    const uint32_t top = maximum == 0 ? 0 : maximum - 1;
    uint32_t value = 0;
    if (y >= static_cast<float>(maximum))
        value = top;
    else if (y > 0)  // also refuses NaN
        value = std::min(static_cast<uint32_t>(y), top);
    // The 16 bits are kept as they are, so an entry above 32767 reads as negative through int16_t:
    // 40000 appears as -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// Equal neighbours count as not rising, because the cubic divides by the distance between them.
bool strictlyRising(const qlDevT_Point* points, size_t n)
{
    for (size_t k = 1; k < n; ++k)
        if (points[k].x <= points[k - 1].x)
            return false;
    return true;
}

// The identity line, for input that describes no curve at all.
void fillIdentity(int16_t* table, size_t m, uint32_t maximum)
{
    for (size_t j = 0; j < m; ++j)
        table[j] = clampEntry(static_cast<float>(j), maximum);
}

// Straight segments through the knots (one per distinct x, the first given of equal ones),
// continued beyond both ends; used where the spline's intervals would have zero width.
void fillPiecewiseLinear(const qlDevT_Point* points, size_t n, int16_t* table, size_t m, uint32_t maximum)
{
    std::vector<qlDevT_Point> sorted(n);
    ql::sortPointsByX(points, n, sorted.data());
    std::vector<qlDevT_Point> knots;
    for (const qlDevT_Point& p : sorted)
        if (knots.empty() || knots.back().x != p.x)
            knots.push_back(p);
    // One distinct x gives no slope to follow.
    if (knots.size() < 2) {
        fillIdentity(table, m, maximum);
        return;
    }
    size_t segment = 0;
    for (size_t j = 0; j < m; ++j) {
        const float x = static_cast<float>(j);
        // Entries are visited in rising order, so the segment only moves forward. It stops at the
        // last pair of knots, which then also serves the entries beyond them; entries before the
        // first knot use the first pair.
        while (segment + 2 < knots.size() && x >= knots[segment + 1].x)
            ++segment;
        const float x0 = knots[segment].x, x1 = knots[segment + 1].x;
        const float y0 = knots[segment].y, y1 = knots[segment + 1].y;
        table[j] = clampEntry(y0 + (y1 - y0) * (x - x0) / (x1 - x0), maximum);
    }
}

// Fills the table from a natural cubic spline. It needs at least two points with strictly rising
// x, which fillSplineTable checks first. A forward pass and a backward pass solve for the second
// derivatives in c, and each entry is then computed from the interval around it.
void fillCubic(const qlDevT_Point* points, size_t n, int16_t* table, size_t m, uint32_t maximum)
{
    // Indexed 1..n as the recurrence is written.
    std::vector<float> x(n + 1), y(n + 1), c(n + 1), u(n + 1);
    for (size_t k = 1; k <= n; ++k) {
        x[k] = static_cast<float>(points[k - 1].x);
        y[k] = static_cast<float>(points[k - 1].y);
    }
    // The second derivative is zero at both ends. With two points the loop below does not run, c
    // stays zero, and the curve is a straight line.
    c[1] = 0.0f;
    u[1] = 0.0f;
    for (size_t k = 2; k + 1 <= n; ++k) {
        const float s = (x[k] - x[k - 1]) / (x[k + 1] - x[k - 1]);
        const float p = s * c[k - 1] + 2.0f;
        c[k] = (s - 1.0f) / p;
        // First the change of slope at the knot, then the next line scales it and removes the part
        // carried from the knot before.
        u[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]) - (y[k] - y[k - 1]) / (x[k] - x[k - 1]);
        u[k] = (6.0f * u[k] / (x[k + 1] - x[k - 1]) - s * u[k - 1]) / p;
    }
    c[n] = 0.0f;
    // This has to run downward: c[k] still holds a factor from the forward pass and needs the
    // finished c[k + 1].
    for (size_t k = n - 1; k >= 1; --k)
        c[k] = c[k] * c[k + 1] + u[k];

    for (size_t j = 0; j < m; ++j) {
        const float at = static_cast<float>(j);
        // Bisection for the interval that holds this entry. An entry outside the knots ends in the
        // first or last interval, whose cubic is simply continued.
        size_t lo = 1, hi = n;
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (at < x[mid])
                hi = mid;
            else
                lo = mid;
        }
        const float h = x[hi] - x[lo];
        // The weights a and b add up to 1. At a knot one is 1 and the other 0, the cubic terms
        // vanish, and the entry is the knot's own y.
        const float a = (x[hi] - at) / h;
        const float b = (at - x[lo]) / h;
        const float value =
            a * y[lo] + b * y[hi] + ((a * a * a - a) * c[lo] + (b * b * b - b) * c[hi]) * (h * h) / 6.0f;
        table[j] = clampEntry(value, maximum);
    }
}

}  // namespace

namespace ql {

// Selection sort, quadratic in n. The strict comparison keeps the first of equal x values, so
// their given order survives. The output must not overlap the input, which is read until the last
// pass.
void sortPointsByX(const qlDevT_Point* points, size_t n, qlDevT_Point* sorted)
{
    // A flag per point marks it as taken, so that x = 65535 sorts like any other value.
    std::vector<bool> taken(n, false);
    for (size_t pass = 0; pass < n; ++pass) {
        size_t best = n;
        for (size_t k = 0; k < n; ++k)
            if (!taken[k] && (best == n || points[k].x < points[best].x))
                best = k;
        taken[best] = true;
        sorted[pass] = points[best];
    }
}

// Chooses the method by what the points allow. A null table or zero length writes nothing; fewer
// than two points give the identity; points out of order or sharing an x give straight segments,
// since the cubic cannot divide by a zero width.
void fillSplineTable(const qlDevT_Point* points, size_t n, int16_t* table, size_t m, uint32_t maximum)
{
    if (table == nullptr || m == 0)
        return;
    if (points == nullptr || n < 2)
        fillIdentity(table, m, maximum);
    else if (!strictlyRising(points, n))
        fillPiecewiseLinear(points, n, table, m, maximum);
    else
        fillCubic(points, n, table, m, maximum);
}

}  // namespace ql

extern "C" void qlNormalTblToLogTbl(const uint16_t source[4096], uint16_t destination[4096])
{
    const double scale = logScale();
    for (int i = 0; i < 4096; ++i) {
        // Position 0 reads source[16] and position 511 reads source[31], so source entries below
        // 16 are not used.
        const double index = std::trunc(16.0 * std::pow(10.0, (i * scale) / 4095.0));
        // Rounding may give 4096 at the top; the source has 4096 entries.
        destination[i] = source[std::clamp(static_cast<int>(index), 0, 4095)];
    }
}

extern "C" uint16_t qlNormalPosToLogPos(uint16_t code)
{
    // Codes below 16 would give a negative logarithm, and 0 would give minus infinity.
    if (code <= 15)
        return 0;
    return low16(std::log10(code * 0.0625) * 4095.0 / logScale());
}

extern "C" uint16_t qlLogPosToNormalPos(uint16_t code)
{
    // The inverse of the mapping above, except for the cut fractions. Codes above 4095 are
    // accepted and keep only the low 16 bits of a possibly huge result.
    return low16(std::pow(10.0, (code * logScale()) / 4095.0) * 16.0);
}

extern "C" int qlMakeSplineTable(const qlDevT_Point* points, uint16_t n, int16_t* table, uint16_t m, uint16_t M)
{
    // The points are taken in the given order, so an unsorted list yields straight segments here;
    // qlGetSplineArrayEx sorts first and can still yield a spline.
    ql::fillSplineTable(points, n, table, m, M);
    return 0;
}

extern "C" int qlGetSplineArrayEx(const qlDevT_Point* points, uint16_t n, int16_t* table, uint16_t m, uint16_t M)
{
    // Without points there is nothing to sort, and the table becomes the identity.
    if (points == nullptr || n == 0) {
        ql::fillSplineTable(nullptr, 0, table, m, M);
        return 0;
    }
    std::vector<qlDevT_Point> sorted(n);
    ql::sortPointsByX(points, n, sorted.data());
    ql::fillSplineTable(sorted.data(), n, table, m, M);
    return 0;
}

extern "C" int qlGetSplineArray(const qlDevT_Point points[4], int16_t table[4096])
{
    // The first and last slots pin the curve to both corners, and the caller's points fill the
    // four between. With null points, the five at x = 0 collapse into one knot and the result is
    // the identity.
    qlDevT_Point six[6] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {4095, 4095}};
    if (points != nullptr)
        std::copy(points, points + 4, six + 1);
    // The six points are not sorted, so a caller's point at x = 0 or 4095, or one out of order,
    // leads to straight segments instead of the spline.
    ql::fillSplineTable(six, 6, table, 4096, 4096);
    return 0;
}
