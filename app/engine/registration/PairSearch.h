// The automatic search of one pair made ahead of its merge step. A search reads only the
// two images, the size it works at, the pair's direction, the shooting mode, the merge
// direction and the focal length, none of which a merge step changes: the pairs of the
// steps to come can be searched at once, each on one of the engine's threads, and a step
// takes the outcome of its pair as its own search's, provided those inputs still match.
#pragma once

#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "port/PointTypes.h"
#include "registration/PairSecondLook.h"
#include "registration/SearchReport.h"

struct PairSearchInputs {
    unsigned long firstDib = 0;
    unsigned long secondDib = 0;
    CSize firstSize, secondSize;
    CSize searchSize;
    unsigned short pairDir = 0;
    unsigned short shootingMode = 0;
    unsigned short mergeDir = 0;
    double focal = 0;

    bool operator==(const PairSearchInputs& other) const
    {
        return firstDib == other.firstDib && secondDib == other.secondDib &&
               firstSize == other.firstSize && secondSize == other.secondSize &&
               searchSize == other.searchSize && pairDir == other.pairDir &&
               shootingMode == other.shootingMode && mergeDir == other.mergeDir &&
               focal == other.focal;
    }
};

struct PairSearchOutcome {
    PairSearchInputs inputs;
    int found = 0;  // the search's code
    CGeometry initial;
    CTwoPointList matches;
    CSize searchSize;  // the working size the search wrote back
    int matched = 0;   // fine matches before the consistent cluster was chosen
    std::vector<SearchReport> reports;
    // The second look at the geometry the matches give, taken for a joined pair;
    // `lookedFrom` is that geometry, which the step must arrive at too for the look to
    // be its own.
    bool looked = false;
    CGeometry lookedFrom;
    PairSecondLook look;
    // The placement the matches give and whether it passed the check, made with the
    // search under the mapping it was checked in: the step takes it instead of placing
    // the pair again.
    bool placed = false;
    unsigned short placedMapping = 0;
    bool plausible = false;
    CGeometry placement;
};
