// CRenderDib: the frame the projection renderers share. A renderer is the panorama
// image itself; Merge/Merge2 draw one source image into it through the image's
// geometry. Of data it adds only what ties one full-size draw to the next (LineCover);
// it holds the steps every renderer runs (locking, the drawn rectangle, the geometry
// quantities read once per call, bands, progress and cancel). The per-pixel blend is in
// PixelBlend.h, the row runs of the renderers with limits on all four sides in GridRun.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "dib/CDib.h"
#include "dib/DibPick.h"
#include "renderers/LineCover.h"

class CGeometry;

// The pixel rows of one locked 24-bit image: row r, counted from the top.
struct RenderRows {
    unsigned char* top = nullptr;  // row 0
    size_t stride = 0;             // bytes per row (pixel-data size / height)
    int width = 0;
    int height = 0;

    unsigned char* Row(int r) const { return top - stride * size_t(r); }
};

// Everything a renderer reads of the geometry, gathered once per call.
struct RenderGeometry {
    double T[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // GetTransform, row-major
    double f = 1;                               // GetSnrFocal
    int bw = 0, bh = 0;                         // GetBaseSize
    double diag = 0;                            // sqrt(bw^2 + bh^2)
    double sW = 0, sH = 0;                      // GetSnrSize
    double sW2 = 0, sH2 = 0;                    // GetSnrSize2
    double px = 0, py = 0;                      // GetAnglePitch (not read by the plane)
    double t3 = 0, t4 = 0, t5 = 0;              // GetParamAt(3..5)
};

// The sensor frame and pixel offset a projection works in: the scan test uses the
// reference frame and half the source size, the run routines the image frame and half
// the base size.
struct ProjectionScale {
    double sW, sH;  // sensor width and height
    double kx, ky;  // sW / bw, sH / bh: panorama pixel to sensor units
    double ox, oy;  // pixel offset added after projecting
};

// What a CoverOf call asks of the renderer's drawing code: to find the cover and draw
// nothing, with the panorama's pixels at `panorama`.
struct CoverRequest {
    CRect panorama;
    int limit = 0;
    LineCover* cover = nullptr;
    int narrowing = 1;  // the seam narrowing the photo will be drawn with
};

// The working frame of one Merge/Merge2 call. The source is read through a view, so
// that a photo can be drawn at a size that only leaves out rows and columns of it.
struct RenderCall {
    const CoverRequest* cover = nullptr;  // set before BeginCall: the target is not touched
    DibView source;
    RenderRows target;
    CRect R;               // drawn rectangle, panorama coordinates
    int W = 0, H = 0;      // size of R
    int targetColumn = 0;  // target column of R.left
    int targetRow = 0;     // target row of R.top
    RenderGeometry geo;
    int band1 = 0, band2 = 0;
    // The seam narrowing of the call: the cover's, or else the renderer's, read once, since
    // a cover is found beside a draw that may change the renderer's.
    int narrowing = 1;
    int wideBand1 = 0;  // band1 before the seam narrowing

    ProjectionScale ScanScale() const;
    ProjectionScale RunScale() const;
    // Target pixel of panorama point (x, y); (x, y) must lie in R.
    unsigned char* TargetPixel(int x, int y) const
    {
        return target.Row(targetRow + (y - R.top)) + size_t(targetColumn + (x - R.left)) * 3;
    }
};

// The arguments of one projection's drawing as the Merge calls receive them; frameSize is null
// for the preview (Merge), pick null unless the source is seen through one.
struct RenderArgs {
    CDib& source;
    CGeometry* geometry;
    unsigned char** colorTables;
    const int& mapping;
    const int& side;
    tagPOINT* boundary;
    const int& columns;
    const int& rows;
    const CPoint& cell;
    const CRect* clip;
    const signed char& colorCorrect;
    const unsigned short& direction;
    const CSize* frameSize;
    const DibPick* pick;
};

// A source position resolved for bilinear sampling.
struct SourceSample {
    int v[3];
};

class CRenderDib : public CDib {
public:
    CRenderDib() = default;
    ~CRenderDib() override = default;

    // Rows (columns) of R are drawn on up to this many threads; 0 means one per core,
    // 1 draws on the calling thread only. The result is the same either way. The count
    // is the engine's one thread count (LinePool's), which its other parallel steps use.
    static void SetThreadCount(int count);
    static int ThreadCount();

    // The blend bands, in unsigned arithmetic: band1 = min(30, 7 sw / 100) unless the image
    // is the first of its row (and the row is not a full circle), band2 likewise from sh
    // unless the image is in the first grid row.
    static void Bands(int sw, int sh, const CPoint& cell, unsigned short direction,
                      int* band1, int* band2);
    // 5 % of the extent, at most 25 pixels.
    static int SeamHalfWidth(int extent);
    // The half width the next draws fade over: SeamHalfWidth, divided by the narrowing.
    int SeamHalf(int extent) const { return SeamHalfWidth(extent) / m_nSeamNarrowing; }

    // The next draws' seams blend over this fraction of their usual bands and half widths
    // (1, the usual width): the composer narrows the seams of a photo whose joint with its
    // neighbour could not be fitted, so that the double its fade would show stays close to
    // the seam line, where the seam warp makes the two photos meet.
    int m_nSeamNarrowing = 1;
    // Whether the next full-size draw with a narrowed seam plans it around where its photos
    // disagree: decided from how they agree along the usual fade (kSeamDecide), or as an
    // earlier draw of the same photo decided (kSeamUsual, kSeamPlanned), so that a photo
    // drawn alone covers what it covers among the others. m_nSeamChosen is what the last
    // draw took (kSeamDecide where it had nothing to decide).
    enum SeamChoice { kSeamDecide = -1, kSeamUsual = 0, kSeamPlanned = 1 };
    int m_nSeamChoice = kSeamDecide;
    int m_nSeamChosen = kSeamDecide;
    // The Merge2 progress value for line i of n finished; Merge reports start alone.
    static int FullSizeProgress(unsigned short start, unsigned short span, int i, int n);

    // Both draw through Render; Merge2 is the full-size form with the frame the boundary
    // points were measured in.
    int Merge(CDib& source, CGeometry* geometry, unsigned char** colorTables,
              const int& mapping, const int& side, tagPOINT* boundary, const int& columns,
              const int& rows, const CPoint& cell, const CRect* clip,
              const signed char& colorCorrect, const unsigned short& direction) final;
    int Merge2(CDib& source, CGeometry* geometry, unsigned char** colorTables,
               const int& mapping, const int& side, tagPOINT* boundary, const int& columns,
               const int& rows, const CPoint& cell, const CSize& frameSize,
               const CRect* clip, const signed char& colorCorrect,
               const unsigned short& direction) final;
    // Merge2 of the image that CDib::Create(original, size) would make when the pick
    // says which of the original's pixels it holds; the same pixels are drawn, without
    // the copy. 5 when the pick leaves the original.
    int Merge2Picked(CDib& original, const DibPick& pick, CGeometry* geometry,
                     unsigned char** colorTables, const int& mapping, const int& side,
                     tagPOINT* boundary, const int& columns, const int& rows,
                     const CPoint& cell, const CSize& frameSize, const CRect* clip,
                     const signed char& colorCorrect, const unsigned short& direction);

    // What Merge2 of the source (Merge2Picked when pick is given) would overwrite on each
    // line, up to `limit` along the lines, found without drawing, with the panorama's
    // pixels at `panorama` (in panorama coordinates), its seams narrowed by `narrowing`
    // rather than by m_nSeamNarrowing. It reads nothing the draws change, so it may run
    // beside one. A renderer that cannot tell leaves the cover empty. Returns 0, or what
    // the draw would return before drawing.
    virtual int CoverOf(CDib& source, const DibPick* pick, CGeometry* geometry,
                        const int& mapping, const int& side, tagPOINT* boundary,
                        const int& columns, const int& rows, const CPoint& cell,
                        const CSize& frameSize, const CRect* clip,
                        const unsigned short& direction, const CRect& panorama, int limit,
                        int narrowing, LineCover* cover);
    // The full-size draws that follow leave out what `cover` says the next one will
    // overwrite; null draws everything.
    void SetLaterCover(const LineCover* cover) { m_laterCover = cover; }

protected:
    // Runs line(i) for lines 0 .. count - 1 on the line threads, reporting none.
    static void ForEachLine(int count, const std::function<void(int)>& line);
    // The same for a few tasks that each take as long as many lines (a pass over a whole
    // strip, say): every task may go to a thread of its own.
    static void ForEachTask(int count, const std::function<void(int)>& task);

    const LineCover* m_laterCover = nullptr;

    // One projection's drawing.
    virtual int Render(const RenderArgs& a) = 0;

    // Locks source and target, finds the drawn rectangle R (the target's place within
    // the clip, or within the image's own region when there is no clip), and reads the
    // geometry and the bands into the call frame. Returns 0, or 2 when there is nothing
    // to draw, 5 when the source view cannot be made (both images unlocked again, target
    // untouched).
    int BeginCall(CDib& source, const DibPick* pick, CGeometry* geometry, const int& mapping,
                  const int& side, const CRect* clip, const CPoint& cell,
                  const unsigned short& direction, bool readPitch, RenderCall* call);
    int BeginCall(const RenderArgs& a, bool readPitch, RenderCall* call);
    void EndCall(CDib& source, const RenderCall& call);

    // Draws lines 0..count-1 of R (rows, or columns when byColumns) with
    // draw(i), and reports each line to the progress callback on the calling thread, in
    // line order: after drawing it on one thread, before drawing its block on several.
    // Returns 7 when the callback asks to stop; then exactly the lines up to and
    // including that one are drawn, as on one thread. Otherwise 0.
    int DrawLines(const RenderCall& call, bool byColumns, bool fullSize,
                  const std::function<void(int)>& draw);

    // Reports line i of n; false when the callback asks to stop.
    bool ReportLine(bool fullSize, int i, int n);
};

// Boundary limits are clamped to this range: a degenerate boundary line can put them at
// the ends of the int range, where limit + band or x - limit would overflow. No pixel
// of any image lies that far out, so the clamp changes no decision.
constexpr int kLimitRange = 1 << 29;

inline int ClampLimit(double v)
{
    if (!(v > -kLimitRange))
        return v != v ? 0 : -kLimitRange;
    if (v > kLimitRange)
        return kLimitRange;
    return int(v);
}

// The 768-byte colour table that changes nothing (entry 256 k + v is v); stands in for
// a table the caller did not supply.
const unsigned char* IdentityColorTable();

// The image's own colour table, or the identity when the caller supplied none.
inline const unsigned char* OwnColorTable(unsigned char* const* colorTables)
{
    return colorTables && colorTables[0] ? colorTables[0] : IdentityColorTable();
}

// The four corner tables of grid cell `cell` (left-top, right-top, left-bottom,
// right-bottom); a table that is missing (or all of them, without tables) is the identity.
void GridCornerTables(const CPoint& cell, int columns, int rows, unsigned char** colorTables,
                      const unsigned char* corner[4]);

// A table of `count` entries of `terms` doubles each, worked out once per call; null when
// there are no entries or the memory is not there, and the renderer then works each entry
// out where it needs it.
inline std::unique_ptr<double[]> NewTermsTable(int count, int terms)
{
    return std::unique_ptr<double[]>(
        count > 0 ? new (std::nothrow) double[size_t(count) * size_t(terms)] : nullptr);
}

// Room for the source positions of n pixels of one run, worked out before the run draws
// so that the projection runs as one loop over the run. Kept per drawing thread from run
// to run; valid until the thread asks again.
inline void RunPositions(size_t n, double** cx, double** cy)
{
    thread_local std::vector<double> xs, ys;
    if (xs.size() < n) {
        xs.resize(n);
        ys.resize(n);
    }
    *cx = xs.data();
    *cy = ys.data();
}
