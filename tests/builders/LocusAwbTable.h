// The AWB adjustment table of the generation whose 883 words keep x points and y distances as
// positions along the white locus: the same simple camera as AwbTestTable (VkfAwbTable.h), its
// white locus y = 0 from x = -800 to 800, written at this layout's own word positions.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

struct LocusAwbTestTable {
    // The locus reference points: P0 at the origin, P1 and P2 at the locus ends, both 800 above
    // the line on y, so that one locus position is 800/1024 of a unit on x and on y.
    static constexpr int kP1[2] = {800, 800}, kP0[2] = {0, 0}, kP2[2] = {-800, 800};

    std::array<int16_t, 883> w{};
    LocusAwbTestTable(int sensorWidth, int integrationRows, uint16_t blackLevel);
    void Set(int word, int value) { w[size_t(word)] = int16_t(value); }
    // The camera file's 4096-byte AWB block (little-endian words, then zeros).
    std::vector<uint8_t> Block() const;
    // The locus position of x, and of a y distance, on this camera's locus.
    static int Position(int x) { return x * 1024 / 800; }
};
