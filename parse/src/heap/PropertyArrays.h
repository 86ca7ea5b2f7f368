// The maker's shot and settings arrays (heap records 0x102A and 0x102D, maker-note tags 4 and 1):
// their defaults and the runtime properties that set their elements. Both the heap builder and the
// Exif buffer builder fill them the same way.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"

namespace qlarrays {
constexpr int kShotCount = 33;
constexpr int kSettingsCount = 46;
constexpr uint32_t kShotBytes = 2 * kShotCount;
constexpr uint32_t kSettingsBytes = 2 * kSettingsCount;
}  // namespace qlarrays

struct qlShotSettings {
    int16_t shot[qlarrays::kShotCount];
    int16_t settings[qlarrays::kSettingsCount];
    bool shotSet = false;
    bool settingsSet = false;
};

// Both arrays at their defaults, neither marked as set.
void qlDefaultShotSettings(qlShotSettings* arrays);

// Half away from zero, as the maker's firmware rounds its 1/32 steps.
int32_t qlRoundHalfAway(double v);

// Truncates toward zero into an array element; values beyond its range stop at its ends.
int16_t qlTruncateElement(double v);

// The shot-array code of an ISO speed: the table's values exactly, others by log2(e / 3.125) x 32.
int16_t qlIsoSpeedCode(uint32_t e);

// Applies runtime property ids 2, 6, 9, 10, 15 to 26 (but 22's bias and 12, 14), 43 and 44 to the
// arrays; true when the id is one of them.
bool qlApplyArrayProperty(const qlRuntimeTypeProperty* property, qlShotSettings* arrays);

// The i-th 16-bit element of a property's data, when its data reaches that far.
bool qlPropertyElement(const qlRuntimeTypeProperty* property, uint32_t i, int16_t* value);
bool qlPropertyWord(const qlRuntimeTypeProperty* property, uint32_t byteOffset, uint32_t* value);
bool qlPropertyFloat(const qlRuntimeTypeProperty* property, uint32_t byteOffset, float* value);
const uint8_t* qlPropertyData(const qlRuntimeTypeProperty* property);
