#include "renderers/CVcyldrDib.h"

#include <algorithm>
#include <memory>

#include "renderers/RenderLimits.h"
#include "renderers/ColumnProjection.h"
#include "renderers/SeamLowBand.h"
#include "renderers/SeamPlan.h"
#include "renderers/RunReach.h"
#include "renderers/SeamRow.h"
#include "renderers/PixelBlend.h"
#include "geometry/CGeometry.h"
#include "include/qlproc.h"
#include "numerics/CMatrix.h"

namespace {

// Source position of panorama pixel (x, y): u and the angle's sine and cosine belong to
// x (AngleTerms), vy = ky y - sH / 2 to the row. The camera matrix bends the angle and
// the height, which is how the 360-degree optimisation closes the ring.
inline void Project(const RenderGeometry& g, const ProjectionScale& s, double vy,
                    double c10, double c12, double u, double sn, double cs, double* cx,
                    double* cy)
{
    ProjectCylinderPoint(g, s, g.f * sn, vy + c10 * u + c12, g.f * cs, cx, cy);
}

inline double RowHeight(const ProjectionScale& s, int y)
{
    return s.ky * y - 0.5 * s.sH;
}

// Of Project's products, those of column x alone: X = f sin, Z = f cos, c10 u and the
// transform's X and Z columns times them, each kind in a row of its own so that a run of
// columns reads them in step. Summed in Project's order with the row's terms they give
// Project's values exactly.

std::unique_ptr<double[]> ColumnTermsOf(const CVcyldrDib::Run& run, int first, int count)
{
    std::unique_ptr<double[]> terms = NewTermsTable(count, kColumnTerms);
    if (!terms)
        return terms;
    const RenderGeometry& g = run.call->geo;
    const double* T = g.T;
    double* e[kColumnTerms];
    for (int k = 0; k < kColumnTerms; ++k)
        e[k] = &terms[size_t(k) * size_t(count)];
    for (int i = 0; i < count; ++i) {
        double u, sn, cs;
        run.angles->At(first + i, &u, &sn, &cs);
        const double X = g.f * sn, Z = g.f * cs;
        e[0][i] = run.c10 * u;
        e[1][i] = T[0] * X, e[2][i] = T[2] * Z;
        e[3][i] = T[3] * X, e[4][i] = T[5] * Z;
        e[5][i] = T[6] * X, e[6][i] = T[8] * Z;
    }
    return terms;
}

// The source positions of one run of a row, worked out before the run draws: from the
// column table in one pass, or per pixel without one.
class RowPositions {
public:
    RowPositions(const CVcyldrDib::Run& run, int y, int first, int last)
        : m_run(run), m_vy(RowHeight(run.scale, y)), m_first(first)
    {
        const RenderCall& call = *run.call;
        if (!run.columnTerms || last <= first)
            return;
        double *cx, *cy;
        RunPositions(size_t(last - first), &cx, &cy);
        ProjectColumns(call.geo, run.scale, m_vy, run.c12, run.columnTerms, call.W,
                       first - call.R.left, last - call.R.left, cx, cy);
        m_cx = cx;
        m_cy = cy;
    }

    // The positions from the run's first pixel on; null when they are worked out per
    // pixel.
    const double* Xs() const { return m_cx; }
    const double* Ys() const { return m_cy; }

    void At(int x, double* cx, double* cy) const
    {
        if (m_cx) {
            *cx = m_cx[x - m_first];
            *cy = m_cy[x - m_first];
            return;
        }
        double u, sn, cs;
        m_run.angles->At(x, &u, &sn, &cs);
        Project(m_run.call->geo, m_run.scale, m_vy, m_run.c10, m_run.c12, u, sn, cs, cx, cy);
    }

private:
    const CVcyldrDib::Run& m_run;
    double m_vy;
    int m_first;
    const double* m_cx = nullptr;
    const double* m_cy = nullptr;
};

// The run routines' view of row y: the target pixel and source sample of column x.
inline auto RowAt(const CVcyldrDib::Run& run, const RowPositions& positions, int y)
{
    return [&run, &positions, y](int x, unsigned char** t, SourceSample* s) {
        const RenderCall& call = *run.call;
        *t = call.TargetPixel(x, y);
        double cx, cy;
        positions.At(x, &cx, &cy);
        return SampleSource(call.source, cx, cy, s);
    };
}

// The camera matrix's terms the cylinder's projection reads; the identity's without one.
struct CameraTerms {
    double c00 = 1, c02 = 0, c10 = 0, c12 = 0;
};

CameraTerms CameraTermsOf(const CGeometry& g)
{
    CameraTerms t;
    if (const CMatrix* cam = g.GetCamMatrix()) {
        cam->GetDataAt(0, 0, &t.c00);
        cam->GetDataAt(0, 2, &t.c02);
        cam->GetDataAt(1, 0, &t.c10);
        cam->GetDataAt(1, 2, &t.c12);
    }
    return t;
}

// The rows' near limits for a band, as the lines' start inside R places them.
std::vector<int> NearLimitsFor(const BoundaryLine& left, const RenderCall& call, bool ringCopy,
                               int band)
{
    const CRect& R = call.R;
    const int o = ringCopy ? 0 : NearOffset(left.minX, R.left, band, 1);
    const int s = SeamStartShift(left, o, band);
    std::vector<int> limits(size_t(call.H));
    for (int i = 0; i < call.H; ++i)
        limits[size_t(i)] = left.AtRow(R.top + i, o) + s;
    return limits;
}

}  // namespace

// Where a row's runs start. The band is the draw's, which a planned seam widens after
// these are set up, so it is held by reference.
class CVcyldrDib::RowStarts {
public:
    RowStarts(const RenderCall& call, const ProjectionScale& scan, const AngleTerms& angles,
              double c10, double c12, const int& band, bool fullSize)
        : m_call(call), m_scan(scan), m_angles(angles), m_c10(c10), m_c12(c12), m_band(band),
          m_fullSize(fullSize)
    {
    }

    // Where the scan of row y finds the first pixel that maps into the source, from
    // which the row's runs start; `stop` when none does before it.
    int First(int y, int xL, int stop) const
    {
        const double vy = RowHeight(m_scan, y);
        // The full-size render gates one pixel later (strict comparisons).
        for (int x = std::max(m_call.R.left, xL - m_band + (m_fullSize ? 1 : 0)); x < stop; ++x) {
            double u, sn, cs, cx, cy;
            int c, r;
            m_angles.At(x, &u, &sn, &cs);
            Project(m_call.geo, m_scan, vy, m_c10, m_c12, u, sn, cs, &cx, &cy);
            if (SampleBase(m_call.source, cx, cy, &c, &r))
                return x;
        }
        return stop;
    }
    // Whether the row's runs start with the seam run.
    bool OnSeam(int x, int xL) const
    {
        const int d = std::abs(x - xL);
        return m_band != 0 && (m_fullSize ? d < m_band : d <= m_band);
    }

private:
    const RenderCall& m_call;
    const ProjectionScale& m_scan;
    const AngleTerms& m_angles;
    const double m_c10, m_c12;
    const int& m_band;
    const bool m_fullSize;
};

int CVcyldrDib::Render(const RenderArgs& a)
{
    return Draw(a.source, a.geometry, a.colorTables, a.mapping, a.side, a.boundary, a.columns, a.rows, a.cell,
                a.clip, a.colorCorrect, a.direction, a.frameSize, a.pick, nullptr);
}

int CVcyldrDib::CoverOf(CDib& source, const DibPick* pick, CGeometry* geometry,
                        const int& mapping, const int& side, tagPOINT* boundary,
                        const int& columns, const int& rows, const CPoint& cell,
                        const CSize& frameSize, const CRect* clip,
                        const unsigned short& direction, const CRect& panorama, int limit,
                        int narrowing, LineCover* cover)
{
    cover->Reset(0, 0);
    const CoverRequest request{panorama, limit, cover, std::max(1, narrowing)};
    const signed char noCorrection = 0;
    return Draw(source, geometry, nullptr, mapping, side, boundary, columns, rows, cell, clip,
                noCorrection, direction, &frameSize, pick, &request);
}

int CVcyldrDib::Draw(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                     const int& mapping, const int& side, tagPOINT* boundary,
                     const int& columns, [[maybe_unused]] const int& rows, const CPoint& cell,
                     const CRect* clip, const signed char& colorCorrect,
                     const unsigned short& direction, const CSize* frameSize,
                     const DibPick* pick, const CoverRequest* coverRequest)
{
    RenderCall call;
    call.cover = coverRequest;
    const int begun =
        BeginCall(source, pick, geometry, mapping, side, clip, cell, direction, true, &call);
    if (begun != QLPROC_OK)
        return begun;
    const CGeometry& g = *geometry;
    const CRect& R = call.R;
    const bool fullSize = frameSize != nullptr;
    // A full-size cover, and a draw whose seam is planned, keep the whole band for the
    // seam run even where the seam is narrowed, so that a row's fade can move to where the
    // photos agree (the narrowing shortens the fades only) and the draw before leaves the
    // earlier pixels the plan compares. Any other draw keeps the narrowed band.
    int band = fullSize && coverRequest ? call.wideBand1 : call.band1;
    CPoint b[8];
    BoundaryPoints(g, boundary, frameSize, b);

    const CameraTerms camera = CameraTermsOf(g);
    const double c10 = camera.c10, c12 = camera.c12;

    // The ring-closing copy of a 360-degree row (preview only) starts at R's own left edge.
    BoundaryLine left;
    const bool ringCopy = !fullSize && columns == -1;
    if (ringCopy)
        left.t = R.left;
    else
        left = BoundaryLineOf(g, b[1], b[6], mapping, side, true, true, R.left);
    const BoundaryLine right = BoundaryLineOf(g, b[2], b[5], mapping, side, true, false, R.right);

    const ProjectionScale scan = call.ScanScale();
    const ProjectionScale runScale = call.RunScale();
    AngleTerms scanAngles, runAngles;
    const AngleTerms* angles = InitAngles(&scanAngles, &runAngles, scan, runScale, true,
                                          camera.c00, camera.c02, call.geo.px, R.left, call.W);

    Run run{};
    // The colour ratio changes from draw to draw, and a cover has no use for it.
    run.Init(call, colorTables, angles, runScale, colorCorrect, coverRequest ? 0 : m_nColorRatio,
             band, SeamHalfWidth(call.source.width) / call.narrowing);
    run.c10 = c10;
    run.c12 = c12;
    const std::unique_ptr<double[]> columnTerms = ColumnTermsOf(run, R.left, call.W);
    run.columnTerms = columnTerms.get();
    const TableValues values(run.table);
    run.values = &values;

    const RowStarts starts(call, scan, scanAngles, c10, c12, band, fullSize);

    std::vector<int> nearLimits = NearLimitsFor(left, call, ringCopy, band);
    if (coverRequest) {
        FindCover(run, starts, nearLimits, band, *coverRequest);
        EndCall(source, call);
        return QLPROC_OK;
    }

    // Only a joint the registration could not fit is compared along its seam, and its
    // usual fade first: where the photos agree over it, as they do where the registration
    // only could not tell, the draw is the usual one and costs little more.
    SeamLowBand lowBand;
    SeamPlan plan;
    if (fullSize && call.narrowing > 1 && call.wideBand1 > band)
        ChooseSeam(run, NearLimitsFor(left, call, ringCopy, call.wideBand1), call.wideBand1,
                   &band, &nearLimits, &plan, &lowBand);

    const LineCover* later = fullSize ? m_laterCover : nullptr;
    auto drawRow = [&](int i) {
        const int y = R.top + i;
        const int xL = nearLimits[size_t(i)];
        const int xR = right.AtRow(y, 0);
        // What the next draw overwrites is left out: every run stops there.
        const int stop = later ? later->StopFor(y, R.right) : int(R.right);
        const int x = starts.First(y, xL, stop);
        if (x >= stop)
            return;
        CPoint at(x, y);
        const SeamLine seam = plan.Empty() ? SeamLine{0, run.half} : plan.At(y);
        if (starts.OnSeam(x, xL)) {
            at = MergeSeamless(run, CSize(std::min(xL + band, stop), 0), at, xL + seam.offset,
                               seam.half);
            if (!lowBand.Empty())
                lowBand.Spread(y, xL, SeamHalfWidth(call.source.width), seam, x, at.x,
                               call.TargetPixel(x, y));
        }
        MergeInternal(run, CSize(stop, R.bottom), at, xL, xR);
    };
    const int result = DrawLines(call, false, fullSize, drawRow);
    EndCall(source, call);
    return result;
}

void CVcyldrDib::FindCover(const Run& run, const RowStarts& starts,
                           const std::vector<int>& nearLimits, int band,
                           const CoverRequest& request) const
{
    const RenderCall& call = *run.call;
    const CRect& R = call.R;
    LineCover* cover = request.cover;
    cover->Reset(R.top, call.H);
    const int limit = std::min(int(R.right), request.limit);
    ForEachLine(call.H, [&](int i) {
        const int y = R.top + i;
        const int xL = nearLimits[size_t(i)];
        const int x = starts.First(y, xL, limit);
        if (x >= limit)
            return;
        // The seam run blends up to its end or the first pixel outside the source;
        // the interior run writes every pixel from there that maps.
        const int interior =
            starts.OnSeam(x, xL) ? FirstOutside(run, y, x, std::min(xL + band, limit)) : x;
        cover->Set(y, interior, FirstOutside(run, y, interior, limit));
    });
}

void CVcyldrDib::ChooseSeam(Run& run, std::vector<int> wide, int wideBand, int* band,
                            std::vector<int>* nearLimits, SeamPlan* plan,
                            SeamLowBand* lowBand)
{
    std::vector<int> earlierEnds(wide.size());
    for (size_t i = 0; i < wide.size(); ++i)
        earlierEnds[i] = wide[i] + wideBand;
    const bool planned = m_nSeamChoice == kSeamDecide
                             ? !UsualFadeAgrees(run, *nearLimits, earlierEnds)
                             : m_nSeamChoice == kSeamPlanned;
    m_nSeamChosen = planned ? kSeamPlanned : kSeamUsual;
    if (planned) {
        *band = wideBand;
        run.band = *band;
        nearLimits->swap(wide);
        *plan = PlanSeam(run, *nearLimits, *band, lowBand);
    }
}

int CVcyldrDib::FirstOutside(const Run& run, int y, int from, int to) const
{
    const RowPositions positions(run, y, from, to);
    if (positions.Xs() && from < to)
        return from + FirstPositionOutside(run.call->source, positions.Xs(), positions.Ys(),
                                           to - from);
    for (int x = from; x < to; ++x) {
        double cx, cy;
        int c, r;
        positions.At(x, &cx, &cy);
        if (!SampleBase(run.call->source, cx, cy, &c, &r))
            return x;
    }
    return std::max(from, to);
}

void CVcyldrDib::GatherStrip(const Run& run, const std::vector<int>& nearLimits, int before,
                             int after, const std::vector<int>& earlierEnds, bool colour,
                             SeamStrip* strip) const
{
    const RenderCall& call = *run.call;
    const CRect& R = call.R;
    const auto [lowest, highest] = std::minmax_element(nearLimits.begin(), nearLimits.end());
    const int from = std::max(int(R.left), *lowest - before);
    const int to = std::min(int(R.right), *highest + after);
    strip->Resize(from, R.top, to - from, call.H);
    if (colour) {
        strip->earlierColour.assign(3 * strip->earlier.size(), -1.0f);
        strip->laterColour.assign(3 * strip->later.size(), -1.0f);
    }
    ForEachLine(call.H, [&](int i) {
        const int y = R.top + i;
        const int nearLimit = nearLimits[size_t(i)];
        const int rowFrom = std::max(from, nearLimit - before);
        const int rowTo = std::min(to, nearLimit + after);
        if (rowTo <= rowFrom)
            return;
        const int earlierEnd = earlierEnds[size_t(i)];
        const RowPositions positions(run, y, rowFrom, rowTo);
        for (int x = rowFrom; x < rowTo; ++x) {
            const unsigned char* t = call.TargetPixel(x, y);
            const size_t i3 = 3 * (size_t(y - R.top) * size_t(strip->width) + size_t(x - from));
            // Past the seam run the photo overwrites the earlier pixels, and the draw
            // before may have left them out (when this photo's cover was ready in time):
            // the comparison takes only those the panorama keeps.
            if (x < earlierEnd && !IsEmptyPixel(t)) {
                strip->Earlier(x, y) = (t[0] + t[1] + t[2]) / 3.0f;
                if (colour)
                    std::copy(t, t + 3, strip->earlierColour.begin() + std::ptrdiff_t(i3));
            }
            double cx, cy;
            positions.At(x, &cx, &cy);
            SourceSample s;
            if (SampleSource(call.source, cx, cy, &s)) {
                int out[3];
                SwitchCorrect(run.table, run.colorCorrect == 1, s, out);
                strip->Later(x, y) = (out[0] + out[1] + out[2]) / 3.0f;
                if (colour)
                    std::copy(out, out + 3, strip->laterColour.begin() + std::ptrdiff_t(i3));
            }
        }
    });
}

bool CVcyldrDib::UsualFadeAgrees(const Run& run, const std::vector<int>& nearLimits,
                                 const std::vector<int>& earlierEnds) const
{
    const int reach = SeamPlan::UsualReach(run.half);
    SeamStrip strip;
    GatherStrip(run, nearLimits, reach, reach + 1, earlierEnds, false, &strip);
    return SeamPlan::UsualFadeAgrees(strip, run.call->R.top, nearLimits, run.half, ForEachLine);
}

SeamPlan CVcyldrDib::PlanSeam(const Run& run, const std::vector<int>& nearLimits, int band,
                              SeamLowBand* lowBand) const
{
    const RenderCall& call = *run.call;
    const CRect& R = call.R;
    if (band <= 1 || nearLimits.empty())
        return SeamPlan();
    // The compared patches and their search reach this far before the band and past
    // the earlier pixels' end (a row's near limit + band), and a few pixels more for
    // rows whose near limits differ within a patch's and a search's height.
    const int before = 36, after = 22, slant = 4;
    const auto [lowest, highest] = std::minmax_element(nearLimits.begin(), nearLimits.end());
    if (std::min(int(R.right), *highest + band + after + slant) <=
        std::max(int(R.left), *lowest - band - before - slant))
        return SeamPlan();
    std::vector<int> earlierEnds(nearLimits.size());
    for (size_t i = 0; i < nearLimits.size(); ++i)
        earlierEnds[i] = nearLimits[i] + band;
    SeamStrip strip;
    GatherStrip(run, nearLimits, band + before + slant, band + after + slant, earlierEnds, true,
                &strip);
    const bool earlier = std::any_of(strip.earlier.begin(), strip.earlier.end(),
                                     [](float g) { return g >= 0; });
    // A photo drawn over nothing has no seam to place.
    if (!earlier)
        return SeamPlan();
    // The plan's passes over the strip are few and long, one for each displacement tried.
    SeamPlan plan = SeamPlan::Make(strip, R.top, nearLimits, band, run.half, band, ForEachTask);
    // The photos' average difference passes over the usual fade's width.
    if (!plan.Empty())
        *lowBand = SeamLowBand::Make(strip, SeamHalfWidth(call.source.width));
    return plan;
}

CPoint CVcyldrDib::MergeSeamless(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit, int half) const
{
    const int stop = std::min(end.cx, int(run.call->R.right));
    const RowPositions positions(run, start.y, start.x, stop);
    if (positions.Xs() && start.x < stop) {
        const SeamRow row{&run.call->source, run.table, run.colorCorrect == 1, half};
        return CPoint(DrawSeamRow(row, nearLimit, start.x, stop, positions.Xs(), positions.Ys(),
                                  run.call->TargetPixel(start.x, start.y)),
                      start.y);
    }
    return CPoint(CylinderSeamRun(run.table, run.colorCorrect == 1, half, nearLimit, start.x,
                                  stop, RowAt(run, positions, start.y)),
                  start.y);
}

CPoint CVcyldrDib::MergeInternal(const Run& run, const CSize& end, const CPoint& start,
                                 int nearLimit, int farLimit) const
{
    const int stop = std::min(end.cx, int(run.call->R.right));
    const RowPositions positions(run, start.y, start.x, stop);
    if (positions.Xs() && start.x < stop) {
        const InteriorRow row{&run.call->source, run.table, run.values, run.colorCorrect == 1,
                              run.ratio, run.band};
        return CPoint(DrawInteriorRow(row, nearLimit, farLimit, start.x, stop, positions.Xs(),
                                      positions.Ys(), run.call->TargetPixel(start.x, start.y)),
                      start.y);
    }
    return CPoint(CylinderInteriorRun(run.table, run.colorCorrect == 1, run.ratio, run.band,
                                      nearLimit, farLimit, start.x, stop,
                                      RowAt(run, positions, start.y)),
                  start.y);
}
