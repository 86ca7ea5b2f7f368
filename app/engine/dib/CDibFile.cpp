// Reading and writing BMP files. Nothing in a file's headers is trusted: every size and
// offset is checked against the file before a byte is placed in the block.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "image/BmpFileHeader.h"
#include "dib/CDib.h"
#include "files/SiblingTempFile.h"
#include "port/CFile.h"
#include "GlobalMemory.h"
#include "port/Trace.h"

using platform::BmpFileHeader;
using platform::LoadLE32;

namespace {

constexpr uint32_t kInfoSize = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kRowsOffset = BmpFileHeader::kSize + kInfoSize;
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

// The pixel rows a header describes, once its dimensions have been found sound.
struct RowLayout {
    uint32_t rowBytes = 0;
    uint32_t rows = 0;
    bool topDown = false;

    uint32_t bytes() const { return rowBytes * rows; }
};

// A positive width, a non-zero height, and rows whose sizes fit the 32-bit
// arithmetic the pixel addressing uses.
bool FindRowLayout(const BITMAPINFOHEADER& bi, RowLayout* layout)
{
    if (bi.biWidth <= 0 || bi.biHeight == 0 || bi.biHeight == std::numeric_limits<int32_t>::min())
        return false;
    uint64_t rows = bi.biHeight < 0 ? uint64_t(-int64_t(bi.biHeight)) : uint64_t(bi.biHeight);
    if (uint64_t(bi.biWidth) * bi.biBitCount > kMax32)
        return false;
    uint64_t rowBytes = DibRowBytesWide(uint64_t(bi.biWidth), bi.biBitCount);
    if (rowBytes * rows > kMax32)
        return false;
    layout->rowBytes = uint32_t(rowBytes);
    layout->rows = uint32_t(rows);
    layout->topDown = bi.biHeight < 0;
    return true;
}

// Only layouts without a colour table are read whole; bit fields with 16 or 32 bits
// store their pixels exactly like uncompressed ones.
bool IsReadableLayout(const BITMAPINFOHEADER& bi)
{
    bool depth = bi.biBitCount == 16 || bi.biBitCount == 24 || bi.biBitCount == 32;
    bool plain = bi.biCompression == BI_RGB ||
                 (bi.biCompression == BI_BITFIELDS && bi.biBitCount != 24);
    return depth && plain;
}

// The rows must lie behind both headers and inside the file, and a stated pixel-data
// size may neither cut the rows short nor reach past the file.
bool PixelsFitFile(const BITMAPINFOHEADER& bi, const RowLayout& layout, uint32_t offBits,
                   unsigned long fileLength)
{
    if (offBits < kRowsOffset || offBits > fileLength)
        return false;
    uint64_t available = fileLength - offBits;
    if (layout.bytes() > available)
        return false;
    return bi.biSizeImage == 0 || (bi.biSizeImage >= layout.bytes() && bi.biSizeImage <= available);
}

void ReverseRows(unsigned char* bits, const RowLayout& layout)
{
    for (uint32_t top = 0, bottom = layout.rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + size_t(top) * layout.rowBytes,
                         bits + size_t(top + 1) * layout.rowBytes,
                         bits + size_t(bottom) * layout.rowBytes);
}

// Steps shared by both readers: the file header, then the info header into bi.
// Returns the handle of a zero-filled block of blockSize bytes (or of the file's length
// when blockSize is 0), or 0 after freeing it.
unsigned long ReadHeaders(CFile& file, unsigned long blockSize, BmpFileHeader* fileHeader,
                          BITMAPINFOHEADER* bi, unsigned long* fileLength)
{
    *fileLength = file.GetLength();
    unsigned char bytes[BmpFileHeader::kSize];
    if (file.Read(bytes, sizeof bytes) != sizeof bytes) {
        TRACE("CDib::ReadFromFile -> bmHeader size error\n");
        return 0;
    }
    *fileHeader = BmpFileHeader::Decode(bytes);
    if (fileHeader->bfType != BmpFileHeader::kType) {
        TRACE("CDib::ReadFromFile -> bmfHeader type error\n");
        return 0;
    }
    unsigned long hDib = GlobalAlloc(GHND, blockSize ? blockSize : *fileLength);
    if (!hDib) {
        TRACE("CDib::ReadFromFile -> Not enough memory\n");
        return 0;
    }
    std::memset(bi, 0, sizeof *bi);
    if (file.Read(&bi->biSize, sizeof bi->biSize) != sizeof bi->biSize)
        return GlobalFree(hDib);
    if (bi->biSize != kInfoSize) {
        TRACE("CDib::ReadFromFile -> No support format\n");
        return GlobalFree(hDib);
    }
    unsigned int rest = kInfoSize - sizeof bi->biSize;
    if (file.Read(reinterpret_cast<unsigned char*>(bi) + sizeof bi->biSize, rest) != rest)
        return GlobalFree(hDib);
    return hDib;
}

unsigned long RefuseFormat(unsigned long hDib)
{
    TRACE("CDib::ReadFromFile -> No support format\n");
    return GlobalFree(hDib);
}

using Reader = unsigned long (CDib::*)(CFile&);

bool LoadWith(CDib& dib, const CString& path, Reader reader)
{
    dib.FreeDIB();
    CFile file;
    if (!file.Open(path.GetString(), CFile::shareDenyWrite)) {
        dib.m_hDib = 0;
        return false;
    }
    dib.m_hDib = (dib.*reader)(file);
    file.Close();
    if (!dib.m_hDib)
        return false;
    dib.LockDibHandle();
    dib.m_dwWidth = uint32_t(dib.m_lpbi->biWidth);
    dib.m_dwHeight = uint32_t(dib.m_lpbi->biHeight);
    dib.m_strPathName = path;
    dib.ComputeDIBbitsSize();
    dib.UnlockDibHandle();
    return true;
}

}  // namespace

unsigned long CDib::ReadFromFile(CFile& file)
{
    BmpFileHeader fileHeader;
    BITMAPINFOHEADER bi;
    unsigned long fileLength = 0;
    unsigned long hDib = ReadHeaders(file, 0, &fileHeader, &bi, &fileLength);
    if (!hDib)
        return 0;
    if (bi.biBitCount <= 8)
        return RefuseFormat(hDib);
    RowLayout layout;
    if (!IsReadableLayout(bi) || !FindRowLayout(bi, &layout) ||
        !PixelsFitFile(bi, layout, fileHeader.bfOffBits, fileLength))
        return RefuseFormat(hDib);
    if (file.Seek(long(fileHeader.bfOffBits), CFile::begin) != long(fileHeader.bfOffBits))
        return GlobalFree(hDib);

    // The rows go straight behind the header; bfOffBits >= 54 keeps them inside the
    // block, which is as large as the file.
    auto* block = static_cast<unsigned char*>(GlobalLock(hDib));
    unsigned long pixelBytes = fileLength - fileHeader.bfOffBits;
    if (file.ReadHuge(block + kInfoSize, pixelBytes) != pixelBytes)
        return GlobalFree(hDib);
    if (layout.topDown) {
        ReverseRows(block + kInfoSize, layout);
        bi.biHeight = int32_t(layout.rows);
    }
    bi.biClrUsed = 0;
    std::memcpy(block, &bi, sizeof bi);
    m_nBitsOffset = int32_t(fileHeader.bfOffBits - BmpFileHeader::kSize);
    return hDib;
}

unsigned long CDib::ReadHeaderFromFile(CFile& file)
{
    BmpFileHeader fileHeader;
    BITMAPINFOHEADER bi;
    unsigned long fileLength = 0;
    unsigned long hDib = ReadHeaders(file, kInfoSize, &fileHeader, &bi, &fileLength);
    if (!hDib)
        return 0;
    RowLayout layout;
    if (!FindRowLayout(bi, &layout))
        return RefuseFormat(hDib);
    bi.biHeight = int32_t(layout.rows);
    std::memcpy(GlobalLock(hDib), &bi, sizeof bi);
    return hDib;
}

bool CDib::LoadDIB(const CString& path)
{
    return LoadWith(*this, path, &CDib::ReadFromFile);
}

bool CDib::LoadDIBHeader(const CString& path)
{
    return LoadWith(*this, path, &CDib::ReadHeaderFromFile);
}

bool CDib::WriteToFile(CFile& file)
{
    if (!m_hDib)
        return false;
    // Never write more than the block holds, whatever the cached size says.
    unsigned long bodySize = uint64_t(m_dwBitsSize) + kInfoSize;
    if (GlobalSize(m_hDib) < bodySize)
        return false;
    auto* block = static_cast<const unsigned char*>(GlobalLock(m_hDib));
    if (LoadLE32(block) != kInfoSize)
        return false;

    BmpFileHeader fileHeader;
    fileHeader.bfType = BmpFileHeader::kType;
    fileHeader.bfSize = m_dwBitsSize + kRowsOffset;
    fileHeader.bfOffBits = kRowsOffset;
    unsigned char bytes[BmpFileHeader::kSize];
    fileHeader.Encode(bytes);
    file.WriteHuge(bytes, sizeof bytes);
    file.WriteHuge(block, bodySize);
    return true;
}

bool CDib::StoreDIB(const CString& path)
{
    if (!m_hDib)
        return false;
    // The new file replaces the old one only once it is complete, so no old tail is
    // left behind and a failed write leaves the old file as it was.
    platform::SiblingTempFile temp(path.GetString());
    if (!temp.ok())
        return false;
    CFile file;
    if (!file.Open(temp.path().c_str(),
                   CFile::modeCreate | CFile::shareDenyWrite | CFile::modeWrite))
        return false;
    bool written = WriteToFile(file);
    file.Close();
    if (!written || file.WriteFailed()) {
        temp.discard();
        return false;
    }
    return temp.commit();
}
