// The seam run of a panorama row whose source positions are worked out before it draws
// and whose target pixels lie side by side: CylinderSeamRun's bytes, four pixels at a
// time where the processor has AVX2.
#pragma once

#include "dib/DibPick.h"

// What the seam runs of one draw share: CylinderSeamRun's arguments but the limit.
struct SeamRow {
    const DibView* source;
    const unsigned char* table;
    bool correct;
    int half;  // the ramp's half width
};

// Pixels from pos while they map into the source, up to stop: pixel pos + i samples the
// source at (cx[i], cy[i]) and is blended into target + 3 i across nearLimit. Returns
// where the run stopped.
int DrawSeamRow(const SeamRow& row, int nearLimit, int pos, int stop, const double* cx,
                const double* cy, unsigned char* target);

// The same on the plainest instructions, which the wide path must match byte for byte.
int DrawSeamRowPlain(const SeamRow& row, int nearLimit, int pos, int stop, const double* cx,
                     const double* cy, unsigned char* target);
