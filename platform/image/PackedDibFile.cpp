/*
 * Works out from a DIB's header fields how its rows are laid out, and whether they fit the file.
 * Decoded fields go through FindDibRowLayout first, because DibPixelsFitFile and ReverseDibRows
 * rely on the layout it fills in.
 */
#include "image/PackedDibFile.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace platform {

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

}  // namespace

// Bytes 12 and 13, the plane count, are passed over, and nothing is validated here.
DibInfoFields DibInfoFields::Decode(const unsigned char* info)
{
    DibInfoFields f;
    f.size = qlLoadLE32(info);
    f.width = int32_t(qlLoadLE32(info + 4));
    f.height = int32_t(qlLoadLE32(info + 8));
    f.bitCount = qlLoadLE16(info + 14);
    f.compression = qlLoadLE32(info + 16);
    f.sizeImage = qlLoadLE32(info + 20);
    return f;
}

bool FindDibRowLayout(const DibInfoFields& info, DibRowLayout* layout)
{
    // The lowest 32-bit height is refused because its magnitude has no positive 32-bit
    // counterpart.
    if (info.width <= 0 || info.height == 0 || info.height == std::numeric_limits<int32_t>::min())
        return false;
    const uint64_t rows = info.height < 0 ? uint64_t(-int64_t(info.height)) : uint64_t(info.height);
    const uint64_t bits = uint64_t(info.width) * info.bitCount;
    if (bits > kMax32)
        return false;
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which round up to 3
    // words or 12 bytes.
    const uint64_t rowBytes = (bits + 31) / 32 * 4;
    // This bound is what lets DibRowLayout::bytes() multiply in 32 bits without wrapping.
    if (rowBytes * rows > kMax32)
        return false;
    layout->rowBytes = uint32_t(rowBytes);
    layout->rows = uint32_t(rows);
    layout->topDown = info.height < 0;
    return true;
}

bool IsRawReadableDib(const DibInfoFields& info)
{
    const bool depth = info.bitCount == 16 || info.bitCount == 24 || info.bitCount == 32;
    const bool plain = info.compression == kRgb || (info.compression == kBitFields && info.bitCount != 24);
    return depth && plain;
}

bool DibPixelsFitFile(const DibInfoFields& info, const DibRowLayout& layout, uint32_t offBits,
                      uint64_t fileLength)
{
    // The offset must be checked against the length before the subtraction below, which would
    // otherwise wrap.
    if (offBits < kDibRowsOffset || offBits > fileLength)
        return false;
    const uint64_t available = fileLength - offBits;
    if (layout.bytes() > available)
        return false;
    // A stated size of zero counts as not given, and the computed size stands alone.
    return info.sizeImage == 0 || (info.sizeImage >= layout.bytes() && info.sizeImage <= available);
}

void ReverseDibRows(unsigned char* bits, const DibRowLayout& layout)
{
    // With no rows, the unsigned rows - 1 would wrap to a huge index.
    if (layout.rows == 0)
        return;
    // The two indices meet in the middle, so an odd count leaves its middle row in place.
    for (uint32_t top = 0, bottom = layout.rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + size_t(top) * layout.rowBytes, bits + size_t(top + 1) * layout.rowBytes,
                         bits + size_t(bottom) * layout.rowBytes);
}

BmpFileHeader DibFileHeader(uint32_t pixelBytes)
{
    BmpFileHeader header;
    header.bfType = BmpFileHeader::kType;
    header.bfSize = pixelBytes + kDibRowsOffset;
    header.bfOffBits = kDibRowsOffset;
    return header;
}

}  // namespace platform
