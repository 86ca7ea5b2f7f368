/*
 * Samples one procedural colour scene into raw sensor planes and 8-bit pictures. The mosaic
 * builder asks the scene function for the colour at each sensor position, keeps the channel that
 * site sees, then applies gain, black level and noise; the 10-bit variant only shifts that result.
 * The picture builder calls the same scene function in sensor coordinates, so a picture and a
 * mosaic made from equal options line up, though it takes no crosstalk, response, exposure or
 * noise.
 */
#include "RawMosaic.h"

#include <algorithm>
#include <cmath>

namespace qltest {

namespace {

constexpr SceneColour kPatches[6] = {
    {0.80, 0.20, 0.15}, {0.20, 0.70, 0.25}, {0.15, 0.25, 0.80},
    {0.85, 0.80, 0.20}, {0.50, 0.50, 0.50}, {0.95, 0.95, 0.95},
};

}  // namespace

SceneColour sceneColour(int x, int y, int width, int height)
{
    // The top half holds six patches, the bottom left a slanted edge, the bottom right a zone
    // plate whose rings get finer towards the corner.
    if (y < height / 2) {
        const int patch = std::min(5, x * 6 / std::max(width, 1));
        return kPatches[patch];
    }
    if (x < width / 2) {
        // The edge passes x = width / 4 at y = height * 3 / 4 and moves one column right every
        // eight rows.
        const bool bright = (x - width / 4) * 8 > (y - height * 3 / 4);
        return bright ? SceneColour{0.9, 0.85, 0.8} : SceneColour{0.1, 0.12, 0.15};
    }
    const double dx = x - width / 2;
    const double dy = y - height / 2;
    // At distance r from the plate's corner the rings run at r / width cycles per sample.
    const double v = 0.5 + 0.45 * std::cos((dx * dx + dy * dy) * 3.14159 / std::max(width, 8));
    return {v, v, v};
}

SensorPlane makeRggbMosaic(const MosaicOptions& o)
{
    SensorPlane p;
    p.width = o.width;
    p.height = o.height;
    p.samples.resize(size_t(o.width) * size_t(o.height));
    uint32_t state = o.seed * 2654435761u + 1;
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            const SceneColour c = (o.scene ? o.scene : sceneColour)(x, y, o.width, o.height);
            const int site = (y % 2 == 0 && x % 2 == 0) ? 0 : (y % 2 == 1 && x % 2 == 1) ? 2 : 1;
            const double own = site == 0 ? c.r : site == 2 ? c.b : c.g;
            const bool dark = x >= o.opticalBlackFirst && x < o.opticalBlackLast;
            const double channel =
                dark ? 0.0 : ((1.0 - 3.0 * o.crosstalk) * own + o.crosstalk * (c.r + c.g + c.b)) * o.response[site] * o.exposure;
            state = state * 1664525u + 1013904223u;
            // A noise of 8 gives 0 ... 8 minus 4, so -4 ... 4.
            const int noise = o.noise > 0 ? int(state >> 16) % (o.noise + 1) - o.noise / 2 : 0;
            const int v = o.blackLevel + int(channel * (4095 - o.blackLevel)) + noise;
            p.samples[size_t(y) * size_t(o.width) + size_t(x)] = uint16_t(std::clamp(v, 0, 4095));
        }
    return p;
}

Bytes scenePicture(const MosaicOptions& o, int left, int top, int areaWidth, int areaHeight, int width, int height)
{
    Bytes rgb(size_t(width) * size_t(height) * 3);
    const auto encode = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        return uint8_t(std::lround(255 * v));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = left + int((x + 0.5) * areaWidth / width), sy = top + int((y + 0.5) * areaHeight / height);
            const SceneColour c = (o.scene ? o.scene : sceneColour)(sx, sy, o.width, o.height);
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = encode(c.r);
            p[1] = encode(c.g);
            p[2] = encode(c.b);
        }
    return rgb;
}

SensorPlane makeRggbMosaic10(const MosaicOptions& options)
{
    SensorPlane plane = makeRggbMosaic(options);
    for (uint16_t& v : plane.samples)
        v = uint16_t(v >> 2);
    return plane;
}

}  // namespace qltest
