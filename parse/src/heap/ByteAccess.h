// Reading and writing 16- and 32-bit values at any address, in a stated byte order.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t qlGet16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

inline uint32_t qlGet32(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline void qlPut16(uint8_t* p, uint16_t v, bool bigEndian)
{
    if (bigEndian) {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    } else {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
}

inline void qlPut32(uint8_t* p, uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// A value as stored, in the processor's order.
inline uint16_t qlReadU16(const void* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline uint32_t qlReadU32(const void* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void qlWriteU16LE(void* p, uint16_t v)
{
    qlPut16(static_cast<uint8_t*>(p), v, false);
}

inline void qlWriteU32LE(void* p, uint32_t v)
{
    qlPut32(static_cast<uint8_t*>(p), v, false);
}

// Converts whole elements of `length` bytes between a file order and the processor's order.
void qlSwapElements(uint8_t* data, uint32_t length, uint32_t elementSize, bool bigEndian);
