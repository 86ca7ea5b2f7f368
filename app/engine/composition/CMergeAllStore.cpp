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

class StorePass {
public:
    explicit StorePass(CMergeAll& owner) : m(owner) {}
    int Run(const CRect& crop, const CSize& size, const CSize& orgSize, const CRect& prevRect,
            CSize* angles, const double* params, QLPROC_PROGRESS_CALLBACK callback);

private:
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

    const int last = n - 1;
    const MergePassShape shape = m.GetPassShape(last);
    const bool scan = m.m_wShootingMode == QLDEF_SHOOT_SCAN;
    const bool panning = m.m_wShootingMode == QLDEF_SHOOT_PAN;
    const bool ringCylinder =
        m.m_wMergeDir == QLDEF_360 && m.m_wMapping == QLDEF_MAP_VCYLINDER;
    const bool grid = m.m_wMergeDir == QLDEF_2DIM;
    const int mapping = m.m_wMapping;

    CGeometry o(orgSize, m.m_pdbFocalLength);

    // Angles of view of the crop, whole degrees.
    double ax = 0, ay = 0, sw = 0, sh = 0;
    w0->GetAnglePitch(&ax, &ay);
    w0->GetSnrSize(&sw, &sh);
    const CSize dim0 = w0->GetDimensions();
    if (angles && dim0.cx > 0 && dim0.cy > 0) {
        angles->cx = int(RADtoDEG(double(crop.right - crop.left) * sw / dim0.cx * ax));
        angles->cy = int(RADtoDEG(double(crop.bottom - crop.top) * sh / dim0.cy * ay));
    }

    // Scale from the crop's width at original resolution; the product is taken in 64
    // bits so that wide panoramas do not wrap.
    const CPoint cropOrigin(crop.left + prevRect.left, crop.top + prevRect.top);
    const uint64_t orgCropWidth = uint64_t(cropWidth) * m.State().dwOrgWidth / uint64_t(prevWidth);
    if (orgCropWidth == 0)
        return QLPROC_ERR_ARGUMENT;
    const double scale = double(size.cx) / double(orgCropWidth);
    const CSize scaled(int(orgSize.cx * scale), int(orgSize.cy * scale));

    if (scan)
        o.SetDimensions(scaled, scaled, scaled, 4);
    else
        o.SetDimensions(scaled, m.m_pdbFocalLength);
    const CRect scaledRect(0, 0, scaled.cx, scaled.cy);
    CPoint origin = o.GetResizePoint2(w0->GetBaseSize(), cropOrigin);

    // A crop over the whole ring is stretched so that one turn spans the output width
    // exactly.
    CMatrix ring(3, 3, nullptr);
    CParamBox* closing = nh > 0 ? m.m_ppParamBox[nh - 1] : nullptr;
    if (ringCylinder && cropWidth == prevWidth && closing && closing->m_ppLcGeometry[1] &&
        closing->m_pWlGeometry) {
        const CPoint middle(scaled.cx / 2, 0);
        o.SetParam(params);
        o.SetTransform(nullptr);
        o.Multiply2(closing->m_ppLcGeometry[1], &o);
        CPoint p1;
        o.GetPointInv2(middle, &p1, mapping, -1);
        origin.x = p1.x;
        o.SetParam(params);
        o.SetTransform(nullptr);
        o.Multiply2(closing->m_pWlGeometry, &o);
        CPoint p2;
        o.GetPointInv2(middle, &p2, mapping, 1);
        double sx = 0, sy = 0;
        o.GetConvSnrPoint(p1, &sx, &sy);
        const double k = double(p2.x - p1.x) / size.cx;
        ring.SetDataAt(0, 0, k);
        ring.SetDataAt(0, 2, (1 - k) * sx);
    }

    const CRect dst(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    CDib& target = *m.m_pMergeDib;
    m_renderer = dynamic_cast<CRenderDib*>(&target) != nullptr;

    // A deque, since its entries never move: a geometry's copy is not the whole of it.
    std::deque<PlannedDraw> plan;
    // One photo alone is planned where it lies among all of them: every geometry is
    // still built in turn, only the others' draws are left out.
    const int alone = m.State().drawAlone;
    for (int i = 0; i <= last; ++i) {
        const int c = i % nh;
        const int r = i / nh;

        if (c == 0 && ringCylinder) {
            CGeometry* ringGeometry = closing ? closing->m_ppLcGeometry[1] : nullptr;
            if (!ringGeometry)
                continue;
            CGeometry g;
            BuildRingGeometry(g, *ringGeometry, params, panning, false);
            GiveOutput(o, g, &ring, *ringGeometry);
            CRect rect;
            o.GetRectInv(scaledRect, &rect, mapping, -1);
            if (Intersects(rect, dst) && alone < 0) {
                PlannedDraw& d = plan.emplace_back();
                d.record = closing;
                d.drawSize = scaled;
                d.warped = true;
                TakeSnapshot(d.output, o);
                d.tables = RingTables(*closing);
                d.side = -1;
                d.frameSize = ringGeometry->GetDimensions();
                d.closing = true;
                d.index = i;
            }
        }

        CParamBox* record = m.m_ppParamBox[i];
        CGeometry* whole = record ? record->m_pWlGeometry : nullptr;
        if (!whole)
            continue;
        CParamBox& b = *record;
        CGeometry g;
        BuildImageGeometry(g, *whole, params, scan, false);
        CSize drawSize = scaled;
        if (scan) {
            drawSize = CSize(int(b.m_sizeOrg.cx * scale), int(b.m_sizeOrg.cy * scale));
            o.SetDimensions(drawSize, scaled, scaled, 4);
        }
        GiveOutput(o, g, ringCylinder ? &ring : nullptr, *whole);

        const CSize base = whole->GetBaseSize();
        const CPoint lt = o.GetResizePoint2(base, CPoint(b.m_rectPlace.left, b.m_rectPlace.top));
        const CPoint rb =
            o.GetResizePoint2(base, CPoint(b.m_rectPlace.right, b.m_rectPlace.bottom));
        CRect place(lt.x, lt.y, rb.x, rb.y);
        if (!Intersects(place, dst))
            continue;
        SnapEdge(place.left, dst.left);
        SnapEdge(place.top, dst.top);
        SnapEdge(place.right, dst.right);
        SnapEdge(place.bottom, dst.bottom);
        if (alone >= 0 && i != alone)
            continue;

        PlannedDraw& d = plan.emplace_back();
        d.record = &b;
        d.drawSize = drawSize;
        d.warped = !scan;
        TakeSnapshot(d.output, o);
        d.tables = ImageTables(b, grid);
        d.side = m.GetSide(c, r, shape);
        d.frameSize = whole->GetDimensions();
        d.clip = place;
        d.index = i;
    }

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
    const bool covered = m_renderer && int64_t(scaled.cx) * scaled.cy * 3 <= kCoveredPhotoBytes;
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
    const size_t ahead = size_t(PhotosAhead(platform::LinePool::ThreadCount(), covered,
                                            photoBytes, PixelBytes(size)));
    const CRect panorama(dst.left, dst.top, dst.left + size.cx, dst.top + size.cy);
    std::deque<PreparedPhoto> photos(plan.size());
    std::deque<LineCover> covers(plan.size());  // photo j's, for the draw of photo j - 1
    // The photo, and its cover where the photo before it is drawn with one; the ring's
    // closing copy has no clip to bound what it draws.
    auto prepare = [&](size_t j) {
        Prepare(plan[j], photos[j]);
        if (covered && j > 0 && !plan[j - 1].closing)
            Cover(plan[j], photos[j], panorama, plan[j - 1].clip.right, &covers[j]);
    };
    // Per photo: its task number on aside thread j % aside.size(); -1 when there is no
    // thread for it, to be prepared in its turn; or one of these. The photo the draws wait
    // for and the `ahead` after it each have a thread of their own.
    constexpr long kUnasked = -2, kReady = -3;
    std::vector<long> ticket(plan.size(), kUnasked);
    // After what their tasks use: they end first.
    std::deque<platform::SerialWorker> aside(ahead > 0 ? ahead + 1 : 0);
    auto askAhead = [&](size_t j) {
        if (!aside.empty() && j < plan.size() && ticket[j] == kUnasked)
            ticket[j] = aside[j % aside.size()].Post([&prepare, j] { prepare(j); });
    };
    auto ready = [&](size_t j) -> PreparedPhoto& {
        if (ticket[j] >= 0)
            aside[j % aside.size()].Wait(ticket[j]);
        else if (ticket[j] != kReady)
            prepare(j);
        ticket[j] = kReady;
        return photos[j];
    };
    // Whether photo j can be had without waiting for an aside thread.
    auto atHand = [&](size_t j) {
        return ticket[j] < 0 || aside[j % aside.size()].Done(ticket[j]);
    };

    for (size_t j = 0; j <= ahead; ++j)
        askAhead(j);
    if (!target.CreateFilled(size, kEmptyByte))
        return QLPROC_ERR_MEMORY;
    target.m_rectPlace = dst;

    if (callback && !callback(kFirstReport))
        return QLPROC_ERR_CANCELLED;
    PlainProgressBridge bridge(callback);
    m_rendererProgress = bridge.Get();
    m_p = kFirstReport;
    m_step = static_cast<unsigned short>(int(kImagesSpan / (last + 2)));

    CRenderDib* renderer = m_renderer ? static_cast<CRenderDib*>(&target) : nullptr;
    for (size_t k = 0; k < plan.size(); ++k) {
        // The photo before this one has been drawn and let go: the one `ahead` after this
        // takes its room now, rather than once this one is ready, so that the cores the
        // draws leave while they wait for it are not left idle.
        askAhead(k + ahead);
        PreparedPhoto& current = ready(k);
        const LineCover* later = nullptr;
        if (covered && k + 1 < plan.size() && atHand(k + 1)) {
            ready(k + 1);  // what its preparation threw is thrown now
            if (!covers[k + 1].Empty())
                later = &covers[k + 1];
        }
        if (renderer)
            renderer->SetLaterCover(later);
        const int result = Draw(plan[k], current);
        if (renderer)
            renderer->SetLaterCover(nullptr);
        if (later)
            covers[k + 1].Reset(0, 0);
        if (result != QLPROC_OK)
            return result;

        const PlannedDraw& d = plan[k];
        if (d.closing) {
            m_p = static_cast<unsigned short>(m_p + m_step);
        } else {
            const int byShare = int((d.index + 1) * double(kLastReport) / (last + 1));
            m_p = static_cast<unsigned short>(
                std::min(kLastReport, std::max(int(m_p) + m_step, byShare)));
            if (callback && !callback(m_p))
                return QLPROC_ERR_CANCELLED;
        }
    }
    return QLPROC_OK;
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
