// Tone positions between the linear and the logarithmic axis, and tone tables through control
// points by a natural cubic spline.
#pragma once

#include <cstdint>

#include "qlImageRecords.h"

namespace devlibb {

// The spline through the points as given (x should rise), clamped to 0 .. limit - 1, then made
// to follow its points: never below the previous entry, never above the next point's y.
void SplineTableFollowingPoints(const qlDevT_Point* points, uint16_t count, uint16_t* table, uint16_t length,
                                uint16_t limit);

}  // namespace devlibb
