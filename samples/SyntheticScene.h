// A procedural, textured scene and cameras that photograph it. Tests use it to make
// overlapping photographs whose camera rotations are known exactly; the sample maker
// uses it for the built-in sample photographs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/RgbImage.h"

namespace samples {

// The platform's in-memory picture: rows from the top, pixels of three bytes in the
// order blue, green, red (as in a 24-bit DIB).
using RgbImage = platform::RgbImage;

// A camera rotation in the engine's convention: the transform T = Rz(roll) Ry(pan)
// Rx(tilt) carries a direction of the scene to the camera's frame.
struct CameraPose {
    double tilt = 0;  // radians, about x
    double pan = 0;   // radians, about y
    double roll = 0;  // radians, about the viewing axis
};

// The scene seen from its centre: colour of the direction (x, y, z), y downwards.
void SceneColour(double x, double y, double z, uint8_t bgr[3]);

// A pinhole photograph of the scene. The focal length is in units of the image
// diagonal (35 mm focal length / 43.26).
RgbImage RenderPanPhoto(int width, int height, double focal, const CameraPose& pose);

// A flat original (a sheet in the plane) photographed straight on: the sheet point
// (u, v), in units of the photo's diagonal, lands at the photo centre plus
// magnification * R(roll) * ((u, v) - (centreU, centreV)).
struct SheetView {
    double centreU = 0, centreV = 0;
    double magnification = 1;
    double roll = 0;
};
RgbImage RenderSheetPhoto(int width, int height, const SheetView& view);

// Applies out = 255 * (in / 255)^gamma to every byte: an exposure difference.
void ApplyGamma(RgbImage& image, double gamma);

}  // namespace samples
