// What the automatic registration of a pair found, and the rule that decides from it
// whether the two photographs are neighbours at all. A pair that the arrangement names
// but that does not overlap (photos out of order, a photo twice, a photo of another
// scene, a grid given in the wrong shape) must be refused, not joined at a made-up
// placement.
#pragma once

#include "port/PointTypes.h"
#include "registration/FocalFit.h"

class CGeometry;
class CTwoPointList;

struct PairEvidence {
    bool defaultPlacement = true;  // nothing matched: the geometry is the made-up shift
    int matched = 0;               // fine template matches found over the overlap
    int consistent = 0;            // of them, those the fitted geometry carries home
    double score = 0;              // mean peak score (0..100) of the consistent matches
    double overlap = 0;            // fitted overlap along the pair direction, fraction
    double across = 0;             // offset across the pair direction, fraction
    // How far apart the fitted geometry leaves the two photos over their overlap (root
    // mean square, pixels of the photos' full size) where no correction of the pair's
    // model brings them closer; -1 where it was not measured.
    double misfit = -1;
    // The focal length the matches show, pixels of the photos' full size; not measured
    // where the misfit was not.
    FocalFit focal;
};

// The rule's limits; one table, so that the tests and the report show the same figures.
struct PairEvidenceLimits {
    int minConsistent;      // fewer consistent matches are chance
    double minSupport;      // consistent / matched below this: the fit explains noise
    double minScore;        // mean peak score below this: the windows do not look alike
    double minOverlap;      // less than this is no overlap
    double maxOverlap;      // more than this is the same photo (or the same view) twice
    double maxAcross;       // a neighbour in a row lies beside, not above or below
};

const PairEvidenceLimits& PairLimits();

// The fitted overlap of the second image with the first, from the pair geometry in
// the working pixels of the pair (sizes of both images), along and across pairDir.
void MeasurePlacement(const CGeometry& pair, const CSize& firstSize, const CSize& secondSize,
                      int pairDir, PairEvidence* evidence);

// The consistent matches' count and mean score; matched is the count before the fit.
void MeasureMatches(const CTwoPointList& consistent, int matched, PairEvidence* evidence);

// Whether the evidence shows two overlapping neighbours.
bool IsJoined(const PairEvidence& evidence);

// Farther apart than this (pixels of the photos' full size), two photos faded into each
// other show a double.
inline constexpr double kUnfittedApart = 2.0;

// Whether the joined pair's geometry leaves its photos farther apart than that.
inline bool IsUnfitted(const PairEvidence& evidence) { return evidence.misfit > kUnfittedApart; }

// Whether the joint's matches show that the focal length used cannot be right: a pair that
// stays apart for a parallax, a moving subject or the lens's distortion does not come
// together at another focal length.
inline bool ShowsWrongFocal(const PairEvidence& evidence) { return ShowsWrongFocal(evidence.focal, kUnfittedApart); }
