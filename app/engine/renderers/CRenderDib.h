// CRenderDib: the frame the projection renderers share. A renderer is the panorama
// image itself; Merge/Merge2 draw one source image into it through the image's
// geometry. Of data it adds only what ties one full-size draw to the next (LineCover);
// it holds the steps every renderer runs
// (locking, the drawn rectangle, the geometry quantities read once per call, bands,
// progress and cancel), the per-pixel helpers (sampling, colour correction, writing,
// seam ramps) and the row scan and runs of the renderers with limits on all four sides
// (sphere, plane grid); these are inline because they sit on the full-size hot path.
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

    // One projection's drawing; frameSize is null for the preview (Merge), pick null
    // unless the source is seen through one.
    virtual int Render(CDib& source, CGeometry* geometry, unsigned char** colorTables,
                       const int& mapping, const int& side, tagPOINT* boundary,
                       const int& columns, const int& rows, const CPoint& cell,
                       const CRect* clip, const signed char& colorCorrect,
                       const unsigned short& direction, const CSize* frameSize,
                       const DibPick* pick) = 0;

    // Locks source and target, finds the drawn rectangle R (the target's place within
    // the clip, or within the image's own region when there is no clip), and reads the
    // geometry and the bands into the call frame. Returns 0, or 2 when there is nothing
    // to draw, 5 when the source view cannot be made (both images unlocked again, target
    // untouched).
    int BeginCall(CDib& source, const DibPick* pick, CGeometry* geometry, const int& mapping,
                  const int& side, const CRect* clip, const CPoint& cell,
                  const unsigned short& direction, bool readPitch, RenderCall* call);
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

// The scan of row y of a renderer with limits on all four sides: from R.left, a pixel
// past both near seams (x > maxL, y > maxT) starts the interior run inner(x), the first
// that maps into the source starts the seam run seam(x); maps(x) says whether it does.
template <class Maps, class Inner, class Seam>
void ScanGridRow(const RenderCall& call, int y, int maxL, int maxT, const Maps& maps,
                 const Inner& inner, const Seam& seam)
{
    for (int x = call.R.left; x < call.R.right; ++x) {
        if (y > maxT && x > maxL) {
            inner(x);
            return;
        }
        if (maps(x)) {
            seam(x);
            return;
        }
    }
}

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

// ---- per-pixel helpers ----------------------------------------------------------------

// Byte v as a double (entry v is v): a load in the per-pixel arithmetic in place of a
// conversion; the values, and so every result, are the same.
extern const double kByteValue[256];

// The base pixel (c, r) of a bilinear sample at real source position (cx, cy). False when
// the position is outside: the base pixel must satisfy 0 <= c < width - 1 and
// 0 <= r < height - 1 after truncation toward zero, and the position must be finite and
// within the 32-bit range.
inline bool SampleBase(const DibView& src, double cx, double cy, int* c, int* r)
{
    if (!(cx > -2147483649.0 && cx < 2147483648.0 && cy > -2147483649.0 && cy < 2147483648.0))
        return false;
    *c = int(cx);
    *r = int(cy);
    return *c >= 0 && *c < src.width - 1 && *r >= 0 && *r < src.height - 1;
}

// Bilinear sample at real source position (cx, cy); false where SampleBase is.
inline bool SampleSource(const DibView& src, double cx, double cy, SourceSample* out)
{
    int c, r;
    if (!SampleBase(src, cx, cy, &c, &r))
        return false;
    const double dx = cx - c > 0 ? cx - c : 0.0;
    const double dy = cy - r > 0 ? cy - r : 0.0;
    const unsigned char* row0 = src.row[r];
    const unsigned char* row1 = src.row[r + 1];
    const uint32_t c0 = src.column[c], c1 = src.column[c + 1];
    const unsigned char *p00 = row0 + c0, *p10 = row0 + c1, *p01 = row1 + c0, *p11 = row1 + c1;
    const double w00 = (1 - dx) * (1 - dy), w10 = dx * (1 - dy), w01 = (1 - dx) * dy,
                 w11 = dx * dy;
    for (int k = 0; k < 3; ++k)
        out->v[k] = int(kByteValue[p00[k]] * w00 + kByteValue[p10[k]] * w10 +
                        kByteValue[p01[k]] * w01 + kByteValue[p11[k]] * w11 + 0.5);
    return true;
}

// num / den with values above 1 made 1; 0 / 0 counts as 0 (the near edge). The caller
// applies the lower bound, since the fades scale between the two bounds.
inline double FractionCapped(double num, double den)
{
    if (num == 0 && den == 0)
        return 0.0;
    const double q = num / den;
    return q > 1 ? 1.0 : q;
}

// Four corner tables (left-top, right-top, left-bottom, right-bottom) weighted
// bilinearly by (fx, fy); each product truncated before the sum.
inline void CornerCorrect(const unsigned char* const corner[4], double fx, double fy,
                          const SourceSample& s, int out[3])
{
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    for (int k = 0; k < 3; ++k) {
        const int e = 256 * k + s.v[k];
        out[k] = int(kByteValue[corner[0][e]] * w[0]) + int(kByteValue[corner[1][e]] * w[1]) +
                 int(kByteValue[corner[2][e]] * w[2]) + int(kByteValue[corner[3][e]] * w[3]);
    }
}

// One table faded towards the sampled value: g = 0 is the table, g = 1 the source.
inline void FadeCorrect(const unsigned char* table, double g, const SourceSample& s, int out[3])
{
    // At either end the sum is one of its terms exactly.
    if (g == 1.0) {
        for (int k = 0; k < 3; ++k)
            out[k] = s.v[k];
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = int(kByteValue[table[256 * k + s.v[k]]] * (1 - g) + kByteValue[s.v[k]] * g);
}

// One table, applied or not.
inline void SwitchCorrect(const unsigned char* table, bool on, const SourceSample& s,
                          int out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = on ? table[256 * k + s.v[k]] : s.v[k];
}

// Byte 0 = 255 marks a pixel no image has written.
inline bool IsEmptyPixel(const unsigned char* t)
{
    return t[0] == 255;
}

inline unsigned char CapByte(int v, int cap)
{
    return (unsigned char)(v < cap ? (v < 0 ? 0 : v) : cap);
}

// Byte 0 is capped at 254 so a written pixel never reads as empty.
inline void WritePlain(unsigned char* t, const int out[3])
{
    t[0] = CapByte(out[0], 254);
    t[1] = CapByte(out[1], 255);
    t[2] = CapByte(out[2], 255);
}

// w is the weight of the new pixel.
inline void WriteBlend(unsigned char* t, const int out[3], double w)
{
    t[0] = CapByte(int(t[0] * (1 - w)) + int(out[0] * w), 254);
    t[1] = CapByte(int(t[1] * (1 - w)) + int(out[1] * w), 255);
    t[2] = CapByte(int(t[2] * (1 - w)) + int(out[2] * w), 255);
}

// Weight rising from 0 at d = -b to 1 at d = +b across a limit (d = distance past it).
// With b = 0 the ramp is a step that takes the midpoint value 1/2 on the limit itself.
inline double SeamRampRise(int d, int b)
{
    if (d < -b)
        return 0.0;
    if (d <= b)
        return b > 0 ? double(d + b) / (2.0 * b) : 0.5;
    return 1.0;
}

// Weight rising across the near limit lo and falling back across the far limit hi, as
// the sphere and the two-dimensional plane blend; 1 when the band is 0 (no neighbour).
// Limits must be kept within +-kLimitRange so that differences stay in range.
inline double SeamRampTwoSided(int x, int lo, int hi, int b, int band)
{
    if (band == 0)
        return 1.0;
    const int d = x - lo;
    if (d < -b)
        return 0.0;
    if (d <= b)
        return b > 0 ? double(d + b) / (2.0 * b) : 0.5;
    const int e = x - hi;
    if (e > b || e < -b)
        return 1.0;
    return b > 0 ? double(b + hi - x) / (2.0 * b) : 0.5;
}

// Corner weights of pixel (x, y) from its limits (left L, right Rr, top Tc, bottom Bc)
// less the bands; both 1 (the right-bottom table) without colour correction.
inline void CornerFractions(bool correct, int x, int y, int L, int Rr, int Tc, int Bc, int b1,
                            int b2, double* fx, double* fy)
{
    if (!correct) {
        *fx = *fy = 1.0;
        return;
    }
    *fx = std::max(0.0, FractionCapped(double(x) - (L + b1), double(Rr - b1) - (L + b1)));
    *fy = std::max(0.0, FractionCapped(double(y) - (Tc + b2), double(Bc - b2) - (Tc + b2)));
}

// A seam pixel of a renderer with limits on all four sides: an empty pixel takes the
// image, an earlier one up to half a seam past the far limits is blended by the lower
// of the two ramps, and one beyond is left alone.
inline void WriteGridSeam(unsigned char* t, const int out[3], int x, int y, int L, int Rr,
                          int Tc, int Bc, int bx, int by, int b1, int b2)
{
    if (IsEmptyPixel(t))
        WritePlain(t, out);
    else if (x <= Rr + bx && y <= Bc + by)
        WriteBlend(t, out, std::min(SeamRampTwoSided(x, L, Rr, bx, b1),
                                    SeamRampTwoSided(y, Tc, Bc, by, b2)));
}

// Row start.y from start.x to the end of R for a renderer with four corner tables and
// limits on all four sides; returns (R.right, start.y). run has the frame, the corner
// tables, the limits per row and column and the seam half-widths; sample(x, &s) samples
// the source at column x of the row. With fromNearLimits a pixel is drawn only from its
// left and top limits less the bands on. The seam run blends (WriteGridSeam); the
// interior run fills empty pixels and overwrites earlier ones up to the far limits plus
// (overX, overY).
template <bool Seam, class GridRun, class Sample>
CPoint GridRowRun(const GridRun& run, const CPoint& start, bool fromNearLimits, int overX,
                  int overY, const Sample& sample)
{
    const RenderCall& call = *run.call;
    const int y = start.y, i = y - call.R.top;
    const int L = run.left[i], Rr = run.right[i];
    const int b1 = call.band1, b2 = call.band2;
    unsigned char* t = call.TargetPixel(start.x, y);
    for (int x = start.x; x < call.R.right; ++x, t += 3) {
        const int j = x - call.R.left;
        const int Tc = run.top[j], Bc = run.bottom[j];
        if (fromNearLimits && (x < L - b1 || y < Tc - b2))
            continue;
        SourceSample s;
        if (!sample(x, &s))
            continue;
        double fx, fy;
        CornerFractions(run.colorCorrect == 1, x, y, L, Rr, Tc, Bc, b1, b2, &fx, &fy);
        int out[3];
        CornerCorrect(run.corner, fx, fy, s, out);
        if (Seam)
            WriteGridSeam(t, out, x, y, L, Rr, Tc, Bc, run.bx, run.by, b1, b2);
        else if (IsEmptyPixel(t) || (x <= Rr + overX && y <= Bc + overY))
            WritePlain(t, out);
    }
    return CPoint(call.R.right, y);
}
