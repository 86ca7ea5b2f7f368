// The 160 x 120 thumbnail of a develop, taken from the one-sixth output by the nearest source
// pixel of one scale factor for both axes, so that the picture keeps its proportions: a source
// that is not 4:3 is cut at the bottom or its last row repeated.
#pragma once

#include <stdint.h>

#include "qllStream.h"

namespace p01 {

constexpr uint16_t kThumbnailWidth = 160;
constexpr uint16_t kThumbnailHeight = 120;
constexpr uint32_t kThumbnailBytes = uint32_t(kThumbnailWidth) * kThumbnailHeight * 3;

// source: width x height RGB pixels of 3 bytes; thumbnail: 57,600 bytes.
void VkfPlay_ScaleThumbnail(const uint8_t* source, uint16_t width, uint16_t height, uint8_t* thumbnail);

// Opens the stream for writing, writes the thumbnail a row at a time (the first failing write
// ends the writing), reports 100 to a stream that wants a final report, and closes it. The first
// failing write's status, else the open's or the close's.
int32_t VkfPlay_WriteThumbnail(qllStream* out, const qllStream* client, const uint8_t* thumbnail);

}  // namespace p01
