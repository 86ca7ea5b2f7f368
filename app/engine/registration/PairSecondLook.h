// What a second look at a pair, at the records' own image size, found about the pair
// geometry the search size gave.
#pragma once

#include "geometry/CGeometry.h"
#include "registration/FocalFit.h"

struct PairSecondLook {
    bool measured = false;  // enough matches agreed to tell
    // Root mean square of how far apart the geometry leaves the matches, pixels of the
    // records' images: as found at the search size, and after the correction.
    double before = 0;
    double after = 0;
    bool corrected = false;  // the correction was fitted twice, `refined` holds it
    CGeometry refined;       // the corrected geometry, at the search size
    FocalFit focal;          // the focal length the matches show, pixels of the records' images
};
