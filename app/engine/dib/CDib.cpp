/*
 * Keeps one device-independent bitmap in a single global memory block: header, colour table, then
 * pixel rows. CreateBlock allocates such a block and SetDibHandle adopts an existing one, both
 * after releasing whatever was held. The handle stands for ownership, while the header pointer is
 * a cache that LockDibHandle fills and UnlockDibHandle clears. Code that reads the header
 * therefore locks first.
 */
#include "dib/CDib.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dib/DibRows.h"
#include "GlobalMemory.h"
#include "threads/LinePool.h"
#include "port/UniformBlocks.h"

namespace {

// Bytes below which filling on one thread beats waking the others.
constexpr size_t kFillBytesPerThread = size_t(2) << 20;

constexpr uint32_t kHeaderSize = sizeof(BITMAPINFOHEADER);

// Colour-table entries for a bit count; -1 leaves the current count as it is.
int ColorsForBitCount(int bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
    default: return -1;
    }
}

}  // namespace

CDib::CDib()
    : m_hDib(0),
      m_strPathName(""),
      m_dwWidth(0),
      m_dwHeight(0),
      m_dwBitsSize(0),
      m_nBitsOffset(0),
      m_lpbi(nullptr),
      m_nColors(0),
      m_nColorRatio(0),
      m_pfnProgress(nullptr),
      m_wProgressStart(0),
      m_wProgressSpan(0)
{
}

CDib::~CDib()
{
    // The block is freed here and the handle zeroed before FreeDIB runs, so FreeDIB finds nothing
    // to free a second time and only resets the fields.
    if (m_hDib)
        GlobalFree(m_hDib);
    m_hDib = 0;
    m_lpbi = nullptr;
    m_nBitsOffset = 0;
    FreeDIB();
}

int CDib::Merge(CDib&, CGeometry*, unsigned char**, const int&, const int&, tagPOINT*,
                const int&, const int&, const CPoint&, const CRect*, const signed char&,
                const unsigned short&)
{
    return 0;
}

int CDib::Merge2(CDib&, CGeometry*, unsigned char**, const int&, const int&, tagPOINT*,
                 const int&, const int&, const CPoint&, const CSize&, const CRect*,
                 const signed char&, const unsigned short&)
{
    return 0;
}

void CDib::FreeDIB()
{
    if (m_hDib) {
        m_lpbi = nullptr;
        GlobalFree(m_hDib);
    }
    EmptyDIB();
}

// Forgets the handle without freeing it, so a caller that still owns the block must free it first,
// as FreeDIB does.
void CDib::EmptyDIB()
{
    m_dwWidth = 0;
    m_dwHeight = 0;
    m_dwBitsSize = 0;
    m_nBitsOffset = 0;
    m_rectPlace.SetRectEmpty();
    m_hDib = 0;
    m_nColors = 0;
    m_lpbi = nullptr;
}

// Takes ownership: FreeDIB or the destructor will free hDib. It must differ from the handle
// already held, which is freed first. The size comes from the block's header; m_dwWidth and
// m_dwHeight stay 0.
CSize CDib::SetDibHandle(unsigned long hDib)
{
    FreeDIB();
    m_hDib = hDib;
    return GetDimensions();
}

bool CDib::LockDibHandle()
{
    if (!m_hDib)
        return false;
    // A pointer already cached is reused, so repeated calls do not lock again.
    if (!m_lpbi)
        m_lpbi = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_hDib));
    return m_lpbi != nullptr;
}

bool CDib::UnlockDibHandle()
{
    if (!m_hDib)
        return false;
    m_lpbi = nullptr;
    return true;
}

CSize CDib::GetDimensions()
{
    if (!m_hDib || !LockDibHandle())
        return CSize(0, 0);
    return CSize(m_lpbi->biWidth, m_lpbi->biHeight);
}

uint32_t CDib::ComputeDIBbitsSize()
{
    // Locking here costs nothing and spares callers a null header.
    if (!m_hDib || !LockDibHandle())
        return 0;
    // An uncompressed bitmap may carry 0 in biSizeImage; the size is then worked out as row bytes
    // times height.
    m_dwBitsSize = m_lpbi->biSizeImage;
    if (m_dwBitsSize == 0)
        m_dwBitsSize = DibRowBytes(uint32_t(m_lpbi->biWidth), m_lpbi->biBitCount) *
                       uint32_t(m_lpbi->biHeight);
    return m_dwBitsSize;
}

// Needs LockDibHandle first, or it returns null. The pixels follow the header and four bytes per
// colour: with a 40-byte header and 256 colours they start at byte 1064.
unsigned char* CDib::FindDibBits()
{
    if (!m_lpbi)
        return nullptr;
    m_nColors = int32_t(m_lpbi->biClrUsed);
    return reinterpret_cast<unsigned char*>(m_lpbi) + m_lpbi->biSize + 4 * m_lpbi->biClrUsed;
}

// Any old block is gone before the checks, so every failure leaves the object empty. A uniformByte
// of 0 or more picks GlobalAllocUniform, and flags are then ignored.
bool CDib::CreateBlock(const CSize& size, const int& bitCount, short flags, int uniformByte)
{
    FreeDIB();
    // For an unlisted bit count the result is -1 and m_nColors keeps the 0 that FreeDIB just set.
    int colors = ColorsForBitCount(bitCount);
    if (colors >= 0)
        m_nColors = colors;
    // Sizes whose block would not fit the header's 32-bit fields cannot be allocated.
    if (size.cx < 0 || size.cy < 0 || bitCount < 0) {
        m_nColors = 0;
        return false;
    }
    // Worked out in 64 bits so that a size past the 32-bit limit is seen below instead of wrapping
    // to a small one.
    uint64_t bitsSize = DibRowBytesWide(uint64_t(size.cx), uint64_t(bitCount)) * uint64_t(size.cy);
    uint64_t blockSize = bitsSize + 4 * uint64_t(m_nColors) + kHeaderSize;
    if (blockSize > std::numeric_limits<uint32_t>::max()) {
        m_nColors = 0;
        return false;
    }
    unsigned long hDib = uniformByte >= 0
                             ? GlobalAllocUniform(static_cast<unsigned long>(blockSize),
                                                  static_cast<unsigned char>(uniformByte))
                             : GlobalAlloc(flags, static_cast<unsigned long>(blockSize));
    if (!hDib) {
        m_nColors = 0;
        return false;
    }
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(hDib));
    header->biSize = kHeaderSize;
    header->biWidth = size.cx;
    header->biHeight = size.cy;
    header->biPlanes = 1;
    header->biBitCount = static_cast<uint16_t>(bitCount);
    header->biCompression = BI_RGB;
    header->biSizeImage = uint32_t(bitsSize);
    header->biXPelsPerMeter = 0;
    header->biYPelsPerMeter = 0;
    header->biClrUsed = uint32_t(m_nColors);
    header->biClrImportant = uint32_t(m_nColors);

    m_hDib = hDib;
    m_dwBitsSize = uint32_t(bitsSize);
    // Left null so that the next LockDibHandle fetches the pointer for the new block.
    m_lpbi = nullptr;
    m_dwWidth = uint32_t(size.cx);
    m_dwHeight = uint32_t(size.cy);
    m_nBitsOffset = 4 * m_nColors + int32_t(kHeaderSize);
    m_rectPlace.SetRect(0, 0, size.cx, size.cy);
    return true;
}

bool CDib::Create(const CSize& size, const int& bitCount)
{
    return CreateBlock(size, bitCount, GHND);
}

bool CDib::CreateFilled(const CSize& size, const unsigned char& grey)
{
    // The block is requested without zeroing because Initialize writes the pixels and the row
    // padding itself; it runs only if the allocation succeeded.
    return CreateBlock(size, 24, GMEM_MOVEABLE) && Initialize(grey);
}

bool CDib::CreateUniform(const CSize& size, const unsigned char& byte)
{
    return CreateBlock(size, 24, GMEM_MOVEABLE, byte);
}

unsigned char CDib::GetPixel(const int& x, const int& y, const int& channel)
{
    DibRows rows = LockDibRows(*this);
    if (!rows.valid())
        return 0;
    // Assumes three bytes per pixel: x 10, channel 2 is byte 32 of the row. Neither x, y nor
    // channel is range-checked here, so callers must keep them inside the image.
    return rows.Row(y)[3 * x + channel];
}

bool CDib::Initialize(const unsigned char& grey)
{
    DibRows rows = LockDibRows(*this);
    // Rows too short for the width hold no 24-bit pixels to fill.
    if (rows.valid() && rows.width > 0 && rows.stride >= 3 * uint32_t(rows.width)) {
        // A panorama's block is often fresh from the kernel: filled on all the engine's
        // threads, its pages are also faulted in on all of them.
        const size_t rowBytes = 3 * size_t(rows.width), padding = rows.stride - rowBytes;
        // Rows that make up about 2 MiB: a stride of 3000 bytes gives 699. The floor of 1 covers
        // rows longer than that.
        const int perThread = int(std::max<size_t>(1, kFillBytesPerThread / rows.stride));
        platform::LinePool::Shared().DrawAll([&](int y) {
            // Pixels and padding are written separately so that the padding is 0 whatever the
            // grey, even in a block that was not zeroed.
            std::memset(rows.Row(y), grey, rowBytes);
            std::memset(rows.Row(y) + rowBytes, 0, padding);
        }, rows.height, perThread);
    }
    UnlockDibHandle();
    return true;
}

// FreeDIB and EmptyDIB do not touch these three values, so they outlast a change of bitmap.
void CDib::SetProgress(QLPROC_PREVIEW_CALLBACK callback, const unsigned short& start,
                       const unsigned short& span)
{
    m_pfnProgress = callback;
    m_wProgressStart = start;
    m_wProgressSpan = span;
}
