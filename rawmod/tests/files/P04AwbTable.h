// The AWB adjustment table of the EC131 and EC129 cameras (863 words): the kit's simple camera of
// the compact generation (CompactAwbTestTable) in the words both layouts keep alike, up to the
// end of the colour sets, and these cameras' own words from there on.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

struct P04AwbTestTable {
    static constexpr int kWords = 863;
    std::array<int16_t, kWords> w{};
    explicit P04AwbTestTable(uint16_t blackLevel);
    void Set(int word, int value) { w[size_t(word)] = int16_t(value); }
    // The camera file's 4096-byte AWB block (little-endian words, then zeros).
    std::vector<uint8_t> Block() const;
};
