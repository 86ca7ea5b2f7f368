// The two parameter tables of a develop: the camera's own table of this generation (4442 bytes,
// carried in the develop information, checked against the module's copy and made active) and
// the built-in table of the older 5788-byte format, built from constants for the stages whose
// settings the camera's table does not carry.
#pragma once

#include <stdint.h>

#include <span>

#include "module/qlcRawInfo.h"
#include "qlRawModProfile.h"

namespace compact {

enum { kCameraTableBytes = 4442, kBuiltInTableBytes = 5788 };

constexpr uint16_t kCameraTableId = 281;
constexpr uint16_t kOtherCameraTableId = 289;  // used as it comes, whatever its version
constexpr uint16_t kCameraTableVersion = 3;
constexpr uint16_t kBuiltInTableId = 320;
constexpr uint16_t kBuiltInTableVersion = 1;
constexpr uint16_t kTableWord3 = 3;

// The camera table's free area: never compared, cleared before the comparison.
constexpr uint32_t kFreeAreaOffset = 4386;
constexpr uint32_t kFreeAreaBytes = 24;

// Where the two tables share their layout (header, the records at 8, 20 and 46, the sixteen
// sharpening sets): the stages that read the active table by these offsets find it in the
// framework's context.
constexpr uint32_t kSharedLayoutBytes = 3018;

// What a RAW object keeps for the stages: the active camera table and the built-in table of the
// develop. The framework's context holds the active table up to kSharedLayoutBytes and the
// built-in table's words beyond, which the framework's stages read by the built-in layout.
struct qlCompactState : qlModuleState {
    uint8_t activeTable[kCameraTableBytes] = {};
    uint16_t builtInTable[kBuiltInTableBytes / 2] = {};
};

// The built-in table's words: those of the first line's table of id 320 with, in each of its
// three groups of sixteen records (80, 16 and 24 bytes), records 11 to 15 moved to places 3 to 7
// and places 11 to 15 left zero, and the six words at byte 8 those of the camera table. Every
// other word of the table is 0; the generation's own sharpening curves are the camera table's
// (qlCompactSharpeningSets.h), which the stages read in place of these sets.
std::span<const qlTableWord> qlBuiltInTableWords();

// The built-in table (header 320, 1, 5788, 3) into out, as little-endian 16-bit words. Always 0.
int32_t qlMakeDevelopTable(uint16_t out[kBuiltInTableBytes / 2]);

// The module's own copy of the camera table (header 281, 3, 4442, 3) into out, as bytes; the
// free area and the two reserved records stay zero. Always 0.
int32_t qlMakeCompareTable(uint8_t out[kCameraTableBytes]);

// The active camera table and the built-in table of the object's last develop; null before
// its first.
const uint8_t* qlActiveTable(const qlcRawInfo& raw);
const uint16_t* qlBuiltInTable(const qlcRawInfo& raw);
// A signed 16-bit word of the active table by byte offset; 0 without a RAW object or before
// the first develop.
int16_t qlActiveWord(const qlcRawInfo* raw, uint32_t byteOffset);

}  // namespace compact
