// A synthetic scene of known colours (colour patches, a slanted edge, a zone plate) sampled
// through an RGGB colour filter: R at even row and even column, B at odd row and odd column,
// G elsewhere, with a black level and a little noise, as 12-bit sensor samples.
#pragma once

#include <cstdint>

#include "VkfSensorEncoder.h"

namespace qltest {

// The linear scene colour (0 ... 1 per channel) at a pixel of a width x height image.
struct SceneColour {
    double r, g, b;
};
SceneColour sceneColour(int x, int y, int width, int height);

struct MosaicOptions {
    int width = 64;
    int height = 32;
    uint16_t blackLevel = 128;
    int noise = 8;          // peak-to-peak, 0 for none
    uint32_t seed = 1;
    // Columns first ... last - 1 are the sensor's optical-black strip: black level and noise.
    int opticalBlackFirst = 0, opticalBlackLast = 0;
    // The share of each of the other two colours that a site's filter passes, as real colour
    // filters overlap: a site records (1 - 2 c) of its own colour plus c of each other one.
    double crosstalk = 0.0;
    // The response of the red, green and blue sites to their light (a colour cast of the light
    // or of the sensor), which white-balance gains undo.
    double response[3] = {1.0, 1.0, 1.0};
    // The share of the sensor's range above the black level that a scene value of 1 fills: 1
    // puts the scene's white at saturation; a camera exposing for its highlights leaves room.
    double exposure = 1.0;
    // The scene to sample; none gives sceneColour.
    SceneColour (*scene)(int x, int y, int width, int height) = nullptr;
};


SensorPlane makeRggbMosaic(const MosaicOptions& options);
// The same scene as 10-bit samples (the 12-bit ones shifted down by two), as the cameras that
// code their samples whole store them.
SensorPlane makeRggbMosaic10(const MosaicOptions& options);

// The scene of the options over the active area (left, top, width, height of the sensor),
// sampled at the centres of a width x height picture, as 8-bit RGB with the sRGB transfer curve:
// what a camera shows of it in its preview and thumbnail.
Bytes scenePicture(const MosaicOptions& options, int left, int top, int areaWidth, int areaHeight, int width,
                   int height);

}  // namespace qltest
