// Control points of the seam warp: one per sample position along the seam, taken from
// the point pairs the pair registration matched near the seam and smoothed across the
// seam with a least-squares polynomial.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "composition/CMergeAll.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "numerics/Lstsq.h"
#include "port/CObList.h"

namespace {

constexpr int kMinMeasured = 5;
constexpr int kMinWindow = 10;

// Truncation toward zero, kept inside a range no window or step of an image leaves.
int TruncSpan(double v)
{
    constexpr double kLimit = 1 << 30;
    if (!(v < kLimit))
        return int(kLimit);
    if (!(v > -kLimit))
        return -int(kLimit);
    return int(v);
}

int Max10(int v) { return v >= kMinWindow ? v : kMinWindow; }

// Projection (plane) to image and back; a point the geometry cannot map stays where it
// is rather than taking an unset value.
CDoublePoint ToImage(const CGeometry& geometry, const CDoublePoint& p)
{
    CDoublePoint out;
    return geometry.GetPoint(p, &out, MAPPING_PLANE) ? out : p;
}

CDoublePoint ToPlane(const CGeometry& geometry, const CDoublePoint& p)
{
    CDoublePoint out;
    return geometry.GetPointInv(p, &out, MAPPING_PLANE) ? out : p;
}

std::vector<CTwoDoublePoint*> Records(CObList* list)
{
    std::vector<CTwoDoublePoint*> records;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        if (CObject* element = list->GetNext(pos))
            records.push_back(static_cast<CTwoDoublePoint*>(element));
    return records;
}

// Run counters: a record that starts a run of followers whose positions across the
// seam stay within tol of each other gets the run's length; a run of one counts 0.
void MarkRuns(const std::vector<CTwoDoublePoint*>& records, const CGeometry& geometry,
              bool vertical, int tol)
{
    const int n = int(records.size());
    int s = 0;
    while (s < n) {
        CTwoDoublePoint* a = records[size_t(s)];
        if (a->m_nFlag != -1) {
            CDoublePoint p = ToPlane(geometry, a->m_ptSnd);
            if (s + 1 >= n)
                break;
            // s moves with every accepted follower and once at a break, so the next run
            // starts that far on, whatever was skipped in between.
            int k = 0;
            const int first = s + 1;
            for (int j = first; j < n; ++j) {
                const CTwoDoublePoint* b = records[size_t(j)];
                if (b->m_nFlag == -1)
                    continue;
                const CDoublePoint c = ToPlane(geometry, b->m_ptSnd);
                if (std::fabs(vertical ? p.x - c.x : p.y - c.y) >= tol) {
                    ++s;
                    if (k == 1)
                        a->m_nIndex = 0;
                    break;
                }
                a->m_nIndex = k + 1;
                ++k;
                ++s;
                p = c;
            }
        }
        ++s;
    }
}

// c0 + c1 t + ... + cm t^m for the degrees the smoothing uses.
double Polynomial(const double* c, int m, double t)
{
    double v = c[0] + c[1] * t;
    if (m >= 3)
        v += c[2] * t * t + c[3] * std::pow(t, 3);
    if (m >= 5)
        v += c[4] * std::pow(t, 4) + c[5] * std::pow(t, 5);
    return v;
}

// The fit of degree m, false when it has no finite coefficients (singular equations
// leave non-numbers, too few points leave nothing) or when the points lie at one place
// along the seam: measured below a pixel, such positions differ by rounding only, and
// the equations, singular but for it, give wild finite coefficients.
bool Fit(std::vector<double>& t, std::vector<double>& v, int n, int m, double* coef)
{
    constexpr double kOnePlace = 0.5;
    if (n > 0 && n <= int(t.size())) {
        const auto [low, high] = std::minmax_element(t.begin(), t.begin() + n);
        if (*high - *low < kOnePlace)
            return false;
    }
    if (!lstsq(t.data(), v.data(), n, m, coef))
        return false;
    for (int i = 0; i <= m; ++i)
        if (!std::isfinite(coef[i]))
            return false;
    return true;
}

}  // namespace

int CMergeAll::MakeWarpPoint(CTwoPointList* pairs, CObList* out, CGeometry* geometry,
                             const unsigned short& direction, const int& seam)
{
    if (!pairs || !out || !geometry)
        return 0;
    const CSize frame = pairs->m_sizeFst;
    const CSize step = pairs->m_sizeStep;
    const CSize dim = geometry->GetDimensions();
    // Without the measuring frame the pairs cannot be rescaled.
    if (frame.cx <= 0 || frame.cy <= 0)
        return 0;
    const double d = step.cx * (double(dim.cx) / frame.cx);
    const double e = step.cy * (double(dim.cy) / frame.cy);
    const bool vertical = direction == 0;
    const int gridStep = Max10(TruncSpan(vertical ? e : d));
    const int wx = Max10(TruncSpan(2.5 * (vertical ? d : e)));
    const int wy = Max10(TruncSpan(1.5 * (vertical ? e : d)));

    std::vector<std::pair<CDoublePoint, CDoublePoint>> rescaled;
    for (POSITION pos = pairs->GetHeadPosition(); pos;) {
        // With the fractions the matcher and the geometry measured: one pixel of the
        // search frame is several of the working size, and whole pixels there would
        // bend photos that already agree by half a search pixel.
        const CTwoPoint<int>* pair = pairs->NextRecord(pos);
        const CDoublePoint fst(pair->m_ptFst.x + pair->m_dbFstFracX,
                               pair->m_ptFst.y + pair->m_dbFstFracY);
        const CDoublePoint snd(pair->m_ptSnd.x + pair->m_dbSndFracX,
                               pair->m_ptSnd.y + pair->m_dbSndFracY);
        rescaled.push_back({geometry->GetResizePoint2(frame, fst),
                            geometry->GetResizePoint2(frame, snd)});
    }

    const int length = vertical ? dim.cy : dim.cx;
    int measured = 0;
    for (int g = 0; g < length; g += gridStep) {
        const CDoublePoint at = vertical ? CDoublePoint(seam, g) : CDoublePoint(g, seam);
        double sw = 0, sx = 0, sy = 0;
        for (const auto& [fst, snd] : rescaled) {
            const double dx = fst.x - at.x, dy = fst.y - at.y;
            if (std::fabs(dx) < wx && std::fabs(dy) < wy) {
                const double w = 1 / (dx * dx + 1 + dy * dy);
                sw += w;
                sx += w * (fst.x - snd.x);
                sy += w * (fst.y - snd.y);
            }
        }
        auto* record = new CTwoDoublePoint;
        record->m_ptFst = at;
        if (sw != 0) {
            record->m_ptSnd = CDoublePoint(at.x - sx / sw, at.y - sy / sw);
            record->m_nFlag = 1;
            ++measured;
        } else {
            record->m_ptSnd = ToImage(*geometry, at);
            record->m_nFlag = -1;
        }
        out->AddTail(record);
    }

    if (measured < kMinMeasured)
        return -1;
    const int dir = direction;
    return CorrectWarpList(out, geometry, dir, CSize(TruncSpan(d), TruncSpan(e))) ? 1 : 0;
}

int CMergeAll::CorrectWarpList(CObList* list, CGeometry* geometry, const int& direction,
                               const CSize& step)
{
    if (!list || !geometry)
        return 0;
    const CSize dim = geometry->GetDimensions();
    const bool vertical = direction == 0;
    const std::vector<CTwoDoublePoint*> records = Records(list);
    MarkRuns(records, *geometry, vertical, vertical ? step.cx / 4 : step.cy / 4);

    int longRuns = 0, valid = 0;
    std::vector<double> xs, ys;
    for (const CTwoDoublePoint* r : records) {
        longRuns += r->m_nIndex > 1;
        valid += r->m_nFlag > 0;
        if (r->m_nFlag >= 0) {
            xs.push_back(r->m_ptSnd.x);
            ys.push_back(r->m_ptSnd.y);
        }
    }
    int degree = longRuns > 4 ? 5 : longRuns > 2 ? 3 : 1;

    // Across the seam as a polynomial of the position along it. A singular fit falls
    // back to a straight line, and without even that the points are left unsmoothed.
    double coef[6] = {};
    std::vector<double>& along = vertical ? ys : xs;
    std::vector<double>& across = vertical ? xs : ys;
    if (!Fit(along, across, valid, degree, coef)) {
        degree = 1;
        if (!Fit(along, across, valid, degree, coef))
            return 0;
    }

    const double limit = vertical ? dim.cx - 1 : dim.cy - 1;
    for (CTwoDoublePoint* r : records) {
        const CDoublePoint g = ToImage(*geometry, r->m_ptFst);
        double v = Polynomial(coef, degree, vertical ? r->m_ptSnd.y : r->m_ptSnd.x);
        if (v < 0 || std::isnan(v))
            v = 1;
        else if (v > limit)
            v = limit - 1;
        r->m_ptSnd = vertical ? CDoublePoint(v, g.y) : CDoublePoint(g.x, v);
    }
    return 1;
}

void CMergeAll::EmptyWarpPointList(CObList* list)
{
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        delete list->GetNext(pos);
    list->RemoveAll();
}
