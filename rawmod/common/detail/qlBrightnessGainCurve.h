// The brightness gain table of the coring level: four straight segments through the levels at
// brightness indexes 0, 64, 256 and 512, scaled by the second sharpness amount of the develop.
// The full-size brightness gain stage and its reduced-size twin build it alike.
#pragma once

#include <stdint.h>

#include "colour/qlApcParams.h"

class qlcRawInfo;

enum { QL_BRIGHTNESS_CURVE_ENTRIES = 1024 };

typedef struct qlBrightnessGainCurve {
    int16_t level64;      // r0
    int16_t level0;       // r1
    int16_t level512;     // r2
    int16_t level256;     // r3
    int16_t slopeFrom512; // r4
    int16_t slopeFrom256; // r5
    int16_t slopeFrom64;  // r6
    int16_t slopeFrom0;   // r7
    int16_t defaultAmount;  // r8: the second amount when the develop gives none
} qlBrightnessGainCurve;

static_assert(sizeof(qlBrightnessGainCurve) == 18, "brightness gain curve");

// The record of a parameter set; inPairs reads a set that lists it as the codec switch
// brightnessCurveInPairs says.
qlBrightnessGainCurve qlBrightnessGainCurveOf(const qlApcParamSet& set, bool inPairs = false);

// Fills entries 0 ... 1023; the result is that of the sharpness-amount routine, whose failure
// leaves the record's default amount in use (the table is filled in any case).
int32_t qlMakeBrightnessGainTable(int16_t* table, const qlBrightnessGainCurve& record, const qlcRawInfo* raw);
// The same with a given amount: the record's segments times the amount, shifted right by 6 and
// doubled (only doubled for an amount of 0).
void qlFillBrightnessGainTable(int16_t* table, const qlBrightnessGainCurve& record, int32_t amount);
