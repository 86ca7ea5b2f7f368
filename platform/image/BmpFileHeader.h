// The 14-byte file header in front of the DIB block in a BMP file. It is read and
// written byte by byte: its 32-bit fields sit at unaligned offsets.
#pragma once

#include <cstdint>

namespace platform {

struct BmpFileHeader {
    static constexpr unsigned kSize = 14;
    static constexpr uint16_t kType = 0x4D42;  // the letters B, M

    uint16_t bfType = 0;
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;

    static BmpFileHeader Decode(const unsigned char* bytes);
    void Encode(unsigned char* bytes) const;
};

uint16_t LoadLE16(const unsigned char* bytes);
uint32_t LoadLE32(const unsigned char* bytes);
void StoreLE16(unsigned char* bytes, uint16_t value);
void StoreLE32(unsigned char* bytes, uint32_t value);

}  // namespace platform
