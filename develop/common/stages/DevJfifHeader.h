// What both develop libraries put at the head of the codec's JPEG: the codec starts every file
// with a start of image and an 18-byte JFIF APP0; the header streams of each line swap those 20
// bytes for a JFIF APP0 of their own (version 1.01, or 1.02 when a property segment follows) and
// may insert one more APP0 segment after it. The streams around these bytes stay in each line.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"

namespace devlib {

constexpr uint32_t kCodecJfifStartLength = 20;
constexpr uint16_t kDefaultJfifDensity = 180;

// Whether a first chunk begins as the codec's JPEG does (SOI, APP0 of length 16, "JFIF" and its
// zero byte) and is long enough to be rewritten: at least 22 bytes.
bool DevIsCodecJfifStart(const uint8_t* bytes, uint32_t length);

// The 20 bytes that replace the codec's start; densities in dots per inch, no thumbnail.
void DevJfifStart(uint8_t minorVersion, uint8_t units, uint16_t xDensity, uint16_t yDensity,
                  uint8_t out[kCodecJfifStartLength]);

// Marker and length of an APP0 segment carrying payload bytes (the length counts itself).
void DevApp0SegmentHead(uint16_t payload, uint8_t out[4]);

// The quality factor of the JFIF export's quality code: 2 -> 1.9, 3 -> 3.9, 5 -> 5.9, else 0.9.
float DevJfifQualityFactor(int32_t code);

// The DCF writers' factor of a JPEG quality property value (its low 15 bits): codes 1 to 6 give
// 0.9, 1.9, 3.9, 2.9, 10.0 and 5.9; any other code keeps the given factor.
float DevDcfQualityFactor(uint16_t code, float otherwise);

// The description the JFIF export hands the codec: 24-bit RGB rows of the low 16 bits of width
// and height, both size and density groups alike, and the factor of the quality code.
qlBaseFullViewProperties DevJfifPixelDescription(int32_t width, int32_t height, uint16_t xDensity,
                                                 uint16_t yDensity, int32_t quality);

}  // namespace devlib
