// The module side of the auto white balance: the sensor geometry it works in, the integration
// settings of each light-source mode, and the statistics the integration of the decoded plane
// leaves in the RAW object. CFA channel of a sample at (row, column), in sensor coordinates:
// {1, 0, 3, 2}[2 (row mod 2) + column mod 2].
#pragma once

#include <stdint.h>

#include <array>

constexpr int kAwbModes = 8;
constexpr int kAwbZonesPerMode = 12;
constexpr int kAwbBlocks = 64;
// The develop white-balance code of each integrated mode, by mode index.
constexpr int kAwbModeCodes[kAwbModes] = {0, 1, 2, 3, 4, 14, 5, 17};
constexpr int32_t kAwbNoClickPoint = 0x7FFFFFFF;

inline int qlAwbChannel(int row, int column)
{
    static constexpr int kChannel[4] = {1, 0, 3, 2};
    return kChannel[2 * (row & 1) + (column & 1)];
}

struct qlAwbGeometry {
    uint16_t width = 0, height = 0;          // the sensor in samples
    uint16_t activeLeft = 0, activeTop = 0;  // origin of the active area
    int16_t activeWidth = 0, activeHeight = 0;
    uint16_t obLeft = 0, obTop = 0;          // the optical-black strip
    uint16_t obWidth = 0, obHeight = 0;      // rows obTop ... obTop + obHeight inclusive
};

// The integration settings of one light-source mode, as the library's getters give them.
struct AwbIntegRecord {
    std::array<int16_t, 16> matrixCode{};  // row i, channel j: sign bit 2, shift bits 0-1
    int16_t blockWidthCode = 0, blockHeightCode = 0, blockStep = 0;
    std::array<int16_t, 4> bandSlope{}, bandOffset{};
    std::array<int16_t, 5> bandBound{};
    int16_t levelUpper = 0, levelLower = 0, fullUpper = 0, fullLower = 0;
    int16_t integX0 = 0, integX1 = 0, integY0 = 0, integY1 = 0;
    int16_t innerX0 = 0, innerX1 = 0, innerY0 = 0, innerY1 = 0;
    std::array<int16_t, 13> zoneBound{};
    int16_t locusUpper = 0, locusLower = 0;
    int16_t optionA = 0, optionB = 0, originX = 0, originY = 0;
    int16_t levelMax = 0;
    std::array<int16_t, 4> channelFactor{};
    std::array<int16_t, 4> levelOffset{};
    int16_t useRawLevel = 0;
    int32_t rowMask = 0, rowSelect = 0;
};

struct AwbBlockAccum {
    int32_t count = 0;  // sample groups
    std::array<int32_t, 4> sums{};
};

struct AwbZoneAccum {
    int16_t modeCode = 0;
    int32_t count = 0;
    int32_t upper = 0, lower = 0;  // lower <= x < upper
    std::array<int32_t, 4> sums{};
};

// Block tables by mode: a generation that integrates its modes apart fills one per mode, the
// reference way fills table 0 for every mode.
using AwbBlockTable = std::array<AwbBlockAccum, kAwbBlocks>;

struct AwbWorkArea {
    std::array<AwbBlockTable, kAwbModes> blocks{};
    std::array<std::array<AwbZoneAccum, kAwbZonesPerMode>, kAwbModes> outer{};
    std::array<std::array<AwbZoneAccum, kAwbZonesPerMode>, kAwbModes> inner{};
};
