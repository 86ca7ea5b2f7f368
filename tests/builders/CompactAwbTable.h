// The AWB adjustment table of the later compact generation (837 words, x points and y distances
// as positions along the white locus): the same simple camera as AwbTestTable (VkfAwbTable.h),
// its white locus y = 0 from x = -800 to 800, written at this layout's own word positions.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

struct CompactAwbTestTable {
    static constexpr int kWords = 837;
    std::array<int16_t, kWords> w{};
    // The black level the integration takes off its quartered samples.
    explicit CompactAwbTestTable(uint16_t blackLevel);
    void Set(int word, int value) { w[size_t(word)] = int16_t(value); }
    // The camera file's 4096-byte AWB block (little-endian words, then zeros).
    std::vector<uint8_t> Block() const;
    // The locus position of an x or of a y distance (P1 and P2 800 away on both axes).
    static int Position(int v) { return v * 1024 / 800; }
};
