#include "dib/JpegOriginal.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dib/CDib.h"
#include "dib/DibPick.h"
#include "dib/DibRows.h"
#include "GlobalMemory.h"
#include "image/BandRowRoom.h"
#include "image/BmpFormat.h"
#include "image/ImageFile.h"
#include "image/ImageFormat.h"
#include "image/JpegFormat.h"
#include "image/JpegRowsInBands.h"
#include "image/PackedDibFile.h"
#include "threads/LinePool.h"

namespace jpegoriginal {

namespace {

using platform::kBmpHeadBytes;
using platform::kDibInfoSize;

constexpr size_t kFileHeaderBytes = kBmpHeadBytes - kDibInfoSize;
// Each band reads again the coded data of every row above it, and the photograph is loaded
// while the one before it draws on the same threads: with more bands the decode takes more
// processor time from that draw than it saves in waiting for the photograph.
constexpr int kDecodeBands = 3;

// A photograph is decoded on the line threads, a band to each: one thread alone would keep
// the draws waiting.
int DecodeBands()
{
    return std::min(kDecodeBands, platform::LinePool::ThreadCount());
}

// The decoder's rows, from the top, into the bottom-up rows of a block they are the first to
// write, so that its pages are faulted in by the threads that decode them. Rows may be asked
// for from several threads at once: each has its own room.
class BlockRows : public platform::RowSink {
public:
    ~BlockRows() override
    {
        if (m_hDib)
            GlobalFree(m_hDib);
    }

    bool Start(int width, int height) override
    {
        uint8_t head[kBmpHeadBytes];
        if (m_hDib || !platform::EncodeBmpHead(width, height, head).ok())
            return false;
        m_rowBytes = size_t(width) * 3;
        m_stride = (m_rowBytes + 3) / 4 * 4;
        m_height = height;
        const size_t pixelBytes = m_stride * size_t(height);
        m_hDib = GlobalAlloc(GMEM_MOVEABLE, (unsigned long)(kBmpHeadBytes + pixelBytes));
        if (!m_hDib)
            return false;
        auto* block = static_cast<uint8_t*>(GlobalLock(m_hDib));
        std::memcpy(block, head + kFileHeaderBytes, kDibInfoSize);
        m_bits = block + kDibInfoSize;
        std::memset(m_bits + pixelBytes, 0, kFileHeaderBytes);
        return true;
    }

    // The decoder writes the pixels only: the row's padding is cleared here, in a block
    // that may hold an earlier photograph.
    uint8_t* Row(int y) override
    {
        uint8_t* row = m_bits + size_t(m_height - 1 - y) * m_stride;
        std::memset(row + m_rowBytes, 0, m_stride - m_rowBytes);
        return row;
    }

    unsigned long Take()
    {
        const unsigned long hDib = m_hDib;
        m_hDib = 0;
        return hDib;
    }

private:
    unsigned long m_hDib = 0;
    uint8_t* m_bits = nullptr;
    size_t m_rowBytes = 0;
    size_t m_stride = 0;
    int m_height = 0;
};

// The decoder's rows through a pick, each into the rows of the picked DIB that show it.
class PickedRows : public platform::BandRowRoom {
public:
    PickedRows(int width, int height, const DibPick& pick, int bands, CDib* picked)
        : BandRowRoom(bands), m_width(width), m_height(height), m_pick(pick), m_picked(picked)
    {
    }

private:
    bool Begin(int width, int height) override
    {
        if (width != m_width || height != m_height || m_rows.valid())
            return false;
        if (!m_picked->Create(CSize(int(m_pick.columns.size()), int(m_pick.rows.size())), 24))
            return false;
        m_rows = LockDibRows(*m_picked);
        return m_rows.valid();
    }

    void Done(int, int y, const uint8_t* row) override
    {
        const auto [first, last] = std::equal_range(m_pick.rows.begin(), m_pick.rows.end(), y);
        for (auto r = first; r != last; ++r) {
            uint8_t* out = m_rows.Row(int(r - m_pick.rows.begin()));
            for (int column : m_pick.columns) {
                std::memcpy(out, row + 3 * size_t(column), 3);
                out += 3;
            }
        }
    }

    const int m_width, m_height;
    const DibPick& m_pick;
    CDib* m_picked;
    DibRows m_rows;
};

}  // namespace

bool IsJpegFile(const char* path)
{
    return path && platform::SniffFileFormat(path) == platform::ImageFormat::Jpeg;
}

unsigned long ReadDib(const char* path)
{
    BlockRows rows;
    platform::ImageFile facts;
    if (!platform::ReadJpegRowsInBands(path, rows, facts, DecodeBands()).ok())
        return 0;
    return rows.Take();
}

bool ReadDibPicked(const char* path, int width, int height, const DibPick& pick, CDib* picked)
{
    const int bands = DecodeBands();
    PickedRows rows(width, height, pick, bands, picked);
    platform::ImageFile facts;
    const bool read = platform::ReadJpegRowsInBands(path, rows, facts, bands).ok();
    if (read) {
        rows.Finish();
        picked->UnlockDibHandle();
    } else {
        picked->FreeDIB();
    }
    return read;
}

unsigned long ReadDibHeader(const char* path)
{
    int width = 0, height = 0;
    uint8_t head[kBmpHeadBytes];
    if (!platform::ReadJpegSize(path, &width, &height) || !platform::EncodeBmpHead(width, height, head).ok())
        return 0;
    const unsigned long hDib = GlobalAlloc(GMEM_MOVEABLE, kDibInfoSize);
    if (hDib)
        std::memcpy(GlobalLock(hDib), head + kFileHeaderBytes, kDibInfoSize);
    return hDib;
}

}  // namespace jpegoriginal
