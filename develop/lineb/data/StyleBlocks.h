// The camera's Lookset data in a family-7 RAW file (maker-note tag 16389): three block layouts
// by sub-generation, their conversion into the library's stored form when the RAW object is
// made, and the selection of a style's data into a parameter set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LbParamSet.h"

namespace devlibb {

constexpr size_t kStyleBlockV1Size = 49288;
constexpr size_t kStyleBlockV2Size = 14144;
constexpr size_t kStyleBlockV3Size = 15988;

// Layout offsets that the adapters and the table preparation read.
namespace styleblock {
constexpr size_t kUserStyleId = 8;      // second and third layouts
constexpr size_t kBasePresetId = 14;    // third layout
constexpr size_t kCaption = 16;
constexpr size_t kUserTables = 300;     // two id words and two packed tables, 8196 bytes
constexpr size_t kV2Presets = 8496;
constexpr size_t kV2PresetSize = 1128;
constexpr size_t kV3Presets = 8500;
constexpr size_t kV3PresetSize = 1496;
// First layout (the VK2 Lookset record).
constexpr size_t kV1UserEntry = 44;
constexpr size_t kV1UserEntrySize = 6672;
constexpr size_t kV1UserPresent = 6;
constexpr size_t kV1UserCaption = 12;
constexpr size_t kV1UserLucky = 836;
constexpr size_t kV1PresetEntry = 20060;
constexpr size_t kV1PresetEntrySize = 5844;
constexpr size_t kV1PresetLucky = 8;
constexpr size_t kV1SelectedIds = 8;    // entry i's third word at 8 + 12 i + 8
}  // namespace styleblock

uint16_t StyleBlock16(const uint8_t* block, size_t at);  // little-endian field

// Style ids: the five presets that have tables, and the camera's three user styles.
inline bool IsPresetStyle(int32_t id) { return id >= 129 && id <= 133; }
inline bool IsUserStyle(int32_t id) { return id >= 65 && id <= 67; }

// Conversions of a freshly read block, in place; always 0.
int32_t ConvertStyleBlockV1(uint8_t* block);
int32_t ConvertStyleBlockV2(uint8_t* block);
int32_t ConvertStyleBlockV3(uint8_t* block);

// Copies the data of the set's style into it and rebuilds its style list.
void SetStyleDataV1(const uint8_t* block, qlDevT_ParamSet& set);
void SetStyleDataV2(const uint8_t* block, qlDevT_ParamSet& set);
void SetStyleDataV3(const uint8_t* block, qlDevT_ParamSet& set);
// By sub-generation: V1 for 0 and 1, V2 for 2 to 4, V3 for 5 and above.
void SetStyleData(const uint8_t* block, int32_t subGeneration, qlDevT_ParamSet& set);

// Copies a name of at most 31 characters and a terminating zero.
void CopyStyleName(char* to, const void* from);

}  // namespace devlibb
