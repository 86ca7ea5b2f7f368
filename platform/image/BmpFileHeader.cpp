/*
 * Converts the 14 bytes of a BMP file header to fields and back with byte shifts, so neither the
 * host's byte order nor the unaligned offsets matter.
 */
#include "image/BmpFileHeader.h"

namespace platform {

uint16_t LoadLE16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t LoadLE32(const unsigned char* bytes)
{
    // Each byte is widened first: as an int, 0x80 << 24 would overflow.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

void StoreLE16(unsigned char* bytes, uint16_t value)
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

void StoreLE32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Reads 14 bytes unchecked; having them, and testing bfType, is the caller's part.
BmpFileHeader BmpFileHeader::Decode(const unsigned char* bytes)
{
    BmpFileHeader h;
    h.bfType = LoadLE16(bytes);
    h.bfSize = LoadLE32(bytes + 2);
    h.bfReserved1 = LoadLE16(bytes + 6);
    h.bfReserved2 = LoadLE16(bytes + 8);
    h.bfOffBits = LoadLE32(bytes + 10);
    return h;
}

void BmpFileHeader::Encode(unsigned char* bytes) const
{
    StoreLE16(bytes, bfType);
    StoreLE32(bytes + 2, bfSize);
    StoreLE16(bytes + 6, bfReserved1);
    StoreLE16(bytes + 8, bfReserved2);
    StoreLE32(bytes + 10, bfOffBits);
}

}  // namespace platform
