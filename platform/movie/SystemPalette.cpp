#include "movie/SystemPalette.h"

#include <vector>

namespace platform {

namespace {

constexpr uint32_t Colour(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

std::array<uint32_t, 256> MakeSystemPalette()
{
    // A cube of six levels a channel from white down (black, its last corner, is left for the
    // end), then ramps of the ten levels between the cube's of red, green, blue and grey.
    static constexpr uint32_t kCube[] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    static constexpr uint32_t kRamp[] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    std::array<uint32_t, 256> table{};
    int i = 0;
    for (uint32_t r : kCube)
        for (uint32_t g : kCube)
            for (uint32_t b : kCube)
                if (r | g | b)
                    table[i++] = Colour(r, g, b);
    for (uint32_t v : kRamp)
        table[i++] = Colour(v, 0, 0);
    for (uint32_t v : kRamp)
        table[i++] = Colour(0, v, 0);
    for (uint32_t v : kRamp)
        table[i++] = Colour(0, 0, v);
    for (uint32_t v : kRamp)
        table[i++] = Colour(v, v, v);
    table[i] = Colour(0, 0, 0);
    return table;
}

// Nearest entries for colours of 5 bits a channel, worked out once: a tile then costs one
// look-up a pixel, and 5 bits lie well inside the table's own spacing of 0x11 at its finest.
constexpr int kBits = 5;

const std::vector<uint8_t>& NearestTable()
{
    static const std::vector<uint8_t> table = [] {
        const std::array<uint32_t, 256>& palette = SystemPalette();
        std::vector<uint8_t> nearest(size_t(1) << (3 * kBits));
        for (size_t key = 0; key < nearest.size(); ++key) {
            auto level = [&](int shift) {
                const int v = int(key >> shift & ((1 << kBits) - 1));
                return (v << (8 - kBits)) | (v >> (2 * kBits - 8));
            };
            const int r = level(2 * kBits), g = level(kBits), b = level(0);
            int best = 0, bestDistance = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const int dr = r - int(palette[i] >> 16 & 0xFF), dg = g - int(palette[i] >> 8 & 0xFF),
                          db = b - int(palette[i] & 0xFF);
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance)
                    best = i, bestDistance = distance;
            }
            nearest[key] = uint8_t(best);
        }
        return nearest;
    }();
    return table;
}

}  // namespace

const std::array<uint32_t, 256>& SystemPalette()
{
    static const std::array<uint32_t, 256> table = MakeSystemPalette();
    return table;
}

void MapToSystemPalette(const RgbImage& image, uint8_t* indexes, int stride)
{
    const std::vector<uint8_t>& nearest = NearestTable();
    constexpr int kDrop = 8 - kBits;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* bgr = image.row(y);
        uint8_t* out = indexes + size_t(y) * size_t(stride);
        for (int x = 0; x < image.width; ++x, bgr += 3)
            out[x] = nearest[size_t(bgr[2] >> kDrop) << (2 * kBits) | size_t(bgr[1] >> kDrop) << kBits |
                             size_t(bgr[0] >> kDrop)];
    }
}

}  // namespace platform
