// The 160 x 120 thumbnail of the thumbnail develop modes: each pixel the 3 x 3 mean around a
// sample of the reduced image, taken with one step in both directions.
#pragma once

#include <stdint.h>

#include "qllStream.h"

// pixels: width x height pixels of 3 bytes. Writes the 120 rows of 480 bytes to out (opened with
// mode 3, one write a row, closed). 96 for an image smaller than 3 x 3, 3 without memory, else
// the stream's first failing status.
int32_t qlWriteThumbnail(const uint8_t* pixels, int32_t width, int32_t height, qllStream* out);
