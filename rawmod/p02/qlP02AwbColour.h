// The colour parameters that go with a gain set of the 110, 111 and 112 cameras: an eight-value
// matrix and twelve further values interpolated from two tables of six colour-temperature rows
// and blended by how far the gains lie below the white locus; the store they are handed to, and
// the 29-value colour result the colour stages read, laid out from that store.
#pragma once

#include <stdint.h>

#include <array>

#include "qlP02AwbGains.h"

namespace p02 {

constexpr int kColourValues = 21;  // value 17 is always 0
using AwbColourValues = std::array<int16_t, kColourValues>;

enum class AwbColourTable { A = 463, B = 583 };

// Row values of the table at x, interpolated between the two rows of its segment.
AwbColourValues AwbInterpColourTables(const AwbTable& t, int16_t x, AwbColourTable table);
// The values of a gain set (AWB channel order) under the conditions.
AwbColourValues AwbCalcColourParams(const AwbTable& t, const AwbConditions& c, const AwbGains& gains);

// The 22 words the values are stored as.
using AwbColourStore = std::array<int16_t, 22>;
AwbColourStore AwbColourStoreOf(const AwbTable& t, const AwbColourValues& v);

// The colour result of four gains in the order the develop's block holds them (channels 1, 0,
// 3, 2).
void AwbColourResult(const AwbTable& t, const AwbConditions& c, const int32_t gains[4], int16_t result[29]);

}  // namespace p02
