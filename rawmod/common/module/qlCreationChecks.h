// What a module checks of a file's develop information before it makes a RAW object of it, and
// the unscrambling of the two blocks the file carries scrambled.
#pragma once

#include <stdint.h>

#include <span>

#include "info/qlDevelopInfo.h"
#include "qlRawModProfile.h"

// Whether the record holds the value (a value that lies outside the record does not).
bool qlFixedValueHolds(const qlFixedValue& value, std::span<const uint8_t> record);

// 7 for a foreign codec id, 45 for a fixed value of the record (the profile's, then the codec's)
// that differs or lies outside it, the profile's status for a sensor record that is not the
// codec's; the first failing group decides.
int32_t qlCheckDevelopInfo(const qlRawModProfile& profile, const qlDevelopInfo& info, std::span<const uint8_t> record);

// XORs each little-endian 32-bit word of the block (byteCount / 4 of them) with the key. Always 0.
int32_t qlDescrambleBlock(uint32_t key, int32_t byteCount, void* block);
