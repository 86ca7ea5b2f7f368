// Where the 110, 111 and 112 cameras' white balance lets a gain set lie: an x range and a band
// above and below a white locus of four linear segments. Gains are clamped into the limits of
// their light source; statistics are classified against the limits of the integration and, when
// outside them, moved onto their edge.
#pragma once

#include "qlP02AwbGains.h"
#include "qlP02AwbLists.h"

namespace p02 {

// The locus of four segments starting at the given word, at x.
int16_t AwbLocusY(const AwbTable& t, int locus, int16_t x);

// The limits that gains are clamped into; flag 1 for the flash gains.
int16_t AwbClampXMin(const AwbTable& t, const AwbConditions& c, int flag);
int16_t AwbClampXMax(const AwbTable& t, const AwbConditions& c, int flag);
int16_t AwbClampBandUpper(const AwbTable& t, const AwbConditions& c);
int16_t AwbClampBandLower(const AwbTable& t, const AwbConditions& c, int16_t x);

enum class AwbLimits { Integration = 0, Gains = 1 };

// The point moved into the limits; *x and *y are replaced.
void AwbClampToLimits(const AwbTable& t, const AwbConditions& c, AwbLimits which, int flag, int16_t* x, int16_t* y);

// Each block inside the integration's limits gets class 1 and its own point as its band point;
// each outside class 2 and the point moved onto the limits.
void AwbClassifyBlocks(const AwbTable& t, const AwbConditions& c, AwbBlockRecord* first);

}  // namespace p02
