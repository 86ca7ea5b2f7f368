// One white-balance evaluation of the 110, 111 and 112 cameras, as the library's task runs it
// step by step: the lists made from the driver's sums, the channel averages, levels and points
// of the zones, the centre and the blocks, the gains by light-source type, the clamp into the
// type's limits and, with flash, the mix of flash and ambient gains.
#pragma once

#include <array>

#include "qlP02AwbGains.h"
#include "qlP02AwbLists.h"

namespace p02 {

// What the integration leaves with the driver: the block and zone sums and the four black levels.
struct AwbDriverInput {
    AwbDriverSums sums;
    uint16_t black[4] = {};
};

// Averages, level and point of the blocks of rows first to last (inclusive), following the links
// from the first of them; the centre record is done alone with first row 8 or 9.
void AwbBlockCoords(AwbBlockRecord* first, int firstRow, int lastRow, const uint16_t black[4]);
// Step 0 the zones and the centre, steps 1 to 4 two rows of blocks each.
void AwbProcessBlockStep(int step, AwbLists& lists, const uint16_t black[4]);

class AwbEvaluation {
public:
    // Runs the task's evaluation from its first state to its end. 0, or QL_RAW_NO_MEMORY when the
    // lists cannot be had (the final gains then stay as they were).
    int32_t Run(const AwbTable& t, const AwbConditions& c, const AwbDriverInput& in);

    AwbGains finalGains;  // of mode 0; zero until an evaluation ends
    AwbGains zoneGains, ambientGains, flashGains;
    uint32_t totalWeight = 0;
    std::array<AwbZone, kAwbZones> zones;  // the weights of the last automatic weighting

private:
    // The gains the evaluation's type takes before clamping; false when it goes straight to the end.
    bool TypeGains(const AwbTable& t, const AwbConditions& c, AwbLists& lists, AwbGains* evaluated);
};

}  // namespace p02
