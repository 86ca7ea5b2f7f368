#include "registration/CProcImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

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

    // False where the geometry defines no source position (a degenerate set-up or a
    // ray parallel to the image plane).
    bool Map(int X, int Y, double* x, double* y) const
    {
        if (rx == 0 || ry == 0 || sw == 0 || sh == 0)
            return false;
        const double u = X * sw2 / rx - sw2 / 2, v = Y * sh2 / ry - sh2 / 2;
        const double d = t[6] * u + t[7] * v + f * t[8] + p5;
        if (d == 0)
            return false;
        *x = ((t[0] * u + t[1] * v + f * t[2] + p3) * f / d + sw / 2) * W / sw;
        *y = ((t[3] * u + t[4] * v + f * t[5] + p4) * f / d + sh / 2) * H / sh;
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
    platform::LinePool::Shared().DrawAll([&](int i) {
        const unsigned top = ay.Centre(i) - ay.half;
        for (int j = 0; j < cx; ++j) {
            const unsigned left = ax.Centre(j) - ax.half;
            uint64_t sum = 0;
            for (unsigned y = top; y <= top + 2 * ay.half; ++y) {
                const unsigned char* p = rows.Row(int(y)) + 3 * size_t(left) + 1;
                for (int k = 0; k <= 2 * ax.half; ++k, p += 3)
                    sum += *p;
            }
            const uint64_t mean = windowMean(sum);
            out[size_t(i) * cx + j] = static_cast<unsigned char>(std::min<uint64_t>(mean, 255));
        }
    }, cy, RowsPerJob(int64_t(cx) * count));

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
    const HGLOBAL h =
        (s && width > 0 && height > 0)
            ? GlobalAlloc(GHND, (unsigned long)width * (unsigned long)height)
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
    platform::LinePool::Shared().DrawAll([&](int k) {
        unsigned char* row = out + size_t(k) * width;
        for (int c = 0; c < width; ++c) {
            double x, y;
            row[c] = fr.Map(m_nLeft + c, m_nTop + k, &x, &y) ? Sample(s, sw, sh, x, y)
                                                             : kOutside;
        }
    }, height, RowsPerJob(int64_t(width) * kMapCost));

    source->UnlockProcImgHandle();
    m_hImage = h;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}
