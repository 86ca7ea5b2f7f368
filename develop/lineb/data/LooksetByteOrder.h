// Word-order helpers of the Lookset data: camera-side data is big-endian, RAW-file blocks are
// little-endian, the host is whatever it is; every decision is taken against the host's order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace devlibb {

constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

inline uint16_t Swap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

inline uint16_t Load16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline uint32_t Load32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline uint16_t LoadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void StoreBE16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}

// Byte-reverses each complete 16-bit or 32-bit word of an area in place, trailing bytes untouched.
inline void SwapEach16(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 2 <= bytes; i += 2)
        Store16(data + i, Swap16(Load16(data + i)));
}
inline void SwapEach32(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4)
        Store32(data + i, Swap32(Load32(data + i)));
}

// Converts the stored (big-endian) blocks of a RAW file's develop record in either direction:
// reverses each complete 32-bit word on a little-endian host, nothing on a big-endian one.
inline void qlSwapWords32(void* data, size_t bytes)
{
    if (kHostIsLittleEndian)
        SwapEach32(static_cast<uint8_t*>(data), bytes);
}

// Areas whose words are big-endian are converted to or from the host's order.
inline void BigEndianWords16(uint8_t* data, size_t bytes)
{
    if (kHostIsLittleEndian)
        SwapEach16(data, bytes);
}
inline void BigEndianWords32(uint8_t* data, size_t bytes)
{
    if (kHostIsLittleEndian)
        SwapEach32(data, bytes);
}

}  // namespace devlibb
