/*
 * Takes one source image from locked pixels to finished lines, leaving the projection itself to
 * each renderer's Render. The Merge calls pack their arguments into one RenderArgs and hand it to
 * Render. The plane renderer's Render shows the order needed: BeginCall fills the call frame,
 * DrawLines draws from it and EndCall releases the images. Both images stay locked in between,
 * because the row views point straight into their memory. EndCall belongs only after a BeginCall
 * that succeeded, since a failed one has already unlocked what it locked.
 */
#include "renderers/CRenderDib.h"
#include "renderers/PixelBlend.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "geometry/CGeometry.h"
#include "include/qlproc.h"
#include "GlobalMemory.h"
#include "threads/LinePool.h"
#include "port/RectFunctions.h"

namespace {

// Lines a thread needs to be worth waking.
constexpr int kLinesPerThread = 16;
// Lines each thread draws of a block, between two rounds of progress reports: large
// enough that waking the threads costs little next to drawing, small enough that a stop
// is heard soon.
constexpr int kBlockLinesPerThread = 64;

// The rows of a locked 24-bit DIB, or an empty view when its block cannot hold the rows
// its header claims (a row shorter than its pixels, pixel data beyond the block).
RenderRows RowsOf(CDib& dib)
{
    RenderRows rows;
    if (!dib.LockDibHandle())
        return rows;
    // A negative height, which marks a top-down DIB, is refused here: the row arithmetic below
    // assumes the bottom row is stored first.
    const BITMAPINFOHEADER* h = dib.m_lpbi;
    if (h->biBitCount != 24 || h->biWidth <= 0 || h->biHeight <= 0)
        return rows;
    // Sizes are kept in 64 bits so that the header's claims cannot wrap around before they are
    // compared with the real block size.
    const uint64_t bitsSize = dib.ComputeDIBbitsSize();
    unsigned char* bits = dib.FindDibBits();
    const uint64_t offset = uint64_t(bits - reinterpret_cast<unsigned char*>(dib.m_lpbi));
    const uint64_t stride = bitsSize / uint64_t(h->biHeight);
    if (!bits || stride < uint64_t(h->biWidth) * 3 || offset + bitsSize > GlobalSize(dib.m_hDib))
        return rows;
    rows.stride = size_t(stride);
    // Row 0 is the last one stored, and Row() steps backwards from it. With 3 rows of 16 bytes,
    // bitsSize is 48, top is bits + 32 and row 2 is bits + 0.
    rows.top = bits + bitsSize - stride;
    rows.width = h->biWidth;
    rows.height = h->biHeight;
    return rows;
}

}  // namespace

const unsigned char* IdentityColorTable()
{
    // A function-local static is built once, on the first call, even if several threads arrive
    // together; the returned pointer stays valid until the program ends.
    static const struct Table {
        unsigned char e[768];
        Table()
        {
            for (int i = 0; i < 768; ++i)
                e[i] = (unsigned char)(i % 256);
        }
    } table;
    return table.e;
}

void GridCornerTables(const CPoint& cell, int columns, int rows, unsigned char** colorTables,
                      const unsigned char* corner[4])
{
    // Slots start null so that the loop below can tell which corners SetColorTable filled; without
    // colour tables all four stay null and become the identity.
    unsigned char* picked[4] = {nullptr, nullptr, nullptr, nullptr};
    if (colorTables)
        CDib::SetColorTable(cell, columns, rows, colorTables, picked);
    for (int k = 0; k < 4; ++k)
        corner[k] = picked[k] ? picked[k] : IdentityColorTable();
}

ProjectionScale RenderCall::ScanScale() const
{
    // A base size of 0 gives a scale of 0 instead of a division by zero. The offsets use integer
    // halves, so a source 5 pixels wide gets 2.0, not 2.5.
    return {geo.sW2, geo.sH2, geo.bw ? geo.sW2 / geo.bw : 0.0, geo.bh ? geo.sH2 / geo.bh : 0.0,
            double(source.width / 2), double(source.height / 2)};
}

ProjectionScale RenderCall::RunScale() const
{
    return {geo.sW, geo.sH, geo.bw ? geo.sW / geo.bw : 0.0, geo.bh ? geo.sH / geo.bh : 0.0,
            double(geo.bw / 2), double(geo.bh / 2)};
}

void CRenderDib::SetThreadCount(int count)
{
    platform::LinePool::SetThreadCount(count);
}

int CRenderDib::ThreadCount()
{
    return platform::LinePool::ThreadCount();
}

void CRenderDib::Bands(int sw, int sh, const CPoint& cell, unsigned short direction,
                       int* band1, int* band2)
{
    // Negative sizes count as 0. A width of 400 gives 7 * 400 / 100 = 28; from 429 on the band
    // stays at 30.
    const unsigned w = unsigned(std::max(0, sw)), h = unsigned(std::max(0, sh));
    *band1 = (cell.x != 0 || direction == QLDEF_360) ? int(std::min(30u, 7 * w / 100)) : 0;
    *band2 = cell.y != 0 ? int(std::min(30u, 7 * h / 100)) : 0;
}

int CRenderDib::SeamHalfWidth(int extent)
{
    const unsigned e = unsigned(std::max(0, extent));
    // The two branches meet without a jump: an extent of 519 gives 2595 / 100 = 25, and from 520
    // on the result is the constant 25. Below 20 it is 0.
    return 5 * e < 2600 ? int(5 * e / 100) : 25;
}

int CRenderDib::FullSizeProgress(unsigned short start, unsigned short span, int i, int n)
{
    const unsigned short step = n > 0 ? (unsigned short)(int64_t(span) * i / n) : 0;
    return std::min(94, int(start) + int(step));
}

int CRenderDib::BeginCall(const RenderArgs& a, bool readPitch, RenderCall* call)
{
    return BeginCall(a.source, a.pick, a.geometry, a.mapping, a.side, a.clip, a.cell, a.direction, readPitch, call);
}

int CRenderDib::BeginCall(CDib& source, const DibPick* pick, CGeometry* geometry,
                          const int& mapping, const int& side, const CRect* clip,
                          const CPoint& cell, const unsigned short& direction, bool readPitch,
                          RenderCall* call)
{
    RenderGeometry& g = call->geo;
    if (geometry && readPitch)
        geometry->GetAnglePitch(&g.px, &g.py);

    // The source is locked from here on, so each failure return below has to unlock it.
    const RenderRows pixels = RowsOf(source);
    if (!geometry || !pixels.top) {
        source.UnlockDibHandle();
        return QLPROC_ERR_NOTHING_DRAWN;
    }
    if (!call->source.Open(pixels.top, pixels.stride, pixels.width, pixels.height, pick)) {
        source.UnlockDibHandle();
        return QLPROC_ERR_MEMORY;
    }
    const int sw = call->source.width, sh = call->source.height;

    const CRect P = call->cover ? call->cover->panorama : m_rectPlace;
    // The caller's clip replaces the image's own region altogether. If that region cannot be
    // found, Q stays empty, the intersection below fails and nothing is drawn.
    CRect Q(0, 0, 0, 0);
    if (clip)
        Q = *clip;
    else if (!geometry->GetRectInv(CRect(0, 0, sw, sh), &Q, mapping, side))
        Q = CRect(0, 0, 0, 0);
    CRect R;
    if (!IntersectRect(&R, &P, &Q)) {
        source.UnlockDibHandle();
        return QLPROC_ERR_NOTHING_DRAWN;
    }

    // The target's pixels may not cover all of m_rectPlace; R never leaves them. A cover
    // is found from the panorama's place alone, the pixels it names: the target may be
    // drawn meanwhile.
    if (!call->cover) {
        // The target is locked only once there is a rectangle to draw, so the earlier returns
        // release the source alone and the ones below release both.
        call->target = RowsOf(*this);
        const CRect covered(P.left, P.top, P.left + call->target.width,
                            P.top + call->target.height);
        if (!call->target.top || !IntersectRect(&R, &R, &covered)) {
            UnlockDibHandle();
            source.UnlockDibHandle();
            return QLPROC_ERR_NOTHING_DRAWN;
        }
    }
    call->R = R;
    call->W = R.right - R.left;
    call->H = R.bottom - R.top;
    // Panorama coordinates need not start at 0: with P.left = -200 and R.left = 50 the first drawn
    // pixel is target column 250.
    call->targetColumn = R.left - P.left;
    call->targetRow = R.top - P.top;

    // Without a transform, g.T keeps the identity it was initialised with.
    const double* T = geometry->GetTransform();
    if (T)
        std::copy(T, T + 9, g.T);
    g.f = geometry->GetSnrFocal();
    const CSize base = geometry->GetBaseSize();
    g.bw = base.cx;
    g.bh = base.cy;
    // Widening to 64 bits comes before multiplying, as the square of a base width of 50000 no
    // longer fits an int.
    g.diag = std::sqrt(double(int64_t(g.bw) * g.bw + int64_t(g.bh) * g.bh));
    geometry->GetSnrSize(&g.sW, &g.sH);
    geometry->GetSnrSize2(&g.sW2, &g.sH2);
    g.t3 = geometry->GetParamAt(3);
    g.t4 = geometry->GetParamAt(4);
    g.t5 = geometry->GetParamAt(5);

    // The bands come from the size of the source view, so a picked image gets the bands of its
    // reduced size.
    Bands(sw, sh, cell, direction, &call->band1, &call->band2);
    call->narrowing = call->cover ? call->cover->narrowing : m_nSeamNarrowing;
    // Must be stored before the division below. The narrowing has to be at least 1, and the
    // division truncates: a band of 30 narrowed by 4 becomes 7, a band of 3 becomes 0.
    call->wideBand1 = call->band1;
    call->band1 /= call->narrowing;
    call->band2 /= call->narrowing;
    return QLPROC_OK;
}

void CRenderDib::EndCall(CDib& source, const RenderCall& call)
{
    // Mirrors BeginCall, which locks the target only when no cover is asked for; unlocking it here
    // regardless would release a lock this call never took.
    if (!call.cover)
        UnlockDibHandle();
    source.UnlockDibHandle();
}

bool CRenderDib::ReportLine(bool fullSize, int i, int n)
{
    // Without a callback there is nobody to ask for a stop, so drawing goes on. Otherwise a zero
    // return from the callback means stop.
    if (!m_pfnProgress)
        return true;
    const int percent = fullSize ? FullSizeProgress(m_wProgressStart, m_wProgressSpan, i, n)
                                 : int(m_wProgressStart);
    const tagRECT none = {0, 0, 0, 0};
    return m_pfnProgress((unsigned short)percent, 0, 0, nullptr, none, 0, 0, 0, 0) != 0;
}

int CRenderDib::DrawLines(const RenderCall& call, bool byColumns, bool fullSize,
                          const std::function<void(int)>& draw)
{
    const int count = byColumns ? call.W : call.H;
    // Fewer than 32 lines stay on the calling thread; 40 lines use at most two threads, since 40 /
    // 16 = 2.
    const int threads = std::min(ThreadCount(), std::max(1, count / kLinesPerThread));
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) {
            draw(i);
            if (!ReportLine(fullSize, i, count))
                return QLPROC_ERR_CANCELLED;
        }
        return QLPROC_OK;
    }

    // Lines are drawn a block at a time on several threads; each line writes only its
    // own target pixels, so the order does not matter. A block's lines are reported
    // before they are drawn, in order: a stop at line i leaves the lines up to i drawn
    // and no other, as drawing and reporting line after line on one thread does.
    const int block = threads * kBlockLinesPerThread;
    // With 4 threads a block is 256 lines, so 1000 lines go in blocks starting at 0, 256, 512 and
    // 768.
    for (int first = 0; first < count; first += block) {
        int last = std::min(count, first + block);
        bool stopped = false;
        for (int i = first; i < last; ++i) {
            if (!ReportLine(fullSize, i, count)) {
                last = i + 1;
                stopped = true;
                break;
            }
        }
        platform::LinePool::Shared().Draw(draw, first, last, threads - 1);
        // Tested only after the shortened block is drawn, because its lines have already been
        // reported.
        if (stopped)
            return QLPROC_ERR_CANCELLED;
    }
    return QLPROC_OK;
}

// The lines may run in any order and at the same time, so line(i) must not depend on another
// line's result or write where another line writes.
void CRenderDib::ForEachLine(int count, const std::function<void(int)>& line)
{
    const int threads = std::min(ThreadCount(), std::max(1, count / kLinesPerThread));
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            line(i);
        return;
    }
    platform::LinePool::Shared().Draw(line, 0, count, threads - 1);
}

void CRenderDib::ForEachTask(int count, const std::function<void(int)>& task)
{
    // Unlike ForEachLine there is no minimum amount of work per thread: 3 tasks with 8 threads
    // allowed are spread over 3.
    platform::LinePool::Shared().Draw(task, 0, count, std::min(ThreadCount(), count) - 1);
}

int CRenderDib::CoverOf(CDib&, const DibPick*, CGeometry*, const int&, const int&, tagPOINT*,
                        const int&, const int&, const CPoint&, const CSize&, const CRect*,
                        const unsigned short&, const CRect&, int, int, LineCover* cover)
{
    // QLPROC_OK with an empty cover means that nothing is known to be overwritten, so a renderer
    // that can find its cover has to override this.
    cover->Reset(0, 0);
    return QLPROC_OK;
}

int CRenderDib::Merge(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                      const int& mapping, const int& side, tagPOINT* boundary,
                      const int& columns, const int& rows, const CPoint& cell,
                      const CRect* clip, const signed char& colorCorrect,
                      const unsigned short& direction)
{
    // RenderArgs holds references to the caller's variables, so it must not be kept after Render
    // returns. The values follow the member order of the struct; the two nulls are frameSize and
    // pick.
    return Render({source, geometry, colorTables, mapping, side, boundary, columns, rows, cell, clip,
                   colorCorrect, direction, nullptr, nullptr});
}

int CRenderDib::Merge2(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, const int& rows, const CPoint& cell,
                       const CSize& frameSize, const CRect* clip,
                       const signed char& colorCorrect, const unsigned short& direction)
{
    // The non-null frameSize is what makes the plane renderer report progress line by line instead
    // of the start value alone.
    return Render({source, geometry, colorTables, mapping, side, boundary, columns, rows, cell, clip,
                   colorCorrect, direction, &frameSize, nullptr});
}

int CRenderDib::Merge2Picked(CDib& original, const DibPick& pick, CGeometry* geometry,
                             unsigned char** colorTables, const int& mapping, const int& side,
                             tagPOINT* boundary, const int& columns, const int& rows,
                             const CPoint& cell, const CSize& frameSize, const CRect* clip,
                             const signed char& colorCorrect, const unsigned short& direction)
{
    return Render({original, geometry, colorTables, mapping, side, boundary, columns, rows, cell, clip,
                   colorCorrect, direction, &frameSize, &pick});
}
