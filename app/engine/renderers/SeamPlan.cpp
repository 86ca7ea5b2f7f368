#include "renderers/SeamPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const int kPatch = 10;   // half size of the compared patches: 21 x 21
// Displacements tried, each way: far enough that a detail repeated nearby (a wave, a
// branch) is not taken for the one the other photo shows farther off. They are tried
// every kCoarse pixels and then one by one around the best.
const int kSearch = 20;
const int kCoarse = 2;
// When only telling whether a seam needs planning, a match this close to the patch
// (each way), and this good a share of what two unrelated patches differ, is taken
// without the wide search. A planned seam searches wide everywhere: behind a near object
// the detail it hides may match nearly as well as the one the other photo shows.
const int kNear = 3;
const double kStrong = 0.05;
const int kRowStep = 3;  // between the rows compared; a row takes the nearest one's seam
// Patches without detail both ways (sky, a straight edge) cannot show a double.
const double kLeastDetail = 1.0;
// A patch whose gradients, in both photos, are no stronger than this many times what
// their noise alone gives is smooth (a clear sky, calm water): a misfit of a few pixels
// shows no double there, and only the usual wide fade hides the photos' difference in
// exposure. Never below kSmoothFloor, for photos whose noise the coding smoothed away,
// nor above kSmoothCeiling: stronger gradients are texture a viewer sees doubled,
// however noisy the photos.
const double kSmoothTimes = 4.0;
const double kSmoothFloor = 1.0;
const double kSmoothCeiling = 1.5;
// Matched: the best difference below this share of what two unrelated patches differ.
const double kMatched = 0.3;
// Photos this close show one edge, not two: a seam whose usual fade keeps them so
// everywhere is drawn as it always was.
const double kAgree = 2.0;
// Where a seam is planned, its fades are placed where the photos are a little closer,
// since the fade's pixels lie between the rows and columns compared.
const double kPlacedAgree = 1.5;
// Between the places along a row where a usual fade is compared to tell whether its
// seam needs planning at all; a planned seam's fades are compared at every other
// column, since behind a near object the photos part within a few pixels.
const int kAlongStep = 4;
const int kPlacedStep = 2;
// A placed fade is compared this many pixels past its ends, and over the compared rows
// this far either side: the photos may part within a few pixels of where they agree.
const int kPlacedMargin = 4;
const int kPlacedRows = 2;
// A seam's path pays for how far apart the photos are where it passes (no more than
// this, however far) and, a little, for leaving the usual seam line.
const double kCostCap = 30;
const double kOffCentre = 0.02;
// A narrowed fade begins at least this far past where the photo's seam run does: the
// photo's own pixels reach a patch's width to the left of every pixel it fades, so that
// how its fade compares can be seen in the two photos drawn alone.
const int kNarrowFrom = kPatch + 2;

const float kUnknown = -1.0f;  // nothing to compare: no double can show there
const float kFar = 1e9f;       // no match within the search, or none that holds
const float kNotYet = std::numeric_limits<float>::quiet_NaN();

// The mean squared gradient per pixel of a layer's patch at (x, y), or -1 where the
// layer lacks a pixel of it.
double Energy(const SeamStrip& s, int x, int y, float (SeamStrip::*at)(int, int) const)
{
    if (!s.Inside(x - kPatch - 1, y - kPatch - 1) || !s.Inside(x + kPatch + 1, y + kPatch + 1))
        return -1;
    double sum = 0;
    for (int v = -kPatch; v <= kPatch; ++v)
        for (int u = -kPatch; u <= kPatch; ++u) {
            const float l = (s.*at)(x + u - 1, y + v), r = (s.*at)(x + u + 1, y + v),
                        a = (s.*at)(x + u, y + v - 1), b = (s.*at)(x + u, y + v + 1);
            if (l < 0 || r < 0 || a < 0 || b < 0)
                return -1;
            sum += ((r - l) * (r - l) + (b - a) * (b - a)) / 8.0;
        }
    return sum / ((2 * kPatch + 1) * (2 * kPatch + 1));
}

// How far apart the later layer shows the earlier one's patch at (x, y); `quick` takes a
// strong match near the patch without the wide search. Patches smooth in both layers
// (gradient energy below `smooth`) have nothing to compare.
float Apart(const SeamStrip& s, int x, int y, bool quick, double smooth)
{
    const int e = kPatch + 1;
    if (!s.Inside(x - e, y - e) || !s.Inside(x + e, y + e))
        return kUnknown;
    for (int v = -e; v <= e; ++v)
        for (int u = -e; u <= e; ++u)
            if (s.Earlier(x + u, y + v) < 0)
                return kUnknown;
    {
        const double later = Energy(s, x, y, &SeamStrip::Later);
        if (later >= 0 && later < smooth && Energy(s, x, y, &SeamStrip::Earlier) < smooth)
            return kUnknown;
    }
    double xx = 0, yy = 0, xy = 0, sum = 0, squares = 0;
    const int n = (2 * kPatch + 1) * (2 * kPatch + 1);
    for (int v = -kPatch; v <= kPatch; ++v)
        for (int u = -kPatch; u <= kPatch; ++u) {
            const double gx = (s.Earlier(x + u + 1, y + v) - s.Earlier(x + u - 1, y + v)) / 2;
            const double gy = (s.Earlier(x + u, y + v + 1) - s.Earlier(x + u, y + v - 1)) / 2;
            xx += gx * gx;
            yy += gy * gy;
            xy += gx * gy;
            const double p = s.Earlier(x + u, y + v);
            sum += p;
            squares += p * p;
        }
    const double detail = ((xx + yy) / 2 - std::hypot((xx - yy) / 2, xy)) / n;
    if (detail < kLeastDetail)
        return kUnknown;
    const double spread = squares / n - (sum / n) * (sum / n);

    // Zero-mean squared difference at displacement (dx, dy); negative where the later
    // layer does not cover the displaced patch.
    // The coarse search ranks its places on every other row and column of the patch
    // (`every` 2), a quarter of the work; the places it keeps are refined on all of it.
    double coarseSum = 0, coarseSquares = 0;
    for (int v = -kPatch; v <= kPatch; v += 2)
        for (int u = -kPatch; u <= kPatch; u += 2) {
            const double p = s.Earlier(x + u, y + v);
            coarseSum += p;
            coarseSquares += p * p;
        }
    const int coarseN = (kPatch + 1) * (kPatch + 1);
    auto difference = [&](int dx, int dy, int every = 1) {
        if (!s.Inside(x + dx - kPatch, y + dy - kPatch) ||
            !s.Inside(x + dx + kPatch, y + dy + kPatch))
            return -1.0;
        double sb = 0, sbb = 0, sab = 0;
        for (int v = -kPatch; v <= kPatch; v += every)
            for (int u = -kPatch; u <= kPatch; u += every) {
                const double pb = s.Later(x + u + dx, y + v + dy);
                if (pb < 0)
                    return -1.0;
                const double pa = s.Earlier(x + u, y + v);
                sb += pb;
                sbb += pb * pb;
                sab += pa * pb;
            }
        const double m = every == 1 ? n : coarseN, sa = every == 1 ? sum : coarseSum,
                     saa = every == 1 ? squares : coarseSquares;
        const double da = saa - sa * sa / m, db = sbb - sb * sb / m, dab = sab - sa * sb / m;
        return (da + db - 2 * dab) / m;
    };
    double best = -1;
    int bx = 0, by = 0;
    auto tryAt = [&](int dx, int dy, double d) {
        if (d >= 0 && (best < 0 || d < best)) {
            best = d;
            bx = dx;
            by = dy;
        }
    };
    for (int dy = -kNear; dy <= kNear; ++dy)
        for (int dx = -kNear; dx <= kNear; ++dx)
            tryAt(dx, dy, difference(dx, dy));
    const bool near = quick && best >= 0 && std::abs(bx) < kNear && std::abs(by) < kNear &&
                      best < kStrong * 2 * spread;
    if (!near) {
        // The coarse search keeps its few best places, since in a faint texture the
        // basin of the true displacement may be narrower than the coarse step; each is
        // refined.
        struct Candidate {
            double difference;
            int dx, dy;
        };
        const size_t kKept = 4;
        std::vector<Candidate> coarse;
        for (int dy = -kSearch; dy <= kSearch; dy += kCoarse)
            for (int dx = -kSearch; dx <= kSearch; dx += kCoarse) {
                const double d = difference(dx, dy, 2);
                if (d >= 0)
                    coarse.push_back({d, dx, dy});
            }
        const size_t kept = std::min(kKept, coarse.size());
        std::partial_sort(coarse.begin(), coarse.begin() + std::ptrdiff_t(kept), coarse.end(),
                          [](const Candidate& l, const Candidate& r) {
                              return l.difference < r.difference;
                          });
        for (size_t i = 0; i < kept; ++i) {
            const Candidate c = coarse[i];
            for (int dy = std::max(-kSearch, c.dy - 1); dy <= std::min(kSearch, c.dy + 1); ++dy)
                for (int dx = std::max(-kSearch, c.dx - 1); dx <= std::min(kSearch, c.dx + 1);
                     ++dx)
                    tryAt(dx, dy, difference(dx, dy));
        }
    }
    if (best < 0)
        return kUnknown;
    if (best > kMatched * 2 * spread || std::abs(bx) == kSearch || std::abs(by) == kSearch)
        return kFar;
    auto vertex = [&](int ax, int ay, int cx, int cy) {
        const double l = difference(ax, ay), r = difference(cx, cy);
        const double left = l < 0 ? best : l, right = r < 0 ? best : r;
        const double curve = left - 2 * best + right;
        return curve > 0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0.0;
    };
    const double fx = bx + vertex(bx - 1, by, bx + 1, by);
    const double fy = by + vertex(bx, by - 1, bx, by + 1);
    return float(std::hypot(fx, fy));
}

// The noise variance of a layer, from the spread of its second differences along rows
// (6 times the variance for independent noise), taken robustly as their median; every
// other row is enough.
double NoiseOf(const SeamStrip& s, float (SeamStrip::*at)(int, int) const)
{
    std::vector<float> seconds;
    for (int y = s.top; y < s.top + s.height; y += 2)
        for (int x = s.left + 1; x + 1 < s.left + s.width; ++x) {
            const float l = (s.*at)(x - 1, y), m = (s.*at)(x, y), r = (s.*at)(x + 1, y);
            if (l >= 0 && m >= 0 && r >= 0)
                seconds.push_back(std::abs(l - 2 * m + r));
        }
    if (seconds.empty())
        return 0;
    std::nth_element(seconds.begin(), seconds.begin() + std::ptrdiff_t(seconds.size() / 2),
                     seconds.end());
    const double sigma = 1.4826 * seconds[seconds.size() / 2] / std::sqrt(6.0);
    return sigma * sigma;
}

// The comparisons of one compared row, kept by column of the strip.
struct ComparedRow {
    int y = 0;
    int nearLimit = 0;
    std::vector<float> apart;
};

class Planner {
public:
    Planner(const SeamStrip& strip, int top, const std::vector<int>& nearLimits, int band,
            int half, int reach)
        : m_strip(strip), m_top(top), m_band(band), m_half(half)
    {
        const int rows = int(nearLimits.size());
        for (int y = top + kRowStep / 2; y < top + rows; y += kRowStep) {
            ComparedRow row;
            row.y = y;
            row.nearLimit = nearLimits[size_t(y - top)];
            row.apart.assign(size_t(strip.width), kNotYet);
            m_rows.push_back(std::move(row));
        }
        m_reach = reach - kPatch - 2;
        // Pure noise of variance n gives a mean squared gradient (central differences,
        // both ways, halved) of n / 2 per pixel.
        const double noise =
            std::max(NoiseOf(strip, &SeamStrip::Earlier), NoiseOf(strip, &SeamStrip::Later));
        m_smooth = std::clamp(kSmoothTimes * noise / 2, kSmoothFloor, kSmoothCeiling);
    }

    int CompareCount() const { return int(m_rows.size()); }

    // Compares row k where its usual fade lies; true when the photos agree over all of it.
    bool CompareUsual(int k) const
    {
        const ComparedRow& row = m_rows[size_t(k)];
        bool agree = true;
        for (int x : FadePlaces(row.nearLimit, m_half, row.nearLimit + m_reach, kAlongStep))
            agree = agree && Apart(m_strip, x, row.y, true, m_smooth) <= kAgree;
        return agree;
    }

    // Compares row k over the whole of its band.
    void CompareBand(int k)
    {
        ComparedRow& row = m_rows[size_t(k)];
        for (int x = row.nearLimit - m_band + 1; x <= row.nearLimit + m_reach; x += 2)
            Measure(row, x);
    }

    // The seams of the compared rows, from their comparisons. Where the usual fade
    // agrees it stays. Elsewhere the seam follows one path down the band, through where
    // the photos agree or differ least, moving at most a column pair per compared row, so
    // that a near object the two photos place apart is left whole on one side of it
    // rather than broken row by row; on the path the fade is narrowed where the photos
    // agree around it, and the seam cut where they do not.
    std::vector<SeamLine> Decide() const
    {
        const int count = CompareCount();
        const int lowest = -(m_band - 2), highest = m_reach;
        const int states = std::max(1, (highest - lowest) / 2 + 1);
        auto offsetOf = [&](int state) { return lowest + 2 * state; };
        const int narrow = std::max(1, m_half / 5);
        // What a narrowed fade there would blend: as far apart as the photos are anywhere
        // over it.
        auto cost = [&](int k, int state) {
            const int offset = offsetOf(state);
            const int nearLimit = m_rows[size_t(k)].nearLimit;
            float apart = 0;
            for (int place :
                 FadePlaces(nearLimit + offset, narrow + kPlacedMargin, nearLimit + m_reach, kPlacedStep))
                apart = std::max(apart, ApartAround(k, place, kPlacedRows));
            const double differs = apart <= kPlacedAgree ? 0.0 : std::min(double(apart), kCostCap);
            return differs + kOffCentre * std::abs(offset);
        };
        // Least cost of a path down to row k ending in each state, and where it came from.
        const size_t n = static_cast<size_t>(states), rows = static_cast<size_t>(count);
        std::vector<double> total(n), next(n);
        std::vector<int> from(rows * n, 0);
        for (int j = 0; j < states; ++j)
            total[size_t(j)] = cost(0, j);
        for (int k = 1; k < count; ++k) {
            for (int j = 0; j < states; ++j) {
                int best = j;
                for (int i = std::max(0, j - 1); i <= std::min(states - 1, j + 1); ++i)
                    if (total[size_t(i)] < total[size_t(best)])
                        best = i;
                next[size_t(j)] = total[size_t(best)] + cost(k, j);
                from[size_t(k) * size_t(states) + size_t(j)] = best;
            }
            total.swap(next);
        }
        std::vector<int> path(rows);
        path[size_t(count - 1)] =
            int(std::min_element(total.begin(), total.end()) - total.begin());
        for (int k = count - 1; k > 0; --k)
            path[size_t(k - 1)] = from[size_t(k) * size_t(states) + size_t(path[size_t(k)])];

        std::vector<SeamLine> seams(rows);
        for (int k = 0; k < count; ++k) {
            const int nearLimit = m_rows[size_t(k)].nearLimit;
            const int offset = offsetOf(path[size_t(k)]);
            if (AgreesOver(k, nearLimit, m_half))
                seams[size_t(k)] = {0, m_half};
            else if (offset - narrow > kNarrowFrom - m_band && offset + narrow <= m_reach &&
                     AgreesOver(k, nearLimit + offset, narrow))
                seams[size_t(k)] = {offset, narrow};
            else
                seams[size_t(k)] = {offset, kSeamCut};
        }
        return seams;
    }

    int RowOf(int y) const { return std::clamp((y - m_top) / kRowStep, 0, CompareCount() - 1); }

private:
    // Where a fade of half width h at x is compared: its ends and between them, no more
    // than `step` apart, up to `limit` (what the earlier layer covers).
    static std::vector<int> FadePlaces(int x, int h, int limit, int step)
    {
        const int steps = std::max(1, (2 * h + step - 1) / step);
        std::vector<int> places;
        for (int i = 0; i <= steps; ++i)
            places.push_back(std::min(x - h + (2 * h * i) / steps, limit));
        return places;
    }

    // Comparisons are kept at even columns; others take the one left of them.
    int ColumnOf(int x) const { return (x & ~1) - m_strip.left; }

    float Measure(ComparedRow& row, int x)
    {
        const int column = ColumnOf(x);
        if (column < 0 || column >= m_strip.width)
            return kUnknown;
        float& apart = row.apart[size_t(column)];
        if (std::isnan(apart))
            apart = Apart(m_strip, column + m_strip.left, row.y, false, m_smooth);
        return apart;
    }

    // The farthest apart compared rows k - rows .. k + rows are at column x; unknown
    // counts as agreeing.
    float ApartAround(int k, int x, int rows = 1) const
    {
        const int column = ColumnOf(x);
        if (column < 0 || column >= m_strip.width)
            return 0;
        float worst = 0;
        for (int j = std::max(0, k - rows); j <= std::min(CompareCount() - 1, k + rows); ++j) {
            const float apart = m_rows[size_t(j)].apart[size_t(column)];
            if (!std::isnan(apart))
                worst = std::max(worst, apart);
        }
        return worst;
    }

    bool AgreesOver(int k, int x, int h) const
    {
        const int limit = m_rows[size_t(k)].nearLimit + m_reach;
        for (int place : FadePlaces(x, h + kPlacedMargin, limit, kPlacedStep))
            if (ApartAround(k, place, kPlacedRows) > kPlacedAgree)
                return false;
        return true;
    }

    const SeamStrip& m_strip;
    int m_top;
    int m_band, m_half, m_reach = 0;
    double m_smooth = kSmoothFloor;
    std::vector<ComparedRow> m_rows;
};

}  // namespace

void SeamStrip::Resize(int left_, int top_, int width_, int height_)
{
    left = left_;
    top = top_;
    width = std::max(0, width_);
    height = std::max(0, height_);
    earlier.assign(size_t(width) * size_t(height), -1.0f);
    later.assign(size_t(width) * size_t(height), -1.0f);
}

SeamPlan SeamPlan::Make(const SeamStrip& strip, int top, const std::vector<int>& nearLimits,
                        int band, int half, int reach,
                        const std::function<void(int, const std::function<void(int)>&)>& forEach)
{
    SeamPlan plan;
    if (nearLimits.empty() || band <= 1 || strip.width <= 0)
        return plan;
    Planner planner(strip, top, nearLimits, band, half, reach);
    const int count = planner.CompareCount();
    std::vector<char> agree(static_cast<size_t>(count), 1);
    forEach(count, [&](int k) { agree[size_t(k)] = planner.CompareUsual(k); });
    if (std::all_of(agree.begin(), agree.end(), [](char a) { return a != 0; }))
        return plan;
    forEach(count, [&](int k) { planner.CompareBand(k); });
    const std::vector<SeamLine> decided = planner.Decide();
    plan.m_top = top;
    plan.m_lines.resize(nearLimits.size());
    for (size_t i = 0; i < nearLimits.size(); ++i)
        plan.m_lines[i] = decided[size_t(planner.RowOf(top + int(i)))];
    return plan;
}
