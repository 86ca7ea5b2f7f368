// The focal length a pair of panned photos was shot at, as their matched points show it: at
// the lens's focal length one rotation puts every point of the one photo on its match in the
// other, up to the matching's noise and the lens's distortion; at another focal length no
// rotation does, and the points stay apart more the farther they lie from the centre. A pair
// whose points stay apart at the focal length used, but come together at another, was
// stitched at a focal length that cannot be right.
#pragma once

#include <vector>

#include "geometry/CDoublePoint.h"
#include "port/PointTypes.h"

struct FocalFit {
    bool measured = false;  // enough points to tell
    double factor = 1;      // the focal length that fits best, as a factor of the one used
    double apartUsed = 0;   // root mean square of the points' distance after the best rotation,
    double apartBest = 0;   // at the focal length used and at the best one, pixels of the photos
};

// first[i] and second[i]: one point's pixel position in either photo, both of `size`;
// focalPixels: the focal length used, in pixels of that size. Searches factors between a
// quarter and four times the focal length used.
FocalFit FitFocalLength(const std::vector<CDoublePoint>& first, const std::vector<CDoublePoint>& second,
                        const CSize& size, double focalPixels);

// Whether the fit shows the focal length used cannot be right: the points stay more than
// `apartLimit` pixels apart at it, a focal length at least a fifth away brings them clearly
// closer, and what is left there is within the limit or a small part of what was.
bool ShowsWrongFocal(const FocalFit& fit, double apartLimit);
