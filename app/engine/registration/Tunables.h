// The registration's thresholds: process globals with fixed initial values. Only the
// explicit searches write one (ROLE, MAG), and nothing reads those back.
#pragma once

// Template matching.
extern double FEATURE;    // a template holds a feature when its largest gradient exceeds this
extern double DIFF_PEAK;  // a coarse peak this close to the runner-up is ambiguous
extern double MAX_PEAK;   // a coarse peak's dissimilarity (0..10000) must not exceed this

// Clustering of displacements: tolerances in pixels (or degrees, polar form) and the
// index of the cluster taken as dominant (0 = the largest).
extern int HIST_C_R;
extern int HIST_C_THETA;
extern int HIST_C_SPIN;
extern int HIST_F_R;
extern int HIST_F_THETA;
extern int HIST_F_SPIN;

// Consistency tolerances: coarse x and y, fine across and along the seam.
extern double RANGE1;
extern double RANGE2;
extern double RANGE3;
extern double RANGE4;

// Last choices of the explicit searches (whole degrees; magnification code).
extern int ROLE;
extern int MAG;
