// The estimation of one gain set from the white-balance statistics of an image: the block and
// zone lists made from the integration's sums, the zone, block and whole-image estimates, and
// their combination by how much of the image supports them.
#pragma once

#include <stdint.h>

#include "AwbEstimate.h"

namespace p01 {

// What the develop hands the engine about the shot.
struct AwbInput {
    int16_t sceneLevel;
    uint8_t flashFlag;
    int16_t flashAmount;
    int16_t ambientAmount;
    int16_t flashCode;
};

// The integration's sums: eight zones, and 8 x 8 blocks by row.
struct AwbZoneSums {
    int32_t sums[8][4];
    int32_t counts[8];
};
struct AwbBlockSums {
    struct Row {
        int32_t sums[8][4];
        int32_t counts[8];
    } rows[8];
};

struct AwbZone {
    uint8_t index;
    uint32_t count;
    int16_t means[4];
    int16_t x, y, level;
    uint8_t weight;
};

// The image's statistics as the estimates read them.
struct AwbLists {
    AwbBlockNode blocks[64];  // linked in index order
    AwbBlockNode whole;
    AwbZone zones[8];
};

// All the pixels of the frame, and one percent of them.
int32_t AwbFullCount(const AwbAdjustTable& table);
int32_t AwbWholeThreshold(const AwbAdjustTable& table);

void AwbBuildLists(const AwbBlockSums& blocks, const AwbZoneSums& zones, const uint16_t black[4], AwbLists* lists);

int32_t AWBadj_ZoneEstimate(const AwbAdjustTable& table, AwbZone* zones, const AwbCondition& condition,
                            const AwbInput& input, AwbGainSet* gains, uint8_t* coverage);
int32_t AWBadj_BlockEstimate(const AwbAdjustTable& table, AwbBlockNode* first, const AwbCondition& condition,
                             const AwbInput& input, AwbGainSet* gains);
int32_t AWBadj_WholeEstimate(const AwbAdjustTable& table, AwbBlockNode* whole, const AwbCondition& condition,
                             const AwbInput& input, AwbGainSet* gains);
AwbGainSet AWBsys_Evaluate(const AwbAdjustTable& table, AwbLists* lists, const AwbCondition& condition,
                           const AwbInput& input);

}  // namespace p01
