// The seam warp: before an image is drawn it is bent inside a band around its seam with
// each reference neighbour, so that the features matched along the seam meet. A seam
// with the left neighbour shifts the pixels of each row, one with the upper neighbour
// those of each column; a three-line mesh (the two band edges fixed, the middle line
// through the control points) drives the mesh passes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "composition/CMergeAll.h"
#include "records/CParamBox.h"
#include "composition/WarpResample.h"
#include "composition/WarpTunable.h"
#include "dib/CDib.h"
#include "dib/DibPick.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "port/CObList.h"

namespace {

constexpr int kPointListBlock = 10;
constexpr int kSeamLeft = 0;  // seam with the left neighbour: a vertical line
constexpr int kSeamUpper = 1;

// The output as a plain copy of the source: 1, or 0 when the copy cannot be allocated.
signed char CopyInto(CDib* source, CDib* output)
{
    *output = *source;
    return source->m_hDib == 0 || output->m_hDib != 0 ? 1 : 0;
}

// Moves an image from one DIB object to another without copying its pixels.
void HandOver(CDib& from, CDib& to)
{
    to.SetDibHandle(from.m_hDib);
    from.EmptyDIB();
}

void TakeTransform(CGeometry& warp, const CGeometry& local)
{
    warp.SetTransform(local.GetTransform());
    warp.SetParam(local.GetParam());
}

struct SeamPlace {
    int direction;
    int position;
    int band;
};

// Scales a boundary coordinate from the base size to the working size, truncating.
bool ScaleToWork(int value, int work, int base, int* out)
{
    if (base == 0)
        return false;
    long long scaled = (long long)value * work / base;
    if (scaled < -(1LL << 30) || scaled > (1LL << 30))
        return false;
    *out = int(scaled);
    return true;
}

// A seam as a list of points in the warp's axes: "across" is the coordinate that
// crosses the seam, "along" the one that runs with it. A seam with the left neighbour
// runs along y; one with the upper neighbour along x.
struct SeamAxes {
    bool alongX;

    double Across(const CDoublePoint& p) const { return alongX ? p.y : p.x; }
    double Along(const CDoublePoint& p) const { return alongX ? p.x : p.y; }
    CDoublePoint Make(double across, double along) const
    {
        return alongX ? CDoublePoint(along, across) : CDoublePoint(across, along);
    }
};

// A control point that survived the filters: where it must appear (q, whole pixels,
// in the seam's axes) and where the feature lies in the image (image axes).
struct MeshEntry {
    int qAcross;
    int qAlong;
    CDoublePoint snd;
};

bool Within(double v, double low, double high) { return v >= low && v < high; }

constexpr double kMaxStretch = 2.0;

// The target of a feature at `from` between fixed band edges: the pieces on either side
// map [edge0, from] onto [edge0, target] and [from, edge1] onto [target, edge1], so a
// target inside both bounds below scales neither by more than kMaxStretch. Whole
// pixels, moved toward the feature.
int HeldTarget(int target, double from, int edge0, int edge1)
{
    const double lo = std::max(edge0 + (from - edge0) / kMaxStretch,
                               edge1 - (edge1 - from) * kMaxStretch);
    const double hi = std::min(edge0 + (from - edge0) * kMaxStretch,
                               edge1 - (edge1 - from) / kMaxStretch);
    if (lo > hi)  // a feature on a band edge: it stays where it is
        return int(from);
    if (target < lo)
        return int(std::ceil(lo));
    if (target > hi)
        return int(std::floor(hi));
    return target;
}

// Steps 1 to 7 of a one-seam warp: the control points on the line nearest the seam,
// mapped onto the image, sorted along the seam, closed off at both image edges and
// freed of repeats and of points that run backwards.
std::vector<MeshEntry> SeamEntries(CObList* points, CGeometry* geometry, int seam, int width,
                                   int height, const SeamAxes& axes)
{
    std::vector<MeshEntry> entries;
    std::vector<const CTwoDoublePoint*> pairs;
    for (POSITION pos = points->GetHeadPosition(); pos;) {
        auto* pair = static_cast<const CTwoDoublePoint*>(points->GetNext(pos));
        if (pair)
            pairs.push_back(pair);
    }
    if (pairs.empty())
        return entries;

    double line = axes.Across(pairs.front()->m_ptFst);
    for (const CTwoDoublePoint* pair : pairs)
        if (std::fabs(axes.Across(pair->m_ptFst) - seam) < std::fabs(line - seam))
            line = axes.Across(pair->m_ptFst);

    for (const CTwoDoublePoint* pair : pairs) {
        const CDoublePoint& fst = pair->m_ptFst;
        const CDoublePoint& snd = pair->m_ptSnd;
        if (!Within(fst.x, 4, width - 3) || !Within(fst.y, 4, height - 3) ||
            axes.Across(fst) != line)
            continue;
        CDoublePoint q;
        if (!geometry->GetPoint(fst, &q, MAPPING_PLANE))
            continue;
        // 3 < trunc(q) < size - 3, tested before truncating so no cast can overflow.
        if (!Within(q.x, 4, width - 3) || !Within(q.y, 4, height - 3) ||
            !Within(snd.x, 4, width - 3) || !Within(snd.y, 4, height - 3))
            continue;
        const CDoublePoint qi(double(int(q.x)), double(int(q.y)));
        entries.push_back({int(axes.Across(qi)), int(axes.Along(qi)), snd});
    }
    if (entries.empty())
        return entries;

    // Selection by smallest position along the seam; of equal ones the last goes first.
    std::vector<MeshEntry> sorted;
    while (!entries.empty()) {
        size_t pick = 0;
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].qAlong <= entries[pick].qAlong)
                pick = i;
        sorted.push_back(entries[pick]);
        entries.erase(entries.begin() + std::ptrdiff_t(pick));
    }

    const int alongEnd = (axes.alongX ? width : height) - 1;
    const MeshEntry first = sorted.front(), last = sorted.back();
    if (first.qAlong != 0)
        sorted.insert(sorted.begin(), {first.qAcross, 0, axes.Make(axes.Across(first.snd), 0)});
    if (last.qAlong != alongEnd)
        sorted.push_back({last.qAcross, alongEnd, axes.Make(axes.Across(last.snd), alongEnd)});

    // Repeats of a feature position; the entry that moves up into a removed one's
    // place is passed over, as the filter always has.
    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = i + 1; j < sorted.size(); ++j)
            if (sorted[j].snd.x == sorted[i].snd.x && sorted[j].snd.y == sorted[i].snd.y)
                sorted.erase(sorted.begin() + std::ptrdiff_t(j));

    // Feature positions must advance along the seam; the same pass-over applies.
    for (size_t k = 1; k < sorted.size(); ++k)
        if (!(axes.Along(sorted[k].snd) > axes.Along(sorted[k - 1].snd)))
            sorted.erase(sorted.begin() + std::ptrdiff_t(k));
    return sorted;
}

// Where the seam with the neighbour of a slot lies at the working size: the right
// edge of a left neighbour (boundary point b2) or the bottom edge of an upper one (b4).
bool FindSeam(const CMergeAll& composer, CParamBox* record, int slot, const CSize& size,
              const CSize& base, int percent, SeamPlace* seam)
{
    const CPoint* ref = record->m_ppRefArrange ? record->m_ppRefArrange[slot] : nullptr;
    if (!ref || !composer.m_ppParamBox || ref->x < 0 || ref->x >= composer.m_nHorNoOfImg ||
        ref->y < 0 || ref->y >= composer.m_nVerNoOfImg)
        return false;
    CParamBox* neighbour = composer.m_ppParamBox[ref->y * composer.m_nHorNoOfImg + ref->x];
    if (!neighbour || !neighbour->m_pBoundary)
        return false;
    if (ref->x == record->m_ptArrange.x - 1) {
        seam->direction = kSeamLeft;
        seam->band = size.cx * percent / 100;
        return ScaleToWork(neighbour->m_pBoundary[2].x, size.cx, base.cx, &seam->position);
    }
    seam->direction = kSeamUpper;
    seam->band = size.cy * percent / 100;
    return ScaleToWork(neighbour->m_pBoundary[4].y, size.cy, base.cy, &seam->position);
}

// The three-line mesh of a seam: rows x cols knots, each with its source and
// destination position.
struct SeamMesh {
    int rows = 0, cols = 0;
    std::vector<double> sx, sy, dx, dy;
};

// Steps 8 and 9: the band around the entries and the three-line mesh, for an image of
// width x height; false when no control point is left to drive it.
bool MakeSeamMesh(CObList* points, CGeometry* geometry, int seam, int band, int width,
                  int height, const SeamAxes& axes, SeamMesh* mesh)
{
    std::vector<MeshEntry> entries = SeamEntries(points, geometry, seam, width, height, axes);
    if (entries.empty())
        return false;

    // The warp may bend an image to meet its neighbour, never stretch it: a pair model
    // that does not hold (a focal length far off) asks for shifts that, squeezed into a
    // narrow band, smear a strip of the image across the seam. The shift is capped at
    // the band's width, the band widened to give it room, and each point held where
    // neither side of it stretches or squeezes by more than kMaxStretch; what is left
    // over stays a visible misfit.
    double low = entries.front().qAcross, high = low, largest = 0;
    for (const MeshEntry& e : entries) {
        low = std::min({low, double(e.qAcross), axes.Across(e.snd)});
        high = std::max({high, double(e.qAcross), axes.Across(e.snd)});
        largest = std::max(largest, std::fabs(e.qAcross - axes.Across(e.snd)));
    }
    const double shift = std::min(largest, double(std::max(band, 1)));
    const int half = std::max(band / 2, int(std::ceil(shift / (kMaxStretch - 1))));
    const int acrossSize = axes.alongX ? height : width;
    const int edge0 = std::max(3, int(low) - half);
    int edge1 = int(high) + half;
    if (edge1 >= acrossSize - 3)
        edge1 = acrossSize - 4;
    for (MeshEntry& e : entries)
        e.qAcross = HeldTarget(e.qAcross, axes.Across(e.snd), edge0, edge1);

    // Mesh line 0 and 2 are the band's edges, line 1 runs through the entries; the
    // lines run down the mesh columns for a vertical seam and along its rows otherwise.
    const int count = int(entries.size());
    mesh->rows = axes.alongX ? 3 : count;
    mesh->cols = axes.alongX ? count : 3;
    const size_t knots = size_t(mesh->rows * mesh->cols);
    mesh->sx.assign(knots, 0);
    mesh->sy.assign(knots, 0);
    mesh->dx.assign(knots, 0);
    mesh->dy.assign(knots, 0);
    for (int k = 0; k < count; ++k) {
        const MeshEntry& e = entries[size_t(k)];
        const CDoublePoint source3[3] = {axes.Make(edge0, e.qAlong), e.snd,
                                         axes.Make(edge1, e.qAlong)};
        const CDoublePoint target3[3] = {source3[0], axes.Make(e.qAcross, e.qAlong),
                                         source3[2]};
        for (int l = 0; l < 3; ++l) {
            const size_t at =
                axes.alongX ? size_t(l * mesh->cols + k) : size_t(k * mesh->cols + l);
            mesh->sx[at] = source3[l].x;
            mesh->sy[at] = source3[l].y;
            mesh->dx[at] = target3[l].x;
            mesh->dy[at] = target3[l].y;
        }
    }
    return true;
}

// Steps 8 to 10: the mesh and the mesh pass from the source into the output.
int WarpAlongSeam(CDib* source, const DibPick* pick, CObList* points, CGeometry* geometry,
                  int seam, int band, CDib* output, const SeamAxes& axes)
{
    if (!source || !points || !geometry || !output)
        return 0;
    const CSize size = pick ? CSize(int(pick->columns.size()), int(pick->rows.size()))
                            : source->GetDimensions();
    const CSize outSize = output->GetDimensions();
    if (size.cx <= 0 || size.cy <= 0 || outSize.cx != size.cx || outSize.cy != size.cy)
        return 0;
    const int width = size.cx, height = size.cy;
    SeamMesh mesh;
    if (!MakeSeamMesh(points, geometry, seam, band, width, height, axes, &mesh))
        return 0;
    double* sx = mesh.sx.data();
    double* sy = mesh.sy.data();
    double* dx = mesh.dx.data();
    double* dy = mesh.dy.data();
    if (!pick) {
        int (*pass)(unsigned long, unsigned long, double*, double*, double*, double*, int, int,
                    int, int) = &CMergeAll::warpX_mesh_partial;
        if (axes.alongX)
            pass = &CMergeAll::warpY_mesh_partial;
        return pass(source->m_hDib, output->m_hDib, sx, sy, dx, dy, height, width, mesh.rows,
                    mesh.cols);
    }
    DibView in;
    if (!OpenWarpSource(source->m_hDib, pick, &in))
        return 0;
    int (*pass)(const DibView&, unsigned long, double*, double*, double*, double*, int, int,
                int, int) = &CMergeAll::warpX_mesh_partial;
    if (axes.alongX)
        pass = &CMergeAll::warpY_mesh_partial;
    return pass(in, output->m_hDib, sx, sy, dx, dy, height, width, mesh.rows, mesh.cols);
}

// The same bend made in the image the view sees, as large as the geometry: 1 bent, 0 not
// (the image as it was), -1 out of memory.
int BendAlongSeamInPlace(const DibView& image, CObList* points, CGeometry* geometry, int seam,
                         int band, const SeamAxes& axes)
{
    const CSize size = geometry->GetDimensions();
    if (image.width <= 0 || image.height <= 0 || size.cx != image.width ||
        size.cy != image.height)
        return 0;
    SeamMesh mesh;
    if (!MakeSeamMesh(points, geometry, seam, band, image.width, image.height, axes, &mesh))
        return 0;
    auto pass = axes.alongX ? &CMergeAll::warpY_mesh_inplace : &CMergeAll::warpX_mesh_inplace;
    return pass(image, mesh.sx.data(), mesh.sy.data(), mesh.dx.data(), mesh.dy.data(),
                image.height, image.width, mesh.rows, mesh.cols);
}

// How a bend ended: the image is bent, it needs no bend (or its bend could not be made),
// or memory ran out.
enum class Bend { Bent, Unbent, Failed };

// What one seam's bend came to.
enum class SeamBend { Done, NotDone, NoMemory };

// The seam bends of an image in turn, each handed to bend(points, warp, seam, second):
// the seam with its reference and then, off the ring, the seam with a second reference,
// which bends the first result once more. The image is bent once the first is done.
template <class BendSeam>
Bend BendSeams(CMergeAll& m, CParamBox* record, int percent, const CSize& size,
               unsigned short selector, BendSeam&& bend)
{
    const int slot = selector == QLDEF_360 ? 1 : 0;
    CGeometry* local = record->m_ppLcGeometry ? record->m_ppLcGeometry[slot] : nullptr;
    CTwoPointList* list = record->m_ppWarpPntList ? record->m_ppWarpPntList[slot] : nullptr;
    // An image without a reference (the first of a stitch) has nothing to meet.
    if (!WARP || !list || !local)
        return Bend::Unbent;

    const CSize base = local->GetBaseSize();
    CGeometry warp(size, m.m_pdbFocalLength);
    TakeTransform(warp, *local);

    SeamPlace seam;
    if (!FindSeam(m, record, slot, size, base, percent, &seam))
        return Bend::Unbent;

    CObList points(kPointListBlock);
    if (m.MakeWarpPoint(list, &points, &warp, seam.direction, seam.position) != 1) {
        CMergeAll::EmptyWarpPointList(&points);
        return Bend::Unbent;
    }
    const SeamBend first = bend(&points, &warp, seam, false);
    CMergeAll::EmptyWarpPointList(&points);
    if (first != SeamBend::Done)
        return first == SeamBend::NoMemory ? Bend::Failed : Bend::Unbent;

    CGeometry* second = record->m_ppLcGeometry[1];
    CTwoPointList* secondList = record->m_ppWarpPntList[1];
    if (selector == QLDEF_360 || !WARP || !secondList || !second)
        return Bend::Bent;
    TakeTransform(warp, *second);
    if (!FindSeam(m, record, 1, size, base, percent, &seam) ||
        m.MakeWarpPoint(secondList, &points, &warp, seam.direction, seam.position) != 1) {
        CMergeAll::EmptyWarpPointList(&points);
        return Bend::Bent;
    }
    const SeamBend then = bend(&points, &warp, seam, true);
    CMergeAll::EmptyWarpPointList(&points);
    return then == SeamBend::NoMemory ? Bend::Failed : Bend::Bent;
}

bool KnownSeam(const SeamPlace& seam)
{
    return seam.direction == kSeamLeft || seam.direction == kSeamUpper;
}

// GetWarpImg without its copies: source is the image at the working size, or the
// original that pick reduces to it.
Bend BendImage(CMergeAll& m, CDib* source, const DibPick* pick, CParamBox* record,
               int percent, CDib* output, const CSize& size, unsigned short selector)
{
    output->FreeDIB();
    if (!source || !record)
        return Bend::Failed;
    return BendSeams(m, record, percent, size, selector,
                     [&](CObList* points, CGeometry* warp, const SeamPlace& seam, bool second) {
        if (!second) {
            if (!output->Create(warp->GetDimensions(), 24))
                return SeamBend::NoMemory;
            if (!KnownSeam(seam) ||
                WarpAlongSeam(source, pick, points, warp, seam.position, seam.band, output,
                              SeamAxes{seam.direction == kSeamUpper}) != 1) {
                output->FreeDIB();
                return SeamBend::NotDone;
            }
            return SeamBend::Done;
        }
        CDib firstResult;
        HandOver(*output, firstResult);
        if (!output->Create(warp->GetDimensions(), 24))
            return SeamBend::NoMemory;
        if (m.MakeWarpImgBound(&firstResult, points, warp, seam.position, seam.band,
                               seam.direction, output, 0) != 1) {
            HandOver(firstResult, *output);
            return SeamBend::NotDone;
        }
        return SeamBend::Done;
    });
}

}  // namespace

signed char CMergeAll::GetWarpImg(CDib* source, CParamBox* record, const int& percent,
                                  CDib* output, const CSize& size,
                                  const unsigned short& selector)
{
    if (!output)
        return 0;
    switch (BendImage(*this, source, nullptr, record, percent, output, size, selector)) {
    case Bend::Bent:
        return 1;
    case Bend::Unbent:
        return CopyInto(source, output);
    case Bend::Failed:
        break;
    }
    return 0;
}

int CMergeAll::BendInPlace(CDib* image, const DibPick* pick, CParamBox* record,
                           const int& percent, const CSize& size, const unsigned short& selector)
{
    if (!image || !record)
        return 0;
    DibView view;
    if (!OpenWarpSource(image->m_hDib, pick, &view))
        return -1;
    const Bend bend = BendSeams(*this, record, percent, size, selector,
                                [&](CObList* points, CGeometry* warp, const SeamPlace& seam, bool) {
        if (!KnownSeam(seam))
            return SeamBend::NotDone;
        const int bent = BendAlongSeamInPlace(view, points, warp, seam.position, seam.band,
                                              SeamAxes{seam.direction == kSeamUpper});
        return bent == 1 ? SeamBend::Done : bent == 0 ? SeamBend::NotDone : SeamBend::NoMemory;
    });
    switch (bend) {
    case Bend::Bent:
        return 1;
    case Bend::Unbent:
        return -1;
    case Bend::Failed:
        break;
    }
    return 0;
}

int CMergeAll::MakeWarpImgBound(CDib* source, CObList* points, CGeometry* geometry, int seam,
                                int band, int direction, CDib* output, unsigned short fallback)
{
    switch (direction) {
    case kSeamLeft:
        return MakeWarpImgBound_H(source, points, geometry, seam, band, output);
    case kSeamUpper:
        return MakeWarpImgBound_V(source, points, geometry, seam, band, output);
    default:
        return fallback;
    }
}

int CMergeAll::MakeWarpImgBound_H(CDib* source, CObList* points, CGeometry* geometry, int seam,
                                  int band, CDib* output)
{
    return WarpAlongSeam(source, nullptr, points, geometry, seam, band, output, SeamAxes{false});
}

int CMergeAll::MakeWarpImgBound_V(CDib* source, CObList* points, CGeometry* geometry, int seam,
                                  int band, CDib* output)
{
    return WarpAlongSeam(source, nullptr, points, geometry, seam, band, output, SeamAxes{true});
}
