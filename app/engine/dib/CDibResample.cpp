// Making one DIB from another (deep copy, box-averaged resize) and the two window
// statistics of the pair registration.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dib/CDib.h"
#include "dib/DibPick.h"
#include "dib/DibRows.h"
#include "dib/WindowStats.h"
#include "GlobalMemory.h"
#include "image/WindowMean.h"
#include "threads/LinePool.h"

namespace {

// Fewer rows than this per thread are not worth handing out.
constexpr int kRowsPerThread = 16;

// Half window and window centres of the resize along one axis, from a source length to
// a target length: the first window is centred at the half window, the last one ends on
// the source's last pixel, and the centres in between are spread evenly.
//
// Two cases the rule leaves open are settled so that every window stays inside the
// source: a target of one pixel averages the whole source length, centred (the rule
// would divide by zero), and the half window never exceeds what fits the source, which
// only a target of two pixels would otherwise break.
struct ResizeAxis {
    int half = 0;
    double step = 0;

    ResizeAxis(int source, int target)
    {
        if (target == 1) {
            half = (source - 1) / 2;
            return;
        }
        half = int(std::trunc(double(source) / (target - 1) + 0.5)) / 2;
        half = std::min(half, (source - 1) / 2);
        step = double(source - 2 * half - 1) / (target - 1);
    }

    int Centre(int i) const { return int(std::trunc(i * step + half)); }
};

}  // namespace

bool SinglePixelPick(const CSize& source, const CSize& target, DibPick* pick)
{
    if (source.cx <= 0 || source.cy <= 0 || target.cx <= 0 || target.cy <= 0)
        return false;
    const ResizeAxis ax(source.cx, target.cx), ay(source.cy, target.cy);
    if (ax.half != 0 || ay.half != 0)
        return false;
    pick->columns.resize(size_t(target.cx));
    pick->rows.resize(size_t(target.cy));
    for (int c = 0; c < target.cx; ++c)
        pick->columns[size_t(c)] = ax.Centre(c);
    for (int r = 0; r < target.cy; ++r)
        pick->rows[size_t(r)] = ay.Centre(r);
    return true;
}

bool PickRepeats(const DibPick& pick)
{
    auto repeats = [](const std::vector<int>& at) {
        return std::adjacent_find(at.begin(), at.end()) != at.end();
    };
    return repeats(pick.columns) || repeats(pick.rows);
}

unsigned long CDib::CopyDIB() const
{
    if (!m_hDib)
        return 0;
    unsigned long size = GlobalSize(m_hDib);
    unsigned long hCopy = GlobalAlloc(GHND, size);
    if (!hCopy)
        return 0;
    std::memcpy(GlobalLock(hCopy), GlobalLock(m_hDib), size);
    return hCopy;
}

CDib& CDib::operator=(const CDib& other)
{
    if (&other == this)
        return *this;
    if (m_hDib)
        FreeDIB();
    m_hDib = other.CopyDIB();
    m_lpbi = nullptr;
    m_nBitsOffset = other.m_nBitsOffset;
    m_rectPlace = other.m_rectPlace;
    return *this;
}

bool CDib::Create(CDib& source, const CSize& size)
{
    const int W = size.cx, H = size.cy;
    if (W <= 0 || H <= 0 || &source == this)
        return false;
    CSize sourceSize = source.GetDimensions();
    bool usable = source.m_lpbi && source.m_lpbi->biBitCount == 24 && sourceSize.cx > 0 &&
                  sourceSize.cy > 0;
    if (!usable || !Create(size, 24)) {
        source.UnlockDibHandle();
        return false;
    }

    DibRows from = LockDibRows(source);
    DibRows to = LockDibRows(*this);
    const ResizeAxis ax(from.width, W), ay(from.height, H);
    const uint32_t count = uint32_t(2 * ax.half + 1) * uint32_t(2 * ay.half + 1);
    const platform::WindowMean mean(count);

    // Every target column has the same window in each row; find them once.
    std::vector<int> firstColumn(W);
    for (int c = 0; c < W; ++c)
        firstColumn[c] = ax.Centre(c) - ax.half;
    const size_t windowBytes = 3 * size_t(2 * ax.half + 1);

    // A target within a pixel or so of the source has windows of one pixel: each target
    // pixel is one source pixel, copied without the sums (the full-size pass meets this
    // for every photo).
    DibPick pick;
    if (SinglePixelPick(sourceSize, size, &pick)) {
        platform::LinePool::Shared().DrawAll([&](int r) {
            const unsigned char* in = from.Row(pick.rows[size_t(r)]);
            unsigned char* out = to.Row(r);
            for (int c = 0; c < W; ++c, out += 3)
                std::memcpy(out, in + 3 * size_t(pick.columns[size_t(c)]), 3);
        }, H, kRowsPerThread);
    } else {
        // Each target row is its own: the rows are shared out among the engine's threads.
        platform::LinePool::Shared().DrawAll([&](int r) {
            const int top = ay.Centre(r) - ay.half;
            unsigned char* out = to.Row(r);
            for (int c = 0; c < W; ++c, out += 3) {
                uint32_t sum[3] = {0, 0, 0};
                for (int y = top; y <= top + 2 * ay.half; ++y) {
                    const unsigned char* p = from.Row(y) + 3 * size_t(firstColumn[c]);
                    const unsigned char* end = p + windowBytes;
                    for (; p != end; p += 3) {
                        sum[0] += p[0];
                        sum[1] += p[1];
                        sum[2] += p[2];
                    }
                }
                for (int k = 0; k < 3; ++k)
                    out[k] = static_cast<unsigned char>(mean(sum[k]));
            }
        }, H, kRowsPerThread);
    }

    source.UnlockDibHandle();
    UnlockDibHandle();
    m_dwWidth = uint32_t(W);
    m_dwHeight = uint32_t(H);
    m_rectPlace.SetRect(0, 0, W, H);
    return true;
}

void CDib::GetAvgPixels(const int& x, const int& y, const CSize& window, int* means)
{
    dibwindow::Means(LockDibRows(*this), x, y, window, means);
}

int CDib::GetAvgPixel(const int& x, const int& y, const CSize& window, const int& channel)
{
    int means[3];
    GetAvgPixels(x, y, window, means);
    return channel >= 0 && channel < 3 ? means[channel] : 0;
}

void CDib::GetCorValues(CDib* other, const CPoint& pointOther, const CPoint& pointThis,
                        const CSize& window, int* values)
{
    values[0] = values[1] = values[2] = 0;
    if (!other)
        return;
    dibwindow::Correlations(LockDibRows(*other), pointOther, LockDibRows(*this), pointThis,
                            window, values);
    other->UnlockDibHandle();
    UnlockDibHandle();
}

int CDib::GetCorValue(CDib* other, const CPoint& pointOther, const CPoint& pointThis,
                      const CSize& window, const int& channel)
{
    int values[3];
    GetCorValues(other, pointOther, pointThis, window, values);
    return channel >= 0 && channel < 3 ? values[channel] : 0;
}
