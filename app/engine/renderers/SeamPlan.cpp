#include "renderers/SeamPlan.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "renderers/SeamApartField.h"

namespace {

// A patch's half size and how far a match is looked for: as the apart measure has them.
const int kPatch = seamapart::kPatch;
const int kRowStep = 3;  // between the rows compared
// A patch whose gradients, in both photos, are no stronger than this many times what
// their noise alone gives is smooth (a clear sky, calm water): a misfit of a few pixels
// shows no double there, and only the usual wide fade hides the photos' difference in
// exposure. Never below kSmoothFloor, for photos whose noise the coding smoothed away,
// nor above kSmoothCeiling: stronger gradients are texture a viewer sees doubled,
// however noisy the photos.
const double kSmoothTimes = 4.0;
const double kSmoothFloor = 1.0;
const double kSmoothCeiling = 1.5;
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
// A seam's path pays, per compared row, for how far apart the photos are where it
// passes (no more than this, however far) and, a little, for leaving the usual seam line.
const double kCostCap = 30;
const double kOffCentre = 0.02;
// A cut shows where the two photos differ across it: the path pays, per row, this much
// for each grey level the two differ at its cut beyond their average difference, so
// that it crosses a misplaced ridge or branch where both show the same thing (sky,
// rock, snow) rather than along its edge.
const double kCutShows = 0.02;
// A path turning a pixel aside between rows pays this much, so that it runs straight
// where nothing calls it away and moves a pixel a row at most: a cut path that jumps
// shows as a staircase through any edge it crosses.
const double kTurn = 0.25;
// The half widths a planned fade may take, widest first, before the path is cut.
const int kPlacedHalves[] = {25, 12, 5, 2, 1};
// Fades placed where the halved copies found the photos agree are compared again at
// full size, and the path planned again, up to this many times.
const int kSettleRounds = 4;
// The photos' average difference at a row is taken over this many rows either side.
const int kLevelRows = 10;
// A narrowed fade begins at least this far past where the photo's seam run does: the
// photo's own pixels reach a patch's width to the left of every pixel it fades, so that
// how its fade compares can be seen in the two photos drawn alone.
const int kNarrowFrom = kPatch + 2;

// The noise variance of a layer, from the spread of its second differences along rows
// (6 times the variance for independent noise), taken robustly as their median; every
// fourth row is enough.
double NoiseOf(const SeamStrip& s, const std::vector<float>& layer)
{
    std::vector<float> seconds;
    seconds.reserve(size_t(std::max(0, s.width - 2)) * size_t((s.height + 3) / 4));
    for (int y = 0; y < s.height; y += 4) {
        const float* row = layer.data() + size_t(y) * size_t(s.width);
        for (int x = 1; x + 1 < s.width; ++x) {
            const float l = row[x - 1], m = row[x], r = row[x + 1];
            if (l >= 0 && m >= 0 && r >= 0)
                seconds.push_back(std::abs(l - 2 * m + r));
        }
    }
    if (seconds.empty())
        return 0;
    std::nth_element(seconds.begin(), seconds.begin() + std::ptrdiff_t(seconds.size() / 2),
                     seconds.end());
    const double sigma = 1.4826 * seconds[seconds.size() / 2] / std::sqrt(6.0);
    return sigma * sigma;
}

// The threshold below which a patch counts as smooth, from both layers' noise.
double SmoothOf(const SeamStrip& strip)
{
    // Pure noise of variance n gives a mean squared gradient (central differences, both
    // ways, halved) of n / 2 per pixel.
    const double noise =
        std::max(NoiseOf(strip, strip.earlier), NoiseOf(strip, strip.later));
    return std::clamp(kSmoothTimes * noise / 2, kSmoothFloor, kSmoothCeiling);
}

// Where a fade of half width h at x is compared: its ends and between them, no more than
// `step` apart, up to `limit` (what the earlier layer covers).
struct Places {
    int count = 0;
    int at[64];
    const int* begin() const { return at; }
    const int* end() const { return at + count; }
};

Places FadePlaces(int x, int h, int limit, int step)
{
    Places places;
    const int steps = std::clamp((2 * h + step - 1) / step, 1, 63);
    for (int i = 0; i <= steps; ++i)
        places.at[places.count++] = std::min(x - h + (2 * h * i) / steps, limit);
    return places;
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
            int half, int reach,
            const std::function<void(int, const std::function<void(int)>&)>& forEach)
        : m_strip(strip), m_top(top), m_band(band), m_half(half), m_nearLimits(nearLimits),
          m_forEach(forEach)
    {
        const int rows = int(nearLimits.size());
        std::vector<int> ys;
        for (int y = top + kRowStep / 2; y < top + rows; y += kRowStep) {
            ComparedRow row;
            row.y = y;
            row.nearLimit = nearLimits[size_t(y - top)];
            m_rows.push_back(std::move(row));
            ys.push_back(y);
        }
        m_reach = reach - kPatch - 2;
        m_smooth = SmoothOf(strip);
        const double smooth = m_smooth;
        // The places any fade or cut of the band is compared at.
        const auto [lowest, highest] = std::minmax_element(nearLimits.begin(), nearLimits.end());
        std::vector<std::vector<float>> apart =
            seamapart::Measure(strip, ys, *lowest - band - kPlacedMargin - 2,
                               *highest + m_reach + 1, smooth, forEach);
        for (size_t k = 0; k < m_rows.size(); ++k)
            m_rows[k].apart = std::move(apart[k]);
    }

    int CompareCount() const { return int(m_rows.size()); }

    // True when the photos agree over all of compared row k's usual fade.
    bool CompareUsual(int k) const
    {
        const ComparedRow& row = m_rows[size_t(k)];
        for (int x : FadePlaces(row.nearLimit, m_half, row.nearLimit + m_reach, kAlongStep))
            if (ApartAround(k, x, 0) > kAgree)
                return false;
        return true;
    }

    // The seam of every row of the draw. It follows one path down the band, through
    // where the photos agree or differ least and where a cut shows least, turning a pixel
    // a row at most, so that a near object the two photos place apart is left whole on
    // one side of it rather than broken row by row, and an edge it crosses is not
    // stepped. On the path the fade takes the widest half width over which the photos
    // agree (the usual one where the path keeps to the usual seam line), and the seam
    // is cut where they agree over none.
    std::vector<SeamLine> Decide()
    {
        const int rows = int(m_nearLimits.size());
        const int lowest = -(m_band - 2), highest = m_reach;
        const int states = std::max(1, highest - lowest + 1);
        const int narrow = std::max(1, m_half / 5);
        // What a narrowed fade there would blend, per compared row: as far apart as the
        // photos are anywhere over it.
        const int count = CompareCount();
        std::vector<double> misfit(size_t(count) * size_t(states));
        m_forEach(count, [&](int k) {
            for (int j = 0; j < states; ++j) {
                const int offset = lowest + j;
                const int nearLimit = m_rows[size_t(k)].nearLimit;
                float apart = 0;
                for (int place : FadePlaces(nearLimit + offset, narrow + kPlacedMargin,
                                            nearLimit + m_reach, kPlacedStep))
                    apart = std::max(apart, ApartAround(k, place, kPlacedRows));
                const double differs =
                    apart <= kPlacedAgree ? 0.0 : std::min(double(apart), kCostCap);
                misfit[size_t(k) * size_t(states) + size_t(j)] =
                    (differs + kOffCentre * std::abs(offset)) / kRowStep;
            }
        });
        // What a cut shows depends on the photos alone: it is worked out once for the
        // rounds of the settling.
        if (m_cuts.empty()) {
            const std::vector<double> level = AverageDifferences();
            m_cuts.resize(size_t(rows) * size_t(states));
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < states; ++j)
                    m_cuts[size_t(i) * size_t(states) + size_t(j)] =
                        kCutShows * CutShows(m_nearLimits[size_t(i)] + lowest + j, m_top + i,
                                             level[size_t(i)]);
        }
        auto cost = [&](int i, int j) {
            return misfit[size_t(RowOf(m_top + i)) * size_t(states) + size_t(j)] +
                   m_cuts[size_t(i) * size_t(states) + size_t(j)];
        };
        // Least cost of a path down to row i ending in each state, and where it came from.
        const size_t n = size_t(states);
        std::vector<double> total(n), next(n);
        std::vector<int> from(size_t(rows) * n, 0);
        for (int j = 0; j < states; ++j)
            total[size_t(j)] = cost(0, j);
        for (int i = 1; i < rows; ++i) {
            for (int j = 0; j < states; ++j) {
                int best = j;
                double least = total[size_t(j)];
                for (int t : {j - 1, j + 1})
                    if (t >= 0 && t < states && total[size_t(t)] + kTurn < least) {
                        least = total[size_t(t)] + kTurn;
                        best = t;
                    }
                next[size_t(j)] = least + cost(i, j);
                from[size_t(i) * n + size_t(j)] = best;
            }
            total.swap(next);
        }
        std::vector<int> path(static_cast<size_t>(rows));
        path[size_t(rows - 1)] = int(std::min_element(total.begin(), total.end()) - total.begin());
        for (int i = rows - 1; i > 0; --i)
            path[size_t(i - 1)] = from[size_t(i) * n + size_t(path[size_t(i)])];

        std::vector<SeamLine> seams(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            const int k = RowOf(m_top + i);
            const int nearLimit = m_rows[size_t(k)].nearLimit;
            const int offset = lowest + path[size_t(i)];
            seams[size_t(i)] = {offset, kSeamCut};
            if (offset == 0 && AgreesOver(k, nearLimit, m_half)) {
                seams[size_t(i)] = {0, m_half};
                continue;
            }
            for (int h : kPlacedHalves)
                if (h <= m_half && offset - h > kNarrowFrom - m_band && offset + h <= m_reach &&
                    AgreesOver(k, nearLimit + offset, h)) {
                    seams[size_t(i)] = {offset, h};
                    break;
                }
        }
        return seams;
    }

    // The seams of Decide, once each place their fades were found to agree at has been
    // compared again at full size near where they meet, and the path planned again
    // around any that do not.
    std::vector<SeamLine> Settle()
    {
        std::vector<std::vector<char>> seen(m_rows.size());
        std::vector<SeamLine> seams = Decide();
        for (int round = 0; round < kSettleRounds; ++round) {
            // A place is compared once in all rounds, so which are compared in a round
            // follows from the seams alone: they are found first, compared side by side,
            // and only then taken into the rows.
            std::vector<Recheck> checks;
            for (size_t i = 0; i < seams.size(); ++i) {
                const SeamLine& seam = seams[i];
                if (seam.half <= 0)
                    continue;
                const int k = RowOf(m_top + int(i));
                const int x = m_rows[size_t(k)].nearLimit + seam.offset;
                for (int j = std::max(0, k - 1); j <= std::min(CompareCount() - 1, k + 1); ++j) {
                    const ComparedRow& row = m_rows[size_t(j)];
                    std::vector<char>& done = seen[size_t(j)];
                    if (done.empty())
                        done.assign(row.apart.size(), 0);
                    for (int place : FadePlaces(x, seam.half + kPlacedMargin,
                                                row.nearLimit + m_reach, kPlacedStep)) {
                        const int column = ColumnOf(place);
                        if (column < 0 || column >= int(row.apart.size()) || done[size_t(column)])
                            continue;
                        done[size_t(column)] = 1;
                        if (row.apart[size_t(column)] <= kPlacedAgree)
                            checks.push_back({j, column, 0.0f});
                    }
                }
            }
            m_forEach(int(checks.size()), [&](int c) {
                Recheck& check = checks[size_t(c)];
                check.full = seamapart::NearApart(m_strip, check.column + m_strip.left,
                                                  m_rows[size_t(check.row)].y, m_smooth);
            });
            bool moved = false;
            for (const Recheck& check : checks)
                if (check.full > kPlacedAgree) {
                    m_rows[size_t(check.row)].apart[size_t(check.column)] = check.full;
                    moved = true;
                }
            if (!moved)
                break;
            seams = Decide();
        }
        return seams;
    }

private:
    // A place of a compared row to compare again at full size.
    struct Recheck {
        int row;
        int column;
        float full;
    };

    int RowOf(int y) const { return std::clamp((y - m_top) / kRowStep, 0, CompareCount() - 1); }

    // Comparisons are kept at even columns; others take the one left of them.
    int ColumnOf(int x) const { return (x & ~1) - m_strip.left; }

    // The farthest apart compared rows k - rows .. k + rows are at column x; unknown
    // counts as agreeing.
    float ApartAround(int k, int x, int rows) const
    {
        const int column = ColumnOf(x);
        if (column < 0 || column >= m_strip.width)
            return 0;
        float worst = 0;
        for (int j = std::max(0, k - rows); j <= std::min(CompareCount() - 1, k + rows); ++j)
            worst = std::max(worst, m_rows[size_t(j)].apart[size_t(column)]);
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

    // Per row of the draw, the later photo's grey level minus the earlier one's on
    // average over the band, around the row.
    std::vector<double> AverageDifferences() const
    {
        const int rows = int(m_nearLimits.size());
        std::vector<double> sums(size_t(rows) + 1, 0.0), counts(size_t(rows) + 1, 0.0);
        for (int i = 0; i < rows; ++i) {
            const int y = m_top + i;
            double sum = 0, count = 0;
            const int nearLimit = m_nearLimits[size_t(i)];
            for (int x = nearLimit - m_band; x <= nearLimit + m_reach; ++x)
                if (m_strip.Inside(x, y)) {
                    const float e = m_strip.Earlier(x, y), l = m_strip.Later(x, y);
                    if (e >= 0 && l >= 0) {
                        sum += l - e;
                        ++count;
                    }
                }
            sums[size_t(i) + 1] = sums[size_t(i)] + sum;
            counts[size_t(i) + 1] = counts[size_t(i)] + count;
        }
        std::vector<double> level(size_t(rows), 0.0);
        for (int i = 0; i < rows; ++i) {
            const size_t lo = size_t(std::max(0, i - kLevelRows)),
                         hi = size_t(std::min(rows, i + kLevelRows + 1));
            const double count = counts[hi] - counts[lo];
            level[size_t(i)] = count > 0 ? (sums[hi] - sums[lo]) / count : 0.0;
        }
        return level;
    }

    // How much a cut between columns x and x + 1 of row y shows: the two photos'
    // difference there beyond their average one; 0 where a layer has no pixel.
    double CutShows(int x, int y, double level) const
    {
        double worst = 0;
        for (int c : {x, x + 1})
            if (m_strip.Inside(c, y)) {
                const float e = m_strip.Earlier(c, y), l = m_strip.Later(c, y);
                if (e >= 0 && l >= 0)
                    worst = std::max(worst, std::abs(l - e - level));
            }
        return worst;
    }

    const SeamStrip& m_strip;
    int m_top;
    int m_band, m_half, m_reach = 0;
    double m_smooth = kSmoothFloor;
    const std::vector<int>& m_nearLimits;
    const std::function<void(int, const std::function<void(int)>&)>& m_forEach;
    std::vector<ComparedRow> m_rows;
    std::vector<double> m_cuts;  // per row of the draw and offset: kCutShows times CutShows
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
    Planner planner(strip, top, nearLimits, band, half, reach, forEach);
    const int count = planner.CompareCount();
    bool agree = true;
    for (int k = 0; k < count && agree; ++k)
        agree = planner.CompareUsual(k);
    if (agree)
        return plan;
    plan.m_top = top;
    plan.m_lines = planner.Settle();
    return plan;
}

int SeamPlan::UsualReach(int half)
{
    // A patch and the full-size search's two pixels, and a pixel for the gradients.
    return half + kPatch + 3;
}

bool SeamPlan::UsualFadeAgrees(
    const SeamStrip& strip, int top, const std::vector<int>& nearLimits, int half,
    const std::function<void(int, const std::function<void(int)>&)>& forEach)
{
    const int rows = int(nearLimits.size());
    if (rows == 0 || strip.width <= 0)
        return true;
    const double smooth = SmoothOf(strip);
    const seamapart::PatchDetail detail(strip);
    const int compared = (rows - kRowStep / 2 + kRowStep - 1) / kRowStep;
    std::atomic<bool> agree{true};
    forEach(compared, [&](int k) {
        if (!agree.load(std::memory_order_relaxed))
            return;
        const int y = top + kRowStep / 2 + k * kRowStep;
        if (y >= top + rows)
            return;
        const int nearLimit = nearLimits[size_t(y - top)];
        for (int x : FadePlaces(nearLimit, half, nearLimit + half, kAlongStep)) {
            if (!detail.MayHaveDetail(x & ~1, y))
                continue;
            const float apart = seamapart::NearApart(strip, x & ~1, y, smooth);
            if (apart > kPlacedAgree) {
                agree.store(false, std::memory_order_relaxed);
                return;
            }
        }
    });
    return agree.load();
}
