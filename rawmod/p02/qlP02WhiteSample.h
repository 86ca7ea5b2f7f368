// The camera's white sample as this module's files keep it: 102 bytes, 8 x 8 samples of 10 bits,
// eight to five words, the pixel words scrambled with the module's own key.
#pragma once

#include <stdint.h>

namespace p02 {

// XORed into each of the packed pixel words of the white sample.
constexpr uint32_t kWhiteSampleKey = 0x5A3C96E1;

// The 64 samples of the record: 0, or 96 for a record whose size words are not its form's.
int32_t qlAwbUnpackWhiteSample(const uint8_t record[102], uint16_t samples[64]);
// Per AWB channel the count of the sample's pixels and the sum of their values above the
// record's black level of their channel: 0, or 96 when a channel gets no pixel.
int32_t qlAwbIntegrateWhiteSample(int32_t sums[4], int32_t counts[4], const uint8_t record[102]);

}  // namespace p02
