// Fixed-width fields of file data in a stated byte order, read from and written to any address
// of a buffer. Every file format of the stack goes through these, so that no reader depends on
// the processor's own order or on an aligned address.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr bool kQlHostIsLittleEndian = std::endian::native == std::endian::little;

inline uint16_t qlLoadBE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t qlLoadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline uint16_t qlLoadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[1] << 8 | p[0]);
}

inline uint32_t qlLoadLE32(const uint8_t* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline void qlStoreBE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void qlStoreBE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline void qlStoreLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void qlStoreLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The same where the order is known only at run time (a TIFF header's "II" or "MM").
inline uint16_t qlLoad16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? qlLoadBE16(p) : qlLoadLE16(p);
}

inline uint32_t qlLoad32(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? qlLoadBE32(p) : qlLoadLE32(p);
}

inline void qlStore16(uint8_t* p, uint16_t v, bool bigEndian)
{
    bigEndian ? qlStoreBE16(p, v) : qlStoreLE16(p, v);
}

inline void qlStore32(uint8_t* p, uint32_t v, bool bigEndian)
{
    bigEndian ? qlStoreBE32(p, v) : qlStoreLE32(p, v);
}

// A value as the processor stores it, from or to an address of any alignment.
inline uint16_t qlLoadHost16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline uint32_t qlLoadHost32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void qlStoreHost16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

inline void qlStoreHost32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

inline uint16_t qlSwap16(uint16_t v)
{
    return static_cast<uint16_t>(v >> 8 | v << 8);
}

inline uint32_t qlSwap32(uint32_t v)
{
    return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24;
}

// Byte-reverses each complete 16- or 32-bit word of an area in place; trailing bytes stay.
inline void qlSwapEach16(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 2 <= bytes; i += 2)
        qlStoreHost16(data + i, qlSwap16(qlLoadHost16(data + i)));
}

inline void qlSwapEach32(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4)
        qlStoreHost32(data + i, qlSwap32(qlLoadHost32(data + i)));
}
