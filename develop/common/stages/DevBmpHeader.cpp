#include "DevBmpStages.h"

namespace devlib {

namespace {

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool qlDevParseBmpHeader(const uint8_t bytes[kBmpHeaderLength], qlDevBmpHeader* header)
{
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint8_t* info = bytes + kBmpFileHeaderLength;
    *header = {U32(bytes + 2),
               U32(bytes + 10),
               U32(info),
               static_cast<int32_t>(U32(info + 4)),
               static_cast<int32_t>(U32(info + 8)),
               U16(info + 12),
               U16(info + 14),
               U32(info + 16),
               U32(info + 20),
               static_cast<int32_t>(U32(info + 24)),
               static_cast<int32_t>(U32(info + 28)),
               U32(info + 32),
               U32(info + 36)};
    return true;
}

void qlDevFormatBmpHeader(const qlDevBmpHeader& h, uint8_t bytes[kBmpHeaderLength])
{
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes + 2, h.fileSize);
    Put32(bytes + 6, 0);
    Put32(bytes + 10, h.dataOffset);
    uint8_t* info = bytes + kBmpFileHeaderLength;
    Put32(info, h.infoSize);
    Put32(info + 4, static_cast<uint32_t>(h.width));
    Put32(info + 8, static_cast<uint32_t>(h.height));
    Put16(info + 12, h.planes);
    Put16(info + 14, h.bitsPerPixel);
    Put32(info + 16, h.compression);
    Put32(info + 20, h.imageSize);
    Put32(info + 24, static_cast<uint32_t>(h.xPixelsPerMetre));
    Put32(info + 28, static_cast<uint32_t>(h.yPixelsPerMetre));
    Put32(info + 32, h.coloursUsed);
    Put32(info + 36, h.coloursImportant);
}

uint32_t qlDevBmpStoredRowLength(uint32_t width, uint32_t bitsPerPixel)
{
    const uint64_t bytes = (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
    return bytes > 0x7FFFFFFFu ? 0 : static_cast<uint32_t>(bytes);
}

}  // namespace devlib
