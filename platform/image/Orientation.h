// Turning pictures: upright by an Exif orientation (1-8), and by quarter turns.
#pragma once

#include "image/RgbImage.h"

namespace platform {

// The picture as it is meant to be seen, from the rows as stored and the Exif
// orientation; values outside 2-8 leave it as it is.
RgbImage ApplyOrientation(const RgbImage& stored, int orientation);

// Turned counter-clockwise on the screen by 0, 90, 180 or 270 degrees (any multiple of
// 90 is reduced); at 90 and 270 width and height swap.
RgbImage RotateCounterClockwise(const RgbImage& image, int degrees);

// The Exif orientation value of an APP1 payload ("Exif\0\0" and a TIFF structure);
// 1 when there is none or the data is not sound.
int ExifOrientation(const uint8_t* app1, size_t size);

}  // namespace platform
