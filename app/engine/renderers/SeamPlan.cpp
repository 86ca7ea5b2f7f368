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
const int kRowStep = 3;  // between the rows compared; a row takes the nearest one's seam
// Patches without detail both ways (sky, a straight edge) cannot show a double.
const double kLeastDetail = 1.0;
// Matched: the best difference below this share of what two unrelated patches differ.
const double kMatched = 0.3;
// Photos this close show one edge, not two: a seam whose usual fade keeps them so
// everywhere is drawn as it always was.
const double kAgree = 2.0;
// Where a seam is planned, its fades are placed where the photos are a little closer,
// since the fade's pixels lie between the rows and columns compared.
const double kPlacedAgree = 1.5;
// Between the places along a row where a fade is compared.
const int kAlongStep = 10;

const float kUnknown = -1.0f;  // nothing to compare: no double can show there
const float kFar = 1e9f;       // no match within the search, or none that holds
const float kNotYet = std::numeric_limits<float>::quiet_NaN();

// How far apart the later layer shows the earlier one's patch at (x, y).
float Apart(const SeamStrip& s, int x, int y)
{
    const int e = kPatch + 1;
    if (!s.Inside(x - e, y - e) || !s.Inside(x + e, y + e))
        return kUnknown;
    for (int v = -e; v <= e; ++v)
        for (int u = -e; u <= e; ++u)
            if (s.Earlier(x + u, y + v) < 0)
                return kUnknown;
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
    auto difference = [&](int dx, int dy) {
        if (!s.Inside(x + dx - kPatch, y + dy - kPatch) ||
            !s.Inside(x + dx + kPatch, y + dy + kPatch))
            return -1.0;
        double sb = 0, sbb = 0, sab = 0;
        for (int v = -kPatch; v <= kPatch; ++v)
            for (int u = -kPatch; u <= kPatch; ++u) {
                const double pb = s.Later(x + u + dx, y + v + dy);
                if (pb < 0)
                    return -1.0;
                const double pa = s.Earlier(x + u, y + v);
                sb += pb;
                sbb += pb * pb;
                sab += pa * pb;
            }
        const double da = squares - sum * sum / n, db = sbb - sb * sb / n,
                     dab = sab - sum * sb / n;
        return (da + db - 2 * dab) / n;
    };
    // The coarse search keeps its few best places, since in a faint texture the basin of
    // the true displacement may be narrower than the coarse step; each is refined.
    struct Candidate {
        double difference;
        int dx, dy;
    };
    const size_t kKept = 4;
    std::vector<Candidate> coarse;
    for (int dy = -kSearch; dy <= kSearch; dy += kCoarse)
        for (int dx = -kSearch; dx <= kSearch; dx += kCoarse) {
            const double d = difference(dx, dy);
            if (d >= 0)
                coarse.push_back({d, dx, dy});
        }
    const size_t kept = std::min(kKept, coarse.size());
    std::partial_sort(coarse.begin(), coarse.begin() + std::ptrdiff_t(kept), coarse.end(),
                      [](const Candidate& l, const Candidate& r) { return l.difference < r.difference; });
    double best = -1;
    int bx = 0, by = 0;
    for (size_t i = 0; i < kept; ++i) {
        const Candidate c = coarse[i];
        for (int dy = std::max(-kSearch, c.dy - 1); dy <= std::min(kSearch, c.dy + 1); ++dy)
            for (int dx = std::max(-kSearch, c.dx - 1); dx <= std::min(kSearch, c.dx + 1); ++dx) {
                const double d = dx == c.dx && dy == c.dy ? c.difference : difference(dx, dy);
                if (d >= 0 && (best < 0 || d < best)) {
                    best = d;
                    bx = dx;
                    by = dy;
                }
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
    }

    int CompareCount() const { return int(m_rows.size()); }

    // Compares row k where its usual fade lies; true when the photos agree over all of it.
    bool CompareUsual(int k)
    {
        ComparedRow& row = m_rows[size_t(k)];
        bool agree = true;
        for (int x : FadePlaces(row.nearLimit, m_half, row.nearLimit + m_reach))
            agree = Measure(row, x) <= kAgree && agree;
        return agree;
    }

    // Compares row k over the whole of its band.
    void CompareBand(int k)
    {
        ComparedRow& row = m_rows[size_t(k)];
        for (int x = row.nearLimit - m_band + 1; x <= row.nearLimit + m_reach; x += 2)
            Measure(row, x);
    }

    // The seam of row k, from its comparisons and those of the rows beside it.
    SeamLine Decide(int k) const
    {
        const int nearLimit = m_rows[size_t(k)].nearLimit;
        if (AgreesOver(k, nearLimit, m_half))
            return {0, m_half};
        // A narrowed fade, nearest the usual place where it fits in the band.
        const int narrow = std::max(1, m_half / 5);
        const int lowest = -(m_band - narrow - 1), highest = m_reach - narrow;
        for (int o = 0; o <= std::max(-lowest, highest); ++o)
            for (int offset : {o, -o})
                if (offset >= lowest && offset <= highest &&
                    AgreesOver(k, nearLimit + offset, narrow))
                    return {offset, narrow};
        // A cut where they differ least.
        int bestOffset = 0;
        float least = kFar;
        for (int offset = -(m_band - 2); offset <= m_reach; offset += 2) {
            const float apart = ApartAround(k, nearLimit + offset);
            if (apart < least) {
                least = apart;
                bestOffset = offset;
            }
        }
        return {bestOffset, kSeamCut};
    }

    int RowOf(int y) const { return std::clamp((y - m_top) / kRowStep, 0, CompareCount() - 1); }

private:
    // Where a fade of half width h at x is compared: its ends and between them, no more
    // than kAlongStep apart, within what the earlier layer covers.
    static std::vector<int> FadePlaces(int x, int h, int limit)
    {
        const int steps = std::max(1, (2 * h + kAlongStep - 1) / kAlongStep);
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
            apart = Apart(m_strip, column + m_strip.left, row.y);
        return apart;
    }

    // The farthest apart row k and the rows beside it are at column x; unknown counts as
    // agreeing.
    float ApartAround(int k, int x) const
    {
        const int column = ColumnOf(x);
        if (column < 0 || column >= m_strip.width)
            return 0;
        float worst = 0;
        for (int j = std::max(0, k - 1); j <= std::min(CompareCount() - 1, k + 1); ++j) {
            const float apart = m_rows[size_t(j)].apart[size_t(column)];
            if (!std::isnan(apart))
                worst = std::max(worst, apart);
        }
        return worst;
    }

    bool AgreesOver(int k, int x, int h) const
    {
        const int limit = m_rows[size_t(k)].nearLimit + m_reach;
        for (int place : FadePlaces(x, h, limit))
            if (ApartAround(k, place) > kPlacedAgree)
                return false;
        return true;
    }

    const SeamStrip& m_strip;
    int m_top;
    int m_band, m_half, m_reach = 0;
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
    std::vector<SeamLine> decided(static_cast<size_t>(count));
    forEach(count, [&](int k) { decided[size_t(k)] = planner.Decide(k); });
    plan.m_top = top;
    plan.m_lines.resize(nearLimits.size());
    for (size_t i = 0; i < nearLimits.size(); ++i)
        plan.m_lines[i] = decided[size_t(planner.RowOf(top + int(i)))];
    return plan;
}
