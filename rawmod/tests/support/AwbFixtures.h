// Fixtures of the auto-white-balance tests: an adjustment table of a simple camera, written
// from the table's word layout, and a sensor plane as a stream that can be made to fail.
#pragma once

#include <stdint.h>

#include <array>
#include <vector>

#include "awb/AwbRecords.h"
#include "qllStream.h"

// A camera whose chromaticity plane is the reference plane (identity transform), whose white
// locus is the line y = 0 from x = -800 to 800, with every type's x range -700 ... 700, bands of
// 150 above and below the locus, twelve zones of equal weight across the range and presets
// on the locus.
struct AwbTestTable {
    std::array<int16_t, 975> w{};
    AwbTestTable();
    void Set(int word, int value) { w[size_t(word)] = int16_t(value); }
    // The camera file's 4096-byte AWB block (little-endian words, then zeros).
    std::vector<uint8_t> Block() const;
    AwbAdjTable Table() const;
    // The integration area over the whole of a sensor of that size (rows counted as the
    // integration unit counts them, two for every five) and the black level as the level offset.
    static AwbTestTable ForSensor(int width, int height, uint16_t blackLevel);
};

// A sensor plane of 16-bit samples; read or write number n (counted from 1) can be made to fail.
struct AwbTestPlane {
    AwbTestPlane(int width, int height, uint16_t fill = 0);
    ~AwbTestPlane();
    AwbTestPlane(const AwbTestPlane&) = delete;
    AwbTestPlane& operator=(const AwbTestPlane&) = delete;
    uint16_t& At(int row, int column) { return samples[size_t(row) * size_t(width) + size_t(column)]; }

    int width, height;
    std::vector<uint16_t> samples;
    qllStream stream{};
    int reads = 0, writes = 0;
    int failRead = 0, failWrite = 0;  // 0: never
    qllStream* inner = nullptr;
};
