// What the white-balance estimation passes between its steps: the evaluation condition, the
// estimate record, and the gain arithmetic every estimate shares (sums to gains, normalisation,
// the gains that move a base set to a chromaticity point, the blend of two sets along the white
// locus), with the base and flash gains the table gives a light-source type.
#pragma once

#include <stdint.h>

#include "AWBadj.h"

namespace p01 {

struct AwbCondition {
    uint8_t runMode;     // 0 in every develop
    uint8_t reserved;
    uint8_t type;        // 0 automatic, 1 ... 5 presets
    uint8_t flash;
    int16_t sceneLevel;
};

struct AwbEstimate {
    AwbCondition condition;
    int16_t upperTolerance;
    int16_t lowerTolerance;
    AwbGainSet gains;
};

// One 8 x 8 block of the image (or the whole image) as the estimation sees it.
struct AwbBlockNode {
    uint8_t index;
    int32_t count;
    int16_t means[4];    // sum / count minus the channel's black level
    int16_t level, x, y; // 0 when invalid
    int16_t normX;       // set by the classification
    uint8_t weight;      // percent, set by the classification
    uint8_t flashMark;   // 1 inside the flash window
    uint8_t cls;         // 0 not classified, 1 accepted, 3 rejected
    int16_t reserved;
    uint8_t invalid;
    AwbBlockNode* previous;
    AwbBlockNode* next;
};

enum : uint8_t { kBlockUnclassified = 0, kBlockAccepted = 1, kBlockRejected = 3 };

// A value read by scene level between two points: v0 at or below lo, v1 at or above hi, the
// straight line (interp16 with the unit) between.
int16_t AwbByLevel(int16_t level, int16_t lo, int16_t hi, int16_t v0, int16_t v1, int16_t unit);

// Gains of four sums over a count: ((mean of the means) << 10) / mean_i. False for a count of 0
// or a mean of 0.
bool AwbSumsToGains(const int32_t sums[4], int32_t count, AwbGainSet* gains);
// The mean channel value made 1024; the default gains for a set with a zero gain.
void AWBadj_NormalizeGains(AwbGainSet* gains, const AwbAdjustTable& table);
// The base set moved to the raw point (x, y); the default gains for a base with a zero gain, all
// zero when a moved channel value is 0.
AwbGainSet AwbGainsAtPoint(int32_t x, int32_t y, const AwbGainSet& base, const AwbAdjustTable& table);
// p percent of a, the rest of b, blended along the white locus (with a as the base).
AwbGainSet AWBadj_BlendGains(const AwbGainSet& a, const AwbGainSet& b, int32_t percent, const AwbAdjustTable& table);
// Below 10: the blend with 10 q percent of a; else a.
AwbGainSet AwbBlendIfLow(const AwbGainSet& a, const AwbGainSet& b, int32_t q, const AwbAdjustTable& table);

// The automatic base gains of a type at a scene level (type 0 between its dark and bright sets,
// types 2 ... 5 their presets, any other type the default gains), and the flash gains of a code.
AwbGainSet AwbBaseGains(const AwbAdjustTable& table, uint8_t type, int16_t sceneLevel);
AwbGainSet AwbFlashGains(const AwbAdjustTable& table, int16_t flashCode);

// The gains limited to the band around the white locus between the x limits (normalised x).
AwbGainSet AWBadj_ClampToBand(const AwbAdjustTable& table, const AwbCondition& condition, int32_t xLow, int32_t xHigh,
                              const AwbGainSet& gains);
// The gains' point limited to the x limits of the type and to the distances from the locus its
// scene level allows.
void AWBadj_LimitGains(const AwbAdjustTable& table, uint8_t type, int16_t sceneLevel, uint8_t flash,
                       AwbGainSet* gains);

}  // namespace p01
