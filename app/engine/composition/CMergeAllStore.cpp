// The composer's full-size pass: the cropped panorama at the user's size, drawn from
// the original BMP files one image at a time.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "DibHeader.h"
#include "GlobalMemory.h"
#include "composition/CMergeAll.h"
#include "records/CParamBox.h"
#include "composition/MergeAllPassSupport.h"
#include "composition/PhotosAhead.h"
#include "dib/CDib.h"
#include "dib/DibPick.h"
#include "dib/JpegOriginal.h"
#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"
#include "renderers/CRenderDib.h"
#include "renderers/LineCover.h"
#include "threads/LinePool.h"
#include "threads/SerialWorker.h"

using namespace mergeall;

namespace {

// A placement edge this close to the output edge is moved onto it, so that rounding
// of the scaled placement leaves no unpainted line along the border.
constexpr int kSnapDistance = 9;
constexpr unsigned short kFirstReport = 5;
constexpr double kImagesSpan = 90.0;
constexpr int kLastReport = 95;
// Photos up to this size in memory, about 5 megapixels, are drawn with the next one
// prepared beforehand (see Run); for larger ones the photo held the longer costs more
// memory than leaving out its pixels saves time.
constexpr int64_t kCoveredPhotoBytes = int64_t(16) << 20;

// The bytes of a 24-bit picture of this size, rows padded as the DIBs pad them.
int64_t PixelBytes(const CSize& size)
{
    return int64_t(DibRowBytes(uint32_t(std::max(0, size.cx)), 24)) * std::max(0, size.cy);
}

void SnapEdge(int32_t& edge, int32_t target)
{
    if (std::abs(edge - target) <= kSnapDistance)
        edge = target;
}

// Brings a loaded original to the size it is drawn at. At its own size the loaded block
// is taken over rather than copied: it is a full-size image.
bool Scale(const CParamBox& b, const CSize& size, CDib& file, CDib& scaled)
{
    bool ok;
    if (size == b.m_sizeOrg && file.GetDimensions() == size) {
        scaled.SetDibHandle(file.m_hDib);
        scaled.m_nBitsOffset = file.m_nBitsOffset;
        file.EmptyDIB();
        ok = scaled.m_hDib != 0;
    } else {
        ok = scaled.Create(file, size);
    }
    file.FreeDIB();
    return ok;
}

// O takes over an image's placement: its transform and parameters, and a camera
// matrix corrected by M when one is given.
void GiveOutput(CGeometry& o, const CGeometry& g, const CMatrix* m, const CGeometry& camera)
{
    o.SetTransform(g.GetTransform());
    o.SetParam(g.GetParam());
    if (m) {
        const CMatrix product = *m * *camera.GetCamMatrix();
        o.GetCamMatrix()->SetData(product.m_pData);
    }
}

// O as a draw is to see it: a geometry's copy leaves out the camera matrix, which bends
// the ring.
void TakeSnapshot(CGeometry& snapshot, const CGeometry& o)
{
    snapshot = o;
    CopyCamera(snapshot, o);
}

// One photo's draw of the pass, planned before any is drawn, so that the next photo can
// be loaded and bent while the one before it draws: nothing a draw writes changes what
// the photos after it are drawn with.
struct PlannedDraw {
    CParamBox* record = nullptr;
    CSize drawSize;
    bool warped = false;
    CGeometry output;  // the output geometry as this photo is drawn with it
    ColorTables tables;
    int side = 0;
    CSize frameSize;
    CRect clip;            // where the photo may draw; the closing copy is not clipped
    bool closing = false;  // the ring's closing copy, drawn before the first photo
    int index = 0;         // the photo's place in the pass
};

// A photo loaded and, where it is warped, bent: ready to be drawn. The bend is made in
// the loaded pixels, which the pass has no other use for.
struct PreparedPhoto {
    PreparedPhoto() = default;
    PreparedPhoto(const PreparedPhoto&) = delete;  // drawn points into the photo itself
    PreparedPhoto& operator=(const PreparedPhoto&) = delete;

    CDib file;    // the original, drawn through the pick when nothing else is drawn
    CDib scaled;  // the photo at its drawing size, where no pick serves
    DibPick pick;
    CDib* drawn = nullptr;  // scaled; none: the file through the pick
    int status = QLPROC_OK;
};

// Where the pass draws: the output geometry at the drawing scale, the panorama's rectangle
// in it and, for a crop over the whole ring, the stretch that makes one turn span the
// output width.
struct OutputFrame {
    OutputFrame(const CSize& orgSize, const double* focal) : o(orgSize, focal), ring(3, 3, nullptr)
    {
    }

    CGeometry o;
    double scale = 0;
    CSize scaled;
    CRect scaledRect;
    CRect dst;
    CMatrix ring;
};

class StorePass {
public:
    explicit StorePass(CMergeAll& owner) : m(owner) {}
    int Run(const CRect& crop, const CSize& size, const CSize& orgSize, const CRect& prevRect,
            CSize* angles, const double* params, QLPROC_PROGRESS_CALLBACK callback);

private:
    class PhotoQueue;

    // The output geometry at the scale that brings the crop to the user's size, and the
    // panorama's rectangle in it.
    int FrameOutput(const CGeometry& w0, const CRect& crop, const CSize& size,
                    const CSize& orgSize, const CRect& prevRect, OutputFrame* f) const;
    // A crop over the whole ring is stretched so that one turn spans the output width
    // exactly; origin.x moves to the turn's start.
    void StretchRing(const CSize& size, OutputFrame* f, CPoint* origin) const;
    // Every photo's draw in the order they are drawn; see PlannedDraw.
    void PlanDraws(OutputFrame& f, std::deque<PlannedDraw>* plan) const;
    // The ring's closing copy before the first column of a row; false where the ring has
    // no closing geometry, which leaves the row's first photo out as well.
    bool PlanClosingCopy(OutputFrame& f, int i, std::deque<PlannedDraw>* plan) const;
    // Photo i at column c, row r, where it reaches into the panorama.
    void PlanPhoto(OutputFrame& f, int i, int c, int r, std::deque<PlannedDraw>* plan) const;
    // How many photos are prepared ahead of the draws (see DrawInTurn).
    size_t PhotosAheadFor(const std::deque<PlannedDraw>& plan, bool covered,
                          const CSize& size) const;
    // The planned draws onto the panorama's blank, with their progress reports.
    int DrawInTurn(std::deque<PlannedDraw>& plan, const OutputFrame& f, const CSize& size,
                   QLPROC_PROGRESS_CALLBACK callback);
    // The progress after draw d; false when the user cancelled.
    bool ReportDrawn(const PlannedDraw& d, QLPROC_PROGRESS_CALLBACK callback);
    // Whether the photo, of size original, is drawn from its original through *pick
    // rather than from a copy at its drawing size (see BentInACopy).
    bool DrawnThroughPick(const PlannedDraw& d, const CSize& original, DibPick* pick) const;
    // Loads the photo, brings it to its drawing size and bends it there; touches
    // nothing the draws write, so that it may run beside one.
    void Prepare(const PlannedDraw& d, PreparedPhoto& p) const;
    // The prepared photo into the renderer; 0 or the renderer's non-zero result, 5 when
    // a copy could not be made.
    int Draw(PlannedDraw& d, PreparedPhoto& p);
    // What the prepared photo's draw will overwrite up to `limit` along the lines of the
    // panorama at `panorama`; the cover stays empty when it cannot be told. Touches
    // nothing the draws write, so that it may run beside one.
    void Cover(const PlannedDraw& d, PreparedPhoto& p, const CRect& panorama, int limit,
               LineCover* cover) const;

    CMergeAll& m;
    bool m_renderer = false;  // the target is a renderer, which can draw through a pick
    QLPROC_PREVIEW_CALLBACK m_rendererProgress = nullptr;
    unsigned short m_p = 0;
    unsigned short m_step = 0;
    // The pass's settings, taken once.
    int m_last = 0;
    const double* m_params = nullptr;
    bool m_scan = false, m_panning = false, m_ringCylinder = false, m_grid = false;
    MergePassShape m_shape{};
    CParamBox* m_closing = nullptr;  // a ring's closing photo
};

// Whether a photo drawn through a pick of single pixels is bent in a copy at its drawing
// size rather than in place: an enlarged photo's bend has more pixels to write than the
// original holds, and a pixel read for two would be bent twice.
bool BentInACopy(const PlannedDraw& d, const DibPick& pick)
{
    return d.warped && PickRepeats(pick);
}

bool StorePass::DrawnThroughPick(const PlannedDraw& d, const CSize& original, DibPick* pick) const
{
    return m_renderer && SinglePixelPick(original, d.drawSize, pick) && !BentInACopy(d, *pick);
}

void StorePass::Prepare(const PlannedDraw& d, PreparedPhoto& p) const
{
    CParamBox& b = *d.record;
    const char* path = b.m_strFileName.GetString();
    // A JPEG original bent in a copy (BentInACopy) is decoded straight into the copy:
    // the one Scale would make, without the original held beside it.
    DibPick enlarging;
    if (SinglePixelPick(b.m_sizeOrg, d.drawSize, &enlarging) && BentInACopy(d, enlarging) &&
        jpegoriginal::IsJpegFile(path)) {
        // A photograph no longer of its registered size is not drawn, as below.
        if (!jpegoriginal::ReadDibPicked(path, b.m_sizeOrg.cx, b.m_sizeOrg.cy, enlarging, &p.scaled)) {
            p.status = QLPROC_ERR_MEMORY;
            return;
        }
    } else {
        // An original that is the user's own photograph may have changed since the stitch
        // began: one no longer of the size it was registered at is not drawn.
        if (!p.file.LoadDIB(b.m_strFileName) || p.file.GetDimensions() != b.m_sizeOrg) {
            p.file.FreeDIB();
            p.status = QLPROC_ERR_MEMORY;
            return;
        }
        // A photo drawn within a pixel or so of its own size is the original with a few
        // rows and columns left out: the renderer and the bend read those pixels of the
        // original through the pick instead of a reduced copy.
        if (DrawnThroughPick(d, p.file.GetDimensions(), &p.pick)) {
            if (d.warped && m.BendInPlace(&p.file, &p.pick, &b, kWarpBandPercent,
                                          d.output.GetBaseSize(), 0) == 0)
                p.status = QLPROC_ERR_MEMORY;
            return;
        }
        if (!Scale(b, d.drawSize, p.file, p.scaled)) {
            p.status = QLPROC_ERR_MEMORY;
            return;
        }
    }
    p.drawn = &p.scaled;
    if (d.warped && m.BendInPlace(&p.scaled, nullptr, &b, kWarpBandPercent,
                                  d.output.GetBaseSize(), 0) == 0)
        p.status = QLPROC_ERR_MEMORY;
}

int StorePass::Draw(PlannedDraw& d, PreparedPhoto& p)
{
    if (p.status != QLPROC_OK)
        return p.status;
    CParamBox& b = *d.record;
    CDib& target = *m.m_pMergeDib;
    target.m_nColorRatio = b.m_nColorRatio;
    // A photo drawn alone takes the seam its draw among the others took.
    const bool alone = m.State().drawAlone >= 0;
    NarrowSeamsFor(target, b);
    ChooseSeamsFor(target, b, alone);
    target.SetProgress(m_rendererProgress, m_p, m_step);
    const int mapping = m.m_wMapping;
    const int columns = m.m_nHorNoOfImg;
    const int rows = m.m_nVerNoOfImg;
    const CRect* clip = d.closing ? nullptr : &d.clip;
    const int result =
        p.drawn ? target.Merge2(*p.drawn, &d.output, d.tables.table, mapping, d.side,
                                b.m_pBoundary, columns, rows, b.m_ptArrange, d.frameSize, clip,
                                m.m_chAdjust, m.m_wMergeDir)
                : static_cast<CRenderDib&>(target).Merge2Picked(
                      p.file, p.pick, &d.output, d.tables.table, mapping, d.side, b.m_pBoundary,
                      columns, rows, b.m_ptArrange, d.frameSize, clip, m.m_chAdjust,
                      m.m_wMergeDir);
    const int chosen = m_renderer ? static_cast<CRenderDib&>(target).m_nSeamChosen
                                  : CRenderDib::kSeamDecide;
    if (!alone && chosen != CRenderDib::kSeamDecide)
        b.m_chSeamPlanned = static_cast<signed char>(chosen);
    p.file.FreeDIB();
    p.scaled.FreeDIB();
    return result;
}

void StorePass::Cover(const PlannedDraw& d, PreparedPhoto& p, const CRect& panorama,
                      int limit, LineCover* cover) const
{
    cover->Reset(0, 0);
    if (!m_renderer || p.status != QLPROC_OK)
        return;
    CParamBox& b = *d.record;
    auto& target = static_cast<CRenderDib&>(*m.m_pMergeDib);
    // The photo's seam narrowing goes with the request and is not set on the renderer,
    // whose own is the narrowing of the draw that may be going on beside this.
    // A copy, since the renderer takes a geometry it may change and the draw gets this one.
    CGeometry output;
    TakeSnapshot(output, d.output);
    const CRect* clip = d.closing ? nullptr : &d.clip;
    const int found = target.CoverOf(p.drawn ? *p.drawn : p.file, p.drawn ? nullptr : &p.pick,
                                     &output, m.m_wMapping, d.side, b.m_pBoundary,
                                     int(m.m_nHorNoOfImg), int(m.m_nVerNoOfImg), b.m_ptArrange,
                                     d.frameSize, clip, m.m_wMergeDir, panorama, limit,
                                     SeamNarrowingOf(b), cover);
    if (found != QLPROC_OK)
        cover->Reset(0, 0);
}

// The photos of the plan as the draws take them, each with its cover where the photo
// before it is drawn with one: prepared in its turn, or ahead on a thread of its own.
class StorePass::PhotoQueue {
public:
    PhotoQueue(const StorePass& pass, const std::deque<PlannedDraw>& plan, bool covered,
               size_t ahead, const CRect& panorama)
        : m_pass(pass), m_plan(plan), m_covered(covered), m_panorama(panorama),
          m_photos(plan.size()), m_covers(plan.size()), m_ticket(plan.size(), kUnasked),
          m_aside(ahead > 0 ? ahead + 1 : 0)
    {
    }

    // Photo j on its aside thread, when it has none yet.
    void AskAhead(size_t j)
    {
        if (!m_aside.empty() && j < m_plan.size() && m_ticket[j] == kUnasked)
            m_ticket[j] = m_aside[j % m_aside.size()].Post([this, j] { Prepare(j); });
    }
    // Photo j prepared, waiting for its thread or preparing it here.
    PreparedPhoto& Ready(size_t j)
    {
        if (m_ticket[j] >= 0)
            m_aside[j % m_aside.size()].Wait(m_ticket[j]);
        else if (m_ticket[j] != kReady)
            Prepare(j);
        m_ticket[j] = kReady;
        return m_photos[j];
    }
    // The cover of photo k + 1 for the draw of photo k, where it is at hand by then.
    const LineCover* LaterCover(size_t k)
    {
        if (m_covered && k + 1 < m_plan.size() && AtHand(k + 1)) {
            Ready(k + 1);  // what its preparation threw is thrown now
            if (!m_covers[k + 1].Empty())
                return &m_covers[k + 1];
        }
        return nullptr;
    }
    void ResetCover(size_t j) { m_covers[j].Reset(0, 0); }

private:
    // Per photo: its task number on aside thread j % m_aside.size(); -1 when there is no
    // thread for it, to be prepared in its turn; or one of these. The photo the draws wait
    // for and the `ahead` after it each have a thread of their own.
    static constexpr long kUnasked = -2, kReady = -3;

    // The photo, and its cover where the photo before it is drawn with one; the ring's
    // closing copy has no clip to bound what it draws.
    void Prepare(size_t j)
    {
        m_pass.Prepare(m_plan[j], m_photos[j]);
        if (m_covered && j > 0 && !m_plan[j - 1].closing)
            m_pass.Cover(m_plan[j], m_photos[j], m_panorama, m_plan[j - 1].clip.right,
                         &m_covers[j]);
    }
    // Whether photo j can be had without waiting for an aside thread.
    bool AtHand(size_t j) const
    {
        return m_ticket[j] < 0 || m_aside[j % m_aside.size()].Done(m_ticket[j]);
    }

    const StorePass& m_pass;
    const std::deque<PlannedDraw>& m_plan;
    const bool m_covered;
    const CRect m_panorama;
    std::deque<PreparedPhoto> m_photos;
    std::deque<LineCover> m_covers;  // photo j's, for the draw of photo j - 1
    std::vector<long> m_ticket;
    // After what their tasks use: they end first.
    std::deque<platform::SerialWorker> m_aside;
};

// Angles of view of the crop, whole degrees.
void ReportAngles(CGeometry& w0, const CRect& crop, CSize* angles)
{
    double ax = 0, ay = 0, sw = 0, sh = 0;
    w0.GetAnglePitch(&ax, &ay);
    w0.GetSnrSize(&sw, &sh);
    const CSize dim0 = w0.GetDimensions();
    if (angles && dim0.cx > 0 && dim0.cy > 0) {
        angles->cx = int(RADtoDEG(double(crop.right - crop.left) * sw / dim0.cx * ax));
        angles->cy = int(RADtoDEG(double(crop.bottom - crop.top) * sh / dim0.cy * ay));
    }
}

int StorePass::FrameOutput(const CGeometry& w0, const CRect& crop, const CSize& size,
                           const CSize& orgSize, const CRect& prevRect, OutputFrame* f) const
{
    const int64_t prevWidth = int64_t(prevRect.right) - prevRect.left;
    const int64_t cropWidth = int64_t(crop.right) - crop.left;
    // Scale from the crop's width at original resolution; the product is taken in 64
    // bits so that wide panoramas do not wrap.
    const CPoint cropOrigin(crop.left + prevRect.left, crop.top + prevRect.top);
    const uint64_t orgCropWidth = uint64_t(cropWidth) * m.State().dwOrgWidth / uint64_t(prevWidth);
    if (orgCropWidth == 0)
        return QLPROC_ERR_ARGUMENT;
    f->scale = double(size.cx) / double(orgCropWidth);
    f->scaled = CSize(int(orgSize.cx * f->scale), int(orgSize.cy * f->scale));
    const CSize& scaled = f->scaled;

    if (m_scan)
        f->o.SetDimensions(scaled, scaled, scaled, 4);
    else
        f->o.SetDimensions(scaled, m.m_pdbFocalLength);
    f->scaledRect = CRect(0, 0, scaled.cx, scaled.cy);
    CPoint origin = f->o.GetResizePoint2(w0.GetBaseSize(), cropOrigin);
    if (m_ringCylinder && cropWidth == prevWidth && m_closing && m_closing->m_ppLcGeometry[1] &&
        m_closing->m_pWlGeometry)
        StretchRing(size, f, &origin);
    f->dst = CRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    return QLPROC_OK;
}

void StorePass::StretchRing(const CSize& size, OutputFrame* f, CPoint* origin) const
{
    CGeometry& o = f->o;
    const int mapping = m.m_wMapping;
    const CPoint middle(f->scaled.cx / 2, 0);
    o.SetParam(m_params);
    o.SetTransform(nullptr);
    o.Multiply2(m_closing->m_ppLcGeometry[1], &o);
    CPoint p1;
    o.GetPointInv2(middle, &p1, mapping, -1);
    origin->x = p1.x;
    o.SetParam(m_params);
    o.SetTransform(nullptr);
    o.Multiply2(m_closing->m_pWlGeometry, &o);
    CPoint p2;
    o.GetPointInv2(middle, &p2, mapping, 1);
    double sx = 0, sy = 0;
    o.GetConvSnrPoint(p1, &sx, &sy);
    const double k = double(p2.x - p1.x) / size.cx;
    f->ring.SetDataAt(0, 0, k);
    f->ring.SetDataAt(0, 2, (1 - k) * sx);
}

bool StorePass::PlanClosingCopy(OutputFrame& f, int i, std::deque<PlannedDraw>* plan) const
{
    CGeometry* ringGeometry = m_closing ? m_closing->m_ppLcGeometry[1] : nullptr;
    if (!ringGeometry)
        return false;
    CGeometry& o = f.o;
    CGeometry g;
    BuildRingGeometry(g, *ringGeometry, m_params, m_panning, false);
    GiveOutput(o, g, &f.ring, *ringGeometry);
    CRect rect;
    o.GetRectInv(f.scaledRect, &rect, m.m_wMapping, -1);
    if (Intersects(rect, f.dst) && m.State().drawAlone < 0) {
        PlannedDraw& d = plan->emplace_back();
        d.record = m_closing;
        d.drawSize = f.scaled;
        d.warped = true;
        TakeSnapshot(d.output, o);
        d.tables = RingTables(*m_closing);
        d.side = -1;
        d.frameSize = ringGeometry->GetDimensions();
        d.closing = true;
        d.index = i;
    }
    return true;
}

void StorePass::PlanPhoto(OutputFrame& f, int i, int c, int r,
                          std::deque<PlannedDraw>* plan) const
{
    CParamBox* record = m.m_ppParamBox[i];
    CGeometry* whole = record ? record->m_pWlGeometry : nullptr;
    if (!whole)
        return;
    CGeometry& o = f.o;
    CParamBox& b = *record;
    CGeometry g;
    BuildImageGeometry(g, *whole, m_params, m_scan, false);
    CSize drawSize = f.scaled;
    if (m_scan) {
        drawSize = CSize(int(b.m_sizeOrg.cx * f.scale), int(b.m_sizeOrg.cy * f.scale));
        o.SetDimensions(drawSize, f.scaled, f.scaled, 4);
    }
    GiveOutput(o, g, m_ringCylinder ? &f.ring : nullptr, *whole);

    const CSize base = whole->GetBaseSize();
    const CPoint lt = o.GetResizePoint2(base, CPoint(b.m_rectPlace.left, b.m_rectPlace.top));
    const CPoint rb =
        o.GetResizePoint2(base, CPoint(b.m_rectPlace.right, b.m_rectPlace.bottom));
    CRect place(lt.x, lt.y, rb.x, rb.y);
    const CRect& dst = f.dst;
    if (!Intersects(place, dst))
        return;
    SnapEdge(place.left, dst.left);
    SnapEdge(place.top, dst.top);
    SnapEdge(place.right, dst.right);
    SnapEdge(place.bottom, dst.bottom);
    const int alone = m.State().drawAlone;
    if (alone >= 0 && i != alone)
        return;

    PlannedDraw& d = plan->emplace_back();
    d.record = &b;
    d.drawSize = drawSize;
    d.warped = !m_scan;
    TakeSnapshot(d.output, o);
    d.tables = ImageTables(b, m_grid);
    d.side = m.GetSide(c, r, m_shape);
    d.frameSize = whole->GetDimensions();
    d.clip = place;
    d.index = i;
}

void StorePass::PlanDraws(OutputFrame& f, std::deque<PlannedDraw>* plan) const
{
    // One photo alone is planned where it lies among all of them: every geometry is
    // still built in turn, only the others' draws are left out.
    const int nh = m.m_nHorNoOfImg;
    for (int i = 0; i <= m_last; ++i) {
        const int c = i % nh;
        const int r = i / nh;
        if (c == 0 && m_ringCylinder && !PlanClosingCopy(f, i, plan))
            continue;
        PlanPhoto(f, i, c, r, plan);
    }
}

size_t StorePass::PhotosAheadFor(const std::deque<PlannedDraw>& plan, bool covered,
                                 const CSize& size) const
{
    // A photo being prepared holds its original and, where it is drawn through no pick
    // and not at its own size, its copy at the drawing size (see Prepare).
    int64_t photoBytes = 0;
    for (const PlannedDraw& d : plan) {
        const CSize original = d.record->m_sizeOrg;
        DibPick pick;
        const bool copied = !(d.drawSize == original) && !DrawnThroughPick(d, original, &pick);
        photoBytes = std::max(photoBytes,
                              PixelBytes(original) + (copied ? PixelBytes(d.drawSize) : 0));
    }
    return size_t(PhotosAhead(platform::LinePool::ThreadCount(), covered, photoBytes,
                              PixelBytes(size)));
}

bool StorePass::ReportDrawn(const PlannedDraw& d, QLPROC_PROGRESS_CALLBACK callback)
{
    if (d.closing) {
        m_p = static_cast<unsigned short>(m_p + m_step);
        return true;
    }
    const int byShare = int((d.index + 1) * double(kLastReport) / (m_last + 1));
    m_p = static_cast<unsigned short>(
        std::min(kLastReport, std::max(int(m_p) + m_step, byShare)));
    return !(callback && !callback(m_p));
}

int StorePass::DrawInTurn(std::deque<PlannedDraw>& plan, const OutputFrame& f,
                          const CSize& size, QLPROC_PROGRESS_CALLBACK callback)
{
    // A photo leaves out what the next one's interior overwrites when the next one is
    // ready, with its cover, by the time the photo draws: on one thread always, on more
    // whenever its preparation beside the draw before has ended, since waiting for it
    // would cost more than the draw saves. That holds one more photo in memory, so large
    // photos are drawn whole. With more than one thread the photos ahead are prepared on
    // threads of their own, one a photo, while the ones before them draw, the first ones
    // while the panorama's blank is made: a preparation takes longer than a draw, so that
    // with fewer threads the draws would wait for it. As many are held as the memory
    // bound allows (PhotosAhead). The draws keep their order, and what a draw leaves out
    // is overwritten anyway, so the panorama is the same.
    const bool covered =
        m_renderer && int64_t(f.scaled.cx) * f.scaled.cy * 3 <= kCoveredPhotoBytes;
    const size_t ahead = PhotosAheadFor(plan, covered, size);
    const CRect& dst = f.dst;
    const CRect panorama(dst.left, dst.top, dst.left + size.cx, dst.top + size.cy);
    PhotoQueue photos(*this, plan, covered, ahead, panorama);

    for (size_t j = 0; j <= ahead; ++j)
        photos.AskAhead(j);
    CDib& target = *m.m_pMergeDib;
    if (!target.CreateFilled(size, kEmptyByte))
        return QLPROC_ERR_MEMORY;
    target.m_rectPlace = dst;

    if (callback && !callback(kFirstReport))
        return QLPROC_ERR_CANCELLED;
    PlainProgressBridge bridge(callback);
    m_rendererProgress = bridge.Get();
    m_p = kFirstReport;
    m_step = static_cast<unsigned short>(int(kImagesSpan / (m_last + 2)));

    CRenderDib* renderer = m_renderer ? static_cast<CRenderDib*>(&target) : nullptr;
    for (size_t k = 0; k < plan.size(); ++k) {
        // The photo before this one has been drawn and let go: the one `ahead` after this
        // takes its room now, rather than once this one is ready, so that the cores the
        // draws leave while they wait for it are not left idle.
        photos.AskAhead(k + ahead);
        PreparedPhoto& current = photos.Ready(k);
        const LineCover* later = photos.LaterCover(k);
        if (renderer)
            renderer->SetLaterCover(later);
        const int result = Draw(plan[k], current);
        if (renderer)
            renderer->SetLaterCover(nullptr);
        if (later)
            photos.ResetCover(k + 1);
        if (result != QLPROC_OK)
            return result;
        if (!ReportDrawn(plan[k], callback))
            return QLPROC_ERR_CANCELLED;
    }
    return QLPROC_OK;
}

int StorePass::Run(const CRect& crop, const CSize& size, const CSize& orgSize,
                   const CRect& prevRect, CSize* angles, const double* params,
                   QLPROC_PROGRESS_CALLBACK callback)
{
    const int nh = m.m_nHorNoOfImg;
    const int n = nh * m.m_nVerNoOfImg;
    CGeometry* w0 = m.m_ppParamBox && n > 0 && m.m_ppParamBox[0]
                        ? m.m_ppParamBox[0]->m_pWlGeometry
                        : nullptr;
    const int64_t prevWidth = int64_t(prevRect.right) - prevRect.left;
    const int64_t cropWidth = int64_t(crop.right) - crop.left;
    if (!w0 || prevWidth <= 0 || cropWidth <= 0 || size.cx <= 0 || size.cy <= 0)
        return QLPROC_ERR_ARGUMENT;
    if (!m.m_pMergeDib)
        return QLPROC_ERR_MEMORY;

    m_last = n - 1;
    m_params = params;
    m_shape = m.GetPassShape(m_last);
    m_scan = m.m_wShootingMode == QLDEF_SHOOT_SCAN;
    m_panning = m.m_wShootingMode == QLDEF_SHOOT_PAN;
    m_ringCylinder = m.m_wMergeDir == QLDEF_360 && m.m_wMapping == QLDEF_MAP_VCYLINDER;
    m_grid = m.m_wMergeDir == QLDEF_2DIM;
    m_closing = nh > 0 ? m.m_ppParamBox[nh - 1] : nullptr;

    OutputFrame frame(orgSize, m.m_pdbFocalLength);
    ReportAngles(*w0, crop, angles);
    const int framed = FrameOutput(*w0, crop, size, orgSize, prevRect, &frame);
    if (framed != QLPROC_OK)
        return framed;
    m_renderer = dynamic_cast<CRenderDib*>(m.m_pMergeDib) != nullptr;

    // A deque, since its entries never move: a geometry's copy is not the whole of it.
    std::deque<PlannedDraw> plan;
    PlanDraws(frame, &plan);
    return DrawInTurn(plan, frame, size, callback);
}

}  // namespace

int CMergeAll::GetMergeStoreImg(const CRect& crop, CSize size, const CSize& orgSize,
                                const CRect& prevRect, CSize* angles, const double* params,
                                QLPROC_PROGRESS_CALLBACK callback)
{
    const int code = StorePass(*this).Run(crop, size, orgSize, prevRect, angles, params, callback);
    // The photos' blocks kept for reuse go with the pass: the panorama is handed over next,
    // and whatever its receiver needs comes on top of it.
    GlobalReleaseKept();
    return code;
}
