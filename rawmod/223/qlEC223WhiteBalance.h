// The white balance of an EC223 develop: from a 20 x 20 patch around a clicked point of the
// sensor plane, from a preset of the file's colour record, or from a colour temperature and
// tint, with the coordinate, gain, map and locus steps they share. The colour record is the
// develop information's wbData; everything is 32-bit integer arithmetic.
#pragma once

#include <stdint.h>

#include "qlEC223UserParams.h"
#include "qlcImgLayout.h"
#include "qllStream.h"

namespace ec223 {

// The colour record's black level: a 32-bit word at this byte.
constexpr uint32_t kWbDataBlackLevel = 360;

// Channel averages m0 ... m3 to white-point coordinates; 96 when they give no level.
int32_t qlWbAveragesToCoords(const int32_t m[4], int32_t* x, int32_t* y);
// The four gains of a white point, their mean 1280; the other fields stay. 96, the record
// untouched, when a level or the gains' mean is 0.
int32_t qlWbCoordsToGains(int32_t x, int32_t y, qlWbResult* result);
// The white point in the temperature and tint coordinates of the colour record; both are
// written, then 96 when the record's calibration points are collinear with its centre.
int32_t qlWbMapCoords(int32_t x, int32_t y, const uint8_t* wbData, int32_t* t, int32_t* u);
// The tint of the white locus at temperature coordinate t; 96 when t lies in a gap between the
// record's segments.
int32_t qlWbLocusValue(int32_t t, const uint8_t* wbData, int32_t* v);

// From the 20 x 20 patch of the plane (rows of the layout's full width) whose top left lies 10
// columns left of and 10 lines above the clicked point (relative to the layout's area). 0; 96
// for no point, a patch outside the plane or degenerate averages; 3 without memory; a stream's
// status.
int32_t qlWbFromClickPoint(qllStream* plane, int32_t clickPoint, const qlcImgLayout& layout, const uint8_t* wbData,
                           qlWbResult* result);
// From the preset the white-balance mode selects, or (mode 9) the colour temperature and tint;
// 0, or 96 for a mode without a source or the mode-9 computation's status.
int32_t qlWbFromPreset(const qlEC223UserParams& user, const uint8_t* wbData, qlWbResult* result);
int32_t qlWbFromColourTemp(const qlEC223UserParams& user, const uint8_t* wbData, qlWbResult* result);

}  // namespace ec223
