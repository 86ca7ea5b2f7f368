// The working parameters of one develop: the camera parameter table, the camera record and three
// of the user's settings turned into the kernels, shifts, gains, offsets and table records the
// line routines read.
#pragma once

#include <stdint.h>

#include "qlP01CameraParams.h"
#include "qlP01LineArithmetic.h"

namespace p01 {

struct VkfPlay_DirectionalParams {
    int16_t mode;
    int16_t gain;
    int16_t shift;
    int16_t swapThreshold;
};

// The directional gain and shift the built-in table gives every kernel setting (its Q words 1 and 2,
// 3 each, with 4 and 11 added).
constexpr int16_t kDefaultDirectionalGain = 7;
constexpr int16_t kDefaultDirectionalShift = 14;

struct VkfPlay_WorkParams {
    VkfPlay_ColourMatrix matrices[10];
    int32_t crExcessGain;
    int32_t cbExcessGain;
    int32_t excessThreshold;
    int32_t peaking[7];
    int32_t smoothing[7];
    int32_t box[5];
    int32_t wide[9];
    int32_t chroma[9];
    int32_t smoothing5[5];
    int32_t edgeA[7];
    int32_t edgeB[7];
    int32_t edgeC[7];
    int32_t smoothing7[7];
    int32_t edge9[9];
    int32_t highPass[11];
    int32_t levelGainEnable;
    int32_t edgeAShift;
    int32_t edgeBShift;
    int32_t edgeCShift;
    int32_t edge9Shift;
    int32_t highPassShift;
    int32_t detailPairs[16];  // R words 7 ... 38, two words a value
    int32_t levelFactor;
    int16_t copiedWords[3];   // table words at bytes 14, 16, 18
    const int16_t* curveA;
    const int16_t* curveB;
    const int16_t* chromaLimitRecord;  // the level group at byte 1878
    const int16_t* levelGainRecord;    // R word 42
    VkfPlay_DirectionalParams directional;
    int16_t levelOffsets[4];
    const int16_t* highlightRecord;    // the group at byte 1804
    int32_t cbChromaGain;
    int32_t crChromaGain;
};

// The excess gain of an index and a range (0 ... 3 each), or -1 outside them.
int32_t VkfPlay_ExcessGainForCode(int16_t index, int16_t range);

// settings: the develop parameter copy of the path, whose words 1, 2 and 3 are the curve, chroma
// and kernel settings. The table keeps pointers into it and receives the camera record's two
// values in its highlight group. 0, or 0x20140000 for a code or mode no step knows.
int32_t VkfPlay_DeriveWorkParams(VkfPlay_WorkParams* work, VkfPlay_CameraParams* table, const int16_t* settings,
                                 const VkfPlay_CameraRecord& record);

}  // namespace p01
