// The develop tables of the EC131_129 module: the camera's parameter table that every file
// carries (4470 bytes, the module's develop table, checked against the module's built-in table
// of the file's codec at every develop) and the fixed table of its generation, which the
// EC119_121 module builds the same way and whose noise-reduction sets the stages read.
#pragma once

#include <stdint.h>

#include <span>

#include "module/qlcRawInfo.h"
#include "qlCompactDevelopTables.h"
#include "qlRawModProfile.h"

namespace p04 {

enum { kDevelopTableBytes = 4470 };

constexpr uint16_t kEC131TableId = 305, kEC131TableVersion = 3;
constexpr uint16_t kEC129TableId = 297, kEC129TableVersion = 1;
constexpr uint16_t kTableWord3 = 3;

// Where the develop table keeps what the stages read, by byte offset.
constexpr uint32_t kApcRecords = 74, kApcRecordBytes = 184, kApcRecordCount = 16;
constexpr uint32_t kCompRecords = 4218, kCompRecordBytes = 24;
constexpr uint32_t kGainOffsets = 4444;

// What a RAW object keeps for the stages: the generation's state (the fixed table, and the
// first bytes of the develop table where the two modules' tables share their layout) and the
// whole develop table of the last develop.
struct qlP04State : compact::qlCompactState {
    uint8_t developTable[kDevelopTableBytes] = {};
};

// Words 4 onwards of both built-in tables (they differ only in words 0 and 1); every other word
// is 0.
std::span<const qlTableWord> qlBuiltInTableWords();

// The built-in table of each codec into out, as little-endian bytes. Always 0.
int32_t qlMakeDevelopTableEC131(uint8_t out[kDevelopTableBytes]);
int32_t qlMakeDevelopTableEC129(uint8_t out[kDevelopTableBytes]);

// The first step of every develop: the fixed table and the file's develop table into the
// object's state and context, then the check: 7 for a codec or table id the module does not
// pair, or a table with its built-in table's header that differs from it in any byte; 3 without
// memory. The copy stays in place whatever the check decides.
int32_t qlCheckDevelopTable(qlcRawInfo& raw);

// A signed 16-bit word of the object's develop table by byte offset; 0 without a RAW object,
// before the first develop, or beyond the table.
int16_t qlDevelopWord(const qlcRawInfo* raw, uint32_t byteOffset);

}  // namespace p04
