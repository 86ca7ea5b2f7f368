// The two white-balance modes that measure no scene: the click window the user picked on the
// image, and the white sample the camera stored with a custom white balance. Each gives four
// channel sums and counts.
#pragma once

#include <stdint.h>

#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// XORed into every 32-bit word of the white sample's packed data.
constexpr uint32_t kWhiteSampleKey = 0x3A5C7E91;

// The 20 x 20 window at the active area's origin plus the click position, moved onto the plane
// where it would leave it (96 for an empty plane). The stream's status otherwise; 0x20110001
// without a row buffer.
int32_t VkfPlay_SampleClickWindow(qllStream* plane, int32_t sums[4], int32_t counts[4], const qlAwbGeometry& full,
                                  int32_t clickX, int32_t clickY);
// The custom white sample (the 102-byte record, 51 words): 0, or 0x20120000 when a channel gets no
// sample.
int32_t VkfPlay_SampleWhiteRecord(int32_t sums[4], int32_t counts[4], const uint16_t record[51]);

}  // namespace p01
