// The layouts of an EC223 develop: the sensor layout scaled to the develop's scale, narrowed to
// the requested rectangle (which says whether the develop covers only part of the frame), and
// widened by the margins the stages read beyond the area.
#pragma once

#include <stdint.h>

#include "qlcImgLayout.h"

namespace ec223 {

// The frame and its area at the scale (1/4096; 0 and 4096 leave the layout as it is).
void qlScaleLayout(int32_t scale, qlcImgLayout& layout);

// The area becomes the rectangle (relative to the area's top left) when it has width and height;
// partialArea is 1 unless the rectangle starts at the origin and covers more than nine tenths
// of the frame. 0; 96, the layout and partialArea 0 unchanged, for a rectangle that would reach
// past the frame.
int32_t qlSetRequestArea(int32_t left, int32_t right, int32_t top, int32_t bottom, int16_t* partialArea,
                         qlcImgLayout& layout);

// Eight columns either side above scale 4095 and two lines below at every scale, inside the frame.
void qlAddMargins(int32_t scale, qlcImgLayout& layout);

}  // namespace ec223
