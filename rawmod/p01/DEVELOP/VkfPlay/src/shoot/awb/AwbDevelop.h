// The face the white-balance engine shows the develop: what the develop measured handed in
// (mode, scene level, flash, black levels, zone and block sums, click and custom means), the gains
// of the mode and their colour temperature asked for, and the colour conversion settings of a
// colour temperature. The state lives from one reset to the next.
#pragma once

#include <stdint.h>

#include "AwbEvaluate.h"

namespace p01 {

// Eight 32-bit words as sixteen 16-bit ones: D2 ... D5 (words 4 ... 11) eight coded coefficients,
// D7 (words 14 and 15) four signed bytes.
struct AwbSettings {
    uint16_t words[16];
    int8_t byteOfD7(int k) const { return int8_t(words[14 + k / 2] >> (8 * (k % 2))); }
};

// The develop side of the engine's state.
struct AwbDevelopSide {
    int16_t modeCode;
    int16_t modeByte;
    AwbInput input;
    uint16_t black[4];
    AwbZoneSums zones;
    AwbBlockSums blocks;
    int16_t clickMeans[4];
    int16_t customMeans[4];
    AwbGainSet result;
};

AwbDevelopSide& AwbDevelopState();
// The whole engine back to zero: table slots, bindings and every develop-side value.
void VkfPlay_ResetWhiteBalance();

int32_t VkfPlay_SetWbMode(int16_t setting);
int32_t VkfPlay_SetSceneLevel(int16_t level);
int32_t VkfPlay_SetFlashMix(int16_t flashAmount, int16_t ambientAmount);
int32_t VkfPlay_SetFlashCode(int16_t code);
// Sums in the order of channels 2, 3, 1, 0.
int32_t VkfPlay_SetBlackLevels(int32_t count, int32_t sum2, int32_t sum3, int32_t sum1, int32_t sum0);
int32_t VkfPlay_PutZoneSums(const int32_t counts[8], const int32_t sums2[8], const int32_t sums3[8],
                            const int32_t sums1[8], const int32_t sums0[8]);
int32_t VkfPlay_PutBlockSums(const int32_t counts[8][8], const int32_t sums2[8][8], const int32_t sums3[8][8],
                             const int32_t sums1[8][8], const int32_t sums0[8][8]);
int32_t VkfPlay_PutClickMeans(int32_t count, int32_t sum2, int32_t sum3, int32_t sum1, int32_t sum0);
int32_t VkfPlay_PutCustomMeans(int32_t count, int32_t sum2, int32_t sum3, int32_t sum1, int32_t sum0);

// The gains of the mode (custom: the custom means; else the evaluation of the sums) in the order
// of channels 2, 3, 1, 0, and their colour temperature. 0, or 3 without work memory.
int32_t VkfPlay_RunAwb(int32_t* gain2, int32_t* gain3, int32_t* gain1, int32_t* gain0, int32_t* kelvin);
int32_t VkfPlay_ClickResult(int32_t* gain2, int32_t* gain3, int32_t* gain1, int32_t* gain0, int32_t* kelvin);

AwbSettings AWBdrv_SettingsForGains(const AwbAdjustTable& table, const AwbGainSet& gains, int16_t type, uint8_t flash);
int32_t VkfPlay_ColorMatrixForKelvin(int32_t kelvin, int16_t matrix[12]);
int32_t VkfPlay_ColorBytesForKelvin(int32_t kelvin, int16_t* a, int16_t* b, int16_t* c, int16_t* d);

}  // namespace p01
