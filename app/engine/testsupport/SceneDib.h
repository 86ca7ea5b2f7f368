// Test helpers: synthetic photographs as packed 24-bit DIBs in memory handles, the
// form in which the engine receives its reduced images.
#pragma once

#include <cstdint>
#include <cstring>

#include "SyntheticScene.h"
#include "GlobalMemory.h"

namespace testsupport {

inline uint32_t DibRowBytes(int width) { return (uint32_t(width) * 24 + 31) / 32 * 4; }

// A zero-filled packed DIB: 40-byte header, no colour table, bottom-up rows.
inline HGLOBAL MakeDibHandle(const samples::RgbImage& image)
{
    uint32_t row = DibRowBytes(image.width);
    uint32_t bits = row * uint32_t(image.height);
    HGLOBAL h = GlobalAlloc(GHND, 40 + bits);
    if (!h)
        return 0;
    auto* block = static_cast<uint8_t*>(GlobalLock(h));
    auto put32 = [&](int offset, uint32_t v) { std::memcpy(block + offset, &v, 4); };
    auto put16 = [&](int offset, uint16_t v) { std::memcpy(block + offset, &v, 2); };
    put32(0, 40);
    put32(4, uint32_t(image.width));
    put32(8, uint32_t(image.height));
    put16(12, 1);
    put16(14, 24);
    put32(20, bits);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(block + 40 + size_t(image.height - 1 - y) * row, image.pixel(0, y),
                    size_t(image.width) * 3);
    return h;
}

// The reverse, for checking what the engine produced.
inline samples::RgbImage ImageFromDibHandle(HGLOBAL h)
{
    samples::RgbImage image;
    auto* block = static_cast<const uint8_t*>(GlobalLock(h));
    int32_t width, height;
    uint32_t headerSize, colours;
    std::memcpy(&headerSize, block, 4);
    std::memcpy(&width, block + 4, 4);
    std::memcpy(&height, block + 8, 4);
    std::memcpy(&colours, block + 32, 4);
    image.width = width;
    image.height = height;
    image.bgr.resize(size_t(width) * height * 3);
    const uint8_t* bits = block + headerSize + 4 * colours;
    uint32_t row = DibRowBytes(width);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.pixel(0, y), bits + size_t(height - 1 - y) * row, size_t(width) * 3);
    return image;
}

}  // namespace testsupport
