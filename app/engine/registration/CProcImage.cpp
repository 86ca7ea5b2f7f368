#include "registration/CProcImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "dib/CDib.h"
#include "dib/DibRows.h"
#include "geometry/CGeometry.h"
#include "geometry/Mapping.h"
#include "port/CRgn.h"
#include "image/WindowMean.h"
#include "threads/LinePool.h"
#include "GlobalMemory.h"
#include "port/PathRef.h"
#include "port/Trace.h"

namespace {

// Box half size and centre step of the reduction along one axis. A target of one
// pixel averages the whole (odd part of the) source extent; the half box is kept
// within the source, which a target of two pixels would otherwise overrun.
struct ReduceAxis {
    int half = 0;
    double step = 0;

    ReduceAxis(int source, int target)
    {
        if (target == 1) {
            half = (source - 1) / 2;
            return;
        }
        half = int(double(source) / (target - 1) + 0.5) / 2;
        half = std::min(half, (source - 1) / 2);
        step = double(source - 2 * half - 1) / (target - 1);
    }

    unsigned Centre(int i) const { return unsigned(i * step + half); }
};

bool Contains(XNSBezierPathRef path, int x, int y)
{
    return XNSBezierPathRef_containsPoint(path, XNSPoint16{short(x), short(y)});
}

bool InsideHalfOpen(const CRect& r, int x, int y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// What the resampling reads of a geometry, gathered before the pixel loop.
// Pixel operations per thread below which handing rows out costs more than it saves.
constexpr int64_t kLeastWorkPerJob = int64_t(1) << 18;
// A mapped and sampled pixel counts as this many operations.
constexpr int64_t kMapCost = 16;

int RowsPerJob(int64_t workPerRow)
{
    return int(std::min<int64_t>(kLeastWorkPerJob / std::max<int64_t>(1, workPerRow) + 1, 1 << 30));
}

struct SampleFrame {
    double sw, sh;    // sensor size of the image
    double sw2, sh2;  // reference size in sensor units
    double rx, ry;    // reference size in pixels
    double W, H;      // image size in pixels, as the geometry knows it
    double f;
    double t[9];
    double p3, p4, p5;

    explicit SampleFrame(const CGeometry& g)
    {
        g.GetSnrSize(&sw, &sh);
        g.GetSnrSize2(&sw2, &sh2);
        const CSize ref = g.GetRefSize();
        rx = ref.cx;
        ry = ref.cy;
        const CSize dim = g.GetDimensions();
        W = dim.cx;
        H = dim.cy;
        f = g.GetSnrFocal();
        const double* T = g.GetTransform();
        for (int i = 0; i < 9; ++i)
            t[i] = T ? T[i] : (i % 4 == 0 ? 1.0 : 0.0);
        p3 = g.GetParamAt(3);
        p4 = g.GetParamAt(4);
        p5 = g.GetParamAt(5);
    }

    // Whether the geometry defines source positions at all (not a degenerate set-up).
    bool Maps() const { return rx != 0 && ry != 0 && sw != 0 && sh != 0; }

    // What of the mapping depends on the frame column X alone, or on the row Y alone:
    // worked out once for a column or a row, it adds up at every pixel to the very
    // values the whole formula gives, term for term in the same order.
    struct Along {
        double x, y, d;  // the terms of u (v) in the source x and y and in the divisor
    };
    Along Column(int X) const
    {
        const double u = X * sw2 / rx - sw2 / 2;
        return Along{t[0] * u, t[3] * u, t[6] * u};
    }
    Along Row(int Y) const
    {
        const double v = Y * sh2 / ry - sh2 / 2;
        return Along{t[1] * v, t[4] * v, t[7] * v};
    }

    // The source position of the pixel whose column and row terms these are; false
    // where the ray runs parallel to the image plane. Only where Maps().
    bool Map(const Along& column, const Along& row, double* x, double* y) const
    {
        const double d = column.d + row.d + f * t[8] + p5;
        if (d == 0)
            return false;
        *x = ((column.x + row.x + f * t[2] + p3) * f / d + sw / 2) * W / sw;
        *y = ((column.y + row.y + f * t[5] + p4) * f / d + sh / 2) * H / sh;
        return true;
    }
};

constexpr unsigned char kOutside = 255;
constexpr unsigned char kInsideMax = 254;

// One output pixel from source position (x, y): bilinear inside, the pixel itself on
// the last column or row, 255 beyond. Positions in (-1, 0) truncate to 0 and are
// interpolated (with a negative weight), as the truncation toward zero implies.
unsigned char Sample(const unsigned char* s, int width, int height, double x, double y)
{
    // Also catches NaN and values no int can hold.
    if (!(x > -1.0 && x < width && y > -1.0 && y < height))
        return kOutside;
    const int ix = int(x), iy = int(y);
    if (ix < width - 1 && iy < height - 1) {
        const double fx = x - ix, fy = y - iy;
        const unsigned char* p = s + size_t(iy) * width + ix;
        const double value = p[0] * (1 - fx) * (1 - fy) + p[1] * fx * (1 - fy) +
                             p[width] * (1 - fx) * fy + p[width + 1] * fx * fy + 0.5;
        const int v = int(value);
        if (v < 0)
            return 0;
        return v >= 255 ? kInsideMax : static_cast<unsigned char>(v);
    }
    const unsigned char v = s[size_t(iy) * width + ix];
    return v == kOutside ? kInsideMax : v;
}

// Room for n elements, false without memory for it.
template <typename T>
bool Reserve(std::vector<T>& v, size_t n)
{
    try {
        v.reserve(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// One output row of the windowed reduction: the columns' sums down the window's rows
// (top and the windowRows - 1 rows a stride below it, every third byte), then each
// output pixel the mean of its window's columns.
template <typename ColumnSum>
void ReduceWindowRow(const unsigned char* top, size_t stride, int windowRows, int windowColumns,
                     int fromColumn, int toColumn, const std::vector<int>& firstColumn,
                     const platform::WindowMean& windowMean, unsigned char* line)
{
    const size_t n = size_t(toColumn - fromColumn);
    std::vector<ColumnSum> room(n, 0);
    // Held in locals: the byte stores below could otherwise alias the vectors' own fields.
    ColumnSum* sums = room.data();
    for (int y = 0; y < windowRows; ++y) {
        const unsigned char* p = top - size_t(y) * stride + 3 * size_t(fromColumn);
        // Four columns a turn, which the compiler leaves as they are: its own vector
        // form of a loop over every third byte costs more than it saves.
        size_t x = 0;
        for (; x + 4 <= n; x += 4, p += 12) {
            sums[x] += p[0];
            sums[x + 1] += p[3];
            sums[x + 2] += p[6];
            sums[x + 3] += p[9];
        }
        for (; x < n; ++x, p += 3)
            sums[x] += *p;
    }
    const int* first = firstColumn.data();
    const size_t width = firstColumn.size();
    for (size_t j = 0; j < width; ++j) {
        const ColumnSum* column = sums + (first[j] - fromColumn);
        uint64_t sum = 0;
        for (int k = 0; k < windowColumns; ++k)
            sum += column[k];
        line[j] = static_cast<unsigned char>(std::min<uint64_t>(windowMean(sum), 255));
    }
}

}  // namespace

CProcImage::CProcImage()
    : m_hImage(0),
      m_pBits(nullptr),
      m_nWidth(0),
      m_nHeight(0),
      m_nLeft(0),
      m_nTop(0),
      m_pPoints(nullptr),
      m_pRgn(nullptr)
{
}

CProcImage::~CProcImage()
{
    EmptyProcImage();
}

void CProcImage::EmptyProcImage()
{
    m_nWidth = m_nHeight = 0;
    if (m_hImage && GlobalFree(m_hImage) != 0)
        TRACE("ProcImage::EmptyProcImage -> GlobalFree failed\n");
    m_hImage = 0;
    m_pBits = nullptr;
    delete[] m_pPoints;
    m_pPoints = nullptr;
    if (m_pRgn) {
        m_pRgn->DeleteObject();
        delete m_pRgn;
        m_pRgn = nullptr;
    }
}

unsigned char* CProcImage::LockProcImgHandle()
{
    if (!m_hImage)
        return nullptr;
    if (!m_pBits)
        m_pBits = static_cast<unsigned char*>(GlobalLock(m_hImage));
    return m_pBits;
}

bool CProcImage::UnlockProcImgHandle()
{
    if (!m_hImage)
        return false;
    m_pBits = nullptr;
    return true;
}

CRect CProcImage::GetRect() const
{
    return CRect(m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight);
}

bool CProcImage::RectInRegion(const CRect& rect) const
{
    if (!m_pRgn || !m_pRgn->Path())
        return false;
    const XNSBezierPathRef path = m_pRgn->Path();
    return Contains(path, rect.left, rect.top) && Contains(path, rect.right, rect.top) &&
           Contains(path, rect.right, rect.bottom) && Contains(path, rect.left, rect.bottom);
}

bool CProcImage::RectInRegion(const CRect& rect, const CRect& bounds) const
{
    return RectInRegion(rect) && InsideHalfOpen(bounds, rect.left, rect.top) &&
           InsideHalfOpen(bounds, rect.right, rect.top) &&
           InsideHalfOpen(bounds, rect.right, rect.bottom) &&
           InsideHalfOpen(bounds, rect.left, rect.bottom);
}

bool CProcImage::Create(CDib& dib, const CSize& size)
{
    EmptyProcImage();
    const int cx = size.cx, cy = size.cy;
    DibRows rows = LockDibRows(dib);
    const int W = rows.width, H = rows.height;
    // Refuse anything that would read outside the DIB: another pixel format, a header
    // that promises more rows than the block holds, or a size beyond the source.
    const bool usable = rows.valid() && dib.m_lpbi->biBitCount == 24 && W > 0 &&
                        rows.stride >= 3 * uint32_t(W) &&
                        size_t(rows.bits - reinterpret_cast<unsigned char*>(dib.m_lpbi)) +
                                rows.bitsSize <= GlobalSize(dib.m_hDib);
    if (!usable || cx <= 0 || cy <= 0 || cx > W || cy > H) {
        dib.UnlockDibHandle();
        return false;
    }

    // Every byte of the reduced copy is written below: no clearing, and no more than
    // its own size.
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (unsigned long)cx * (unsigned long)cy);
    if (!h) {
        TRACE("ProcImage::Create -> Not enough memory\n");
        dib.UnlockDibHandle();
        return false;
    }
    auto* out = static_cast<unsigned char*>(GlobalLock(h));

    const ReduceAxis ax(W, cx), ay(H, cy);
    const unsigned count = unsigned(2 * ax.half + 1) * unsigned(2 * ay.half + 1);
    const platform::WindowMean windowMean(count);
    const int windowColumns = 2 * ax.half + 1, windowRows = 2 * ay.half + 1;
    // Each output column's first source column, worked out once rather than per row.
    std::vector<int> firstColumn;
    if (!Reserve(firstColumn, size_t(cx))) {
        GlobalFree(h);
        dib.UnlockDibHandle();
        return false;
    }
    for (int j = 0; j < cx; ++j)
        firstColumn.push_back(int(ax.Centre(j) - unsigned(ax.half)));
    // The windows cover these source columns.
    const int fromColumn = firstColumn.front();
    const int toColumn = firstColumn.back() + windowColumns;
    // A column's sum down the window fits 32 bits unless the window is taller than any
    // photograph.
    const bool narrowSums = uint64_t(windowRows) * 255 <= UINT32_MAX;
    std::atomic<bool> outOfMemory{false};
    platform::LinePool::Shared().DrawAll([&](int i) {
        // The green bytes of the window's top row; the rows below lie a stride lower each.
        const unsigned char* top = rows.Row(int(ay.Centre(i) - ay.half)) + 1;
        unsigned char* line = out + size_t(i) * cx;
        // A window of one pixel, a copy at the DIB's own size, is that pixel.
        if (count == 1) {
            const int* first = firstColumn.data();
            for (int j = 0; j < cx; ++j)
                line[j] = top[3 * size_t(first[j])];
            return;
        }
        // Summed down each column first, then across each window: the same whole-number
        // sums, and a column shared by neighbouring windows is read once.
        try {
            if (narrowSums)
                ReduceWindowRow<uint32_t>(top, rows.stride, windowRows, windowColumns, fromColumn,
                                          toColumn, firstColumn, windowMean, line);
            else
                ReduceWindowRow<uint64_t>(top, rows.stride, windowRows, windowColumns, fromColumn,
                                          toColumn, firstColumn, windowMean, line);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }, cy, RowsPerJob(int64_t(cx) * count));
    if (outOfMemory) {
        TRACE("ProcImage::Create -> Not enough memory\n");
        GlobalFree(h);
        dib.UnlockDibHandle();
        return false;
    }

    dib.UnlockDibHandle();
    m_hImage = h;
    m_nLeft = m_nTop = 0;
    m_nWidth = cx;
    m_nHeight = cy;
    return true;
}

bool CProcImage::Create(CGeometry* geometry, CProcImage* source, const CRect& sourceRect)
{
    EmptyProcImage();
    if (!geometry || !source || source == this)
        return false;
    CRect frame;
    geometry->GetRectInv(sourceRect, &frame, MAPPING_PLANE, SIDE_PLAIN);
    return Resample(geometry, source, frame, sourceRect);
}

bool CProcImage::Create2(CGeometry* geometry, CProcImage* source, const CRect& frameRect)
{
    EmptyProcImage();
    if (!geometry || !source || source == this)
        return false;
    const CSize dim = geometry->GetDimensions();
    return Resample(geometry, source, frameRect, CRect(0, 0, dim.cx, dim.cy));
}

bool CProcImage::Resample(CGeometry* geometry, CProcImage* source, const CRect& frameRect,
                          const CRect& outlineRect)
{
    const unsigned char* s = source->LockProcImgHandle();

    CPoint quad[4];
    geometry->GetRectInv4(outlineRect, quad);
    m_pPoints = new (std::nothrow) tagPOINT[4];
    m_pRgn = new (std::nothrow) CRgn;
    if (!m_pPoints || !m_pRgn) {
        EmptyProcImage();
        source->UnlockProcImgHandle();
        return false;
    }
    for (int i = 0; i < 4; ++i)
        m_pPoints[i] = quad[i];
    m_pRgn->CreatePolygonRgn(m_pPoints, 4, WINDING);

    m_nLeft = frameRect.left;
    m_nTop = frameRect.top;
    const int width = frameRect.Width(), height = frameRect.Height();
    // Every pixel is written below: no clearing first.
    const HGLOBAL h =
        (s && width > 0 && height > 0)
            ? GlobalAlloc(GMEM_MOVEABLE, (unsigned long)width * (unsigned long)height)
            : 0;
    if (!h) {
        source->UnlockProcImgHandle();
        return false;
    }
    auto* out = static_cast<unsigned char*>(GlobalLock(h));

    // Bounds come from the source itself, so a geometry sized for another image
    // samples "outside" rather than past the source's block.
    const SampleFrame fr(*geometry);
    const int sw = source->m_nWidth, sh = source->m_nHeight;
    // A geometry that maps nowhere leaves every pixel outside.
    std::vector<SampleFrame::Along> columns;
    if (fr.Maps() && !Reserve(columns, size_t(width))) {
        GlobalFree(h);
        source->UnlockProcImgHandle();
        return false;
    }
    for (int c = 0; fr.Maps() && c < width; ++c)
        columns.push_back(fr.Column(m_nLeft + c));
    platform::LinePool::Shared().DrawAll([&](int k) {
        unsigned char* row = out + size_t(k) * width;
        if (!fr.Maps()) {
            std::memset(row, kOutside, size_t(width));
            return;
        }
        // A copy of its own for the row: the byte stores could otherwise alias the shared
        // frame, whose every term the compiler would then read again for every pixel.
        const SampleFrame frame = fr;
        const SampleFrame::Along along = frame.Row(m_nTop + k);
        const SampleFrame::Along* column = columns.data();
        const unsigned char* source = s;
        const int sourceWidth = sw, sourceHeight = sh, n = width;
        for (int c = 0; c < n; ++c) {
            double x, y;
            row[c] = frame.Map(column[c], along, &x, &y) ? Sample(source, sourceWidth, sourceHeight, x, y)
                                                         : kOutside;
        }
    }, height, RowsPerJob(int64_t(width) * kMapCost));

    source->UnlockProcImgHandle();
    m_hImage = h;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}
