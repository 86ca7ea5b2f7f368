// One line of the sharpening gain: the four aperture-correction details (and the A-filter's)
// added into one signal, kept, and scaled by the gain table of its sign at the local brightness.
#pragma once

#include <stdint.h>

struct qlApcGainLine {
    const int32_t* horizontal0;
    const int32_t* horizontal1;
    const int32_t* round;
    const int32_t* aFilter;
    const int32_t* vertical;
    const int32_t* luminance;
    int32_t* gained;
    int32_t* combined;
    const uint16_t* positive;  // the gain tables, QL_BRIGHTNESS_GAIN_ENTRIES entries each
    const uint16_t* negative;
    double brightness;  // the factor up to two
    bool wholeInside;   // the four details' sum taken whole inside the area, without the A-filter's
};

// Columns L ... R; the luminance is read two columns each side inside the area. Eight columns at
// a time where the processor has AVX2.
void qlApcGainLineApply(const qlApcGainLine& line, int32_t L, int32_t R);
// The same, one column at a time whatever the processor: the wide loop's plain twin.
void qlApcGainLinePlain(const qlApcGainLine& line, int32_t L, int32_t R);
