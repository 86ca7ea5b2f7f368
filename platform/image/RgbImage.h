// The one in-memory picture every reader fills and every writer takes: 8-bit colour,
// rows from the top, pixels of three bytes in the order blue, green, red (the byte
// order of a 24-bit DIB, so the engine's images copy in and out row by row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;

    uint8_t* pixel(int x, int y) { return &bgr[(size_t(y) * width + x) * 3]; }
    const uint8_t* pixel(int x, int y) const { return &bgr[(size_t(y) * width + x) * 3]; }
    uint8_t* row(int y) { return pixel(0, y); }
    const uint8_t* row(int y) const { return pixel(0, y); }
    bool empty() const { return width <= 0 || height <= 0; }

    // Allocates width x height black pixels.
    void Resize(int w, int h)
    {
        width = w;
        height = h;
        bgr.assign(size_t(w) * size_t(h) * 3, 0);
    }
};

// What a file carried before it was brought to 8-bit colour; the photo checks judge
// a photograph by these, not by the pixels in memory.
struct SourceDepth {
    int bitsPerPixel = 0;     // all samples of one pixel, alpha included
    int bitsPerSample = 0;
    int samplesPerPixel = 0;  // 1 for grey and for palette images
    bool palette = false;     // pixels are indexes into a colour table
    bool alpha = false;

    bool grey() const { return !palette && (samplesPerPixel == 1 || (samplesPerPixel == 2 && alpha)); }
};

}  // namespace platform
