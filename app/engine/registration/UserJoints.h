// The user's corresponding points of a joint correction: reading the pack into a
// point-pair list and telling whether the pairs can determine the fit their kind needs.
#pragma once

#include "qlproc.h"

class CTwoPointList;

// Joint kinds: 1 the first pair, then matched pairs; 2 every pair; 3 the first pair,
// shift only.
enum JointKind : unsigned short {
    JOINT_FIRST_AND_MATCHES = 1,
    JOINT_ALL_PAIRS = 2,
    JOINT_SHIFT_ONLY = 3,
};

// Appends the pairs the kind uses (x1, y1, x2, y2 per record). False, appending
// nothing, for an unknown kind, an empty pack or a block too small for its count.
bool ReadUserJoints(const tagTWO_POINTS_PACK* pack, unsigned short kind,
                    CTwoPointList& list);

// The searches and the no-corresponding-points placement read a single pair as a
// displacement hint: first point (0, 0), second point the first image's point minus
// the second image's (where a point of the first image lies in the second, less that).
// Appends that hint for the first pair of users.
void AppendDisplacementHint(const CTwoPointList& users, CTwoPointList& hint);

// A similarity through several pairs needs two different first points and two
// different second points; the one-pair kinds need only their pair.
bool JointsDetermineFit(const CTwoPointList& list, unsigned short kind);
