/*
 * Converts between the 54 header bytes of a BMP file and the flat qlDevBmpHeader record, and works
 * out the padded length of a stored row. Parsing checks only the signature, so callers must judge
 * sizes, depth and compression themselves.
 */
#include "DevBmpStages.h"

#include "bytes/qlBmpHeader.h"

namespace devlib {

bool qlDevParseBmpHeader(const uint8_t bytes[kBmpHeaderLength], qlDevBmpHeader* header)
{
    // On a wrong signature the caller's record is left untouched.
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const qlBmpFileHeader file = qlBmpFileHeader::Decode(bytes);
    const qlBmpInfoHeader info = qlBmpInfoHeader::Decode(bytes + kBmpFileHeaderLength);
    *header = {file.bfSize,         file.bfOffBits,      info.size,
               info.width,          info.height,         info.planes,
               info.bitsPerPixel,   info.compression,    info.imageSize,
               info.xPixelsPerMetre, info.yPixelsPerMetre, info.coloursUsed,
               info.coloursImportant};
    return true;
}

void qlDevFormatBmpHeader(const qlDevBmpHeader& h, uint8_t bytes[kBmpHeaderLength])
{
    qlBmpInfoHeader info;
    info.size = h.infoSize;
    info.width = h.width;
    info.height = h.height;
    info.planes = h.planes;
    info.bitsPerPixel = h.bitsPerPixel;
    info.compression = h.compression;
    info.imageSize = h.imageSize;
    info.xPixelsPerMetre = h.xPixelsPerMetre;
    info.yPixelsPerMetre = h.yPixelsPerMetre;
    info.coloursUsed = h.coloursUsed;
    info.coloursImportant = h.coloursImportant;
    qlWriteBmpHeaders(h.fileSize, h.dataOffset, info, bytes);
}

uint32_t qlDevBmpStoredRowLength(uint32_t width, uint32_t bitsPerPixel)
{
    // A row of 5 pixels at 24 bits has 120 bits, which round up to 4 words or 16 bytes. The 64-bit
    // product cannot wrap, and a length above 0x7FFFFFFF is returned as 0.
    const uint64_t bytes = (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
    return bytes > 0x7FFFFFFFu ? 0 : static_cast<uint32_t>(bytes);
}

}  // namespace devlib
