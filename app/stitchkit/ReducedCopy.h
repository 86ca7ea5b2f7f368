// The reduced copies of the photographs that the engine registers and previews: 24-bit
// packed DIBs in memory handles, bottom-up rows as the engine reads them.
#pragma once

#include "image/ImageRows.h"
#include "image/RgbImage.h"

namespace stitchkit {

// A box-averaged copy of the image at width x height (at most the image's size); 0 when
// the image is empty, the size is not positive or there is no memory. The caller owns
// the handle (GlobalFree).
//
// The engine measures every angle on these copies as on the photograph scaled by
// width / image width, so each target pixel averages the source span it stands for,
// centred on that span's middle; only the windows at the edges are moved in to stay
// inside the image.
unsigned long ReduceToDib(const platform::RgbImage& image, int width, int height);
// The same from rows wherever they are, such as the photograph's BMP file.
unsigned long ReduceToDib(const platform::SharedRows& image, int width, int height);

// The image as it is, in a new DIB handle; 0 when it is empty or there is no memory.
unsigned long CopyToDib(const platform::RgbImage& image);

}  // namespace stitchkit
