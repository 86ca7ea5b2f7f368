// The records the units of the auto-white-balance library share: gain sets, channel sums,
// chromaticity points, the adjustment table, the conditions record and the block records.
// Channel order throughout the library: 0 and 3 the two greens, 1 and 2 the red/blue pair.
#pragma once

#include <stdint.h>

#include <array>

struct AwbGains {
    std::array<uint16_t, 4> g{};  // 1024 = 1.0
};

struct AwbSums {
    std::array<uint32_t, 4> s{};
};

struct AwbPoint {
    int16_t x = 0;
    int16_t y = 0;
};

// The camera's AWB constants by word index. A table is allocated for the largest layout any
// module uses; a module's profile says how many words its camera files carry.
constexpr int kAwbTableCapacity = 976;
constexpr int kAwbTableWords = 975;  // the reference module's layout (1950 bytes)

struct AwbAdjTable {
    std::array<int16_t, kAwbTableCapacity> w{};
};

// The conditions and results every unit reads (field widths as the camera task keeps them).
struct AwbStatus {
    uint8_t mode = 0;
    uint8_t type = 0;
    uint8_t shotKind = 0;
    uint8_t modeByte13 = 0;
    uint8_t modeByte15 = 0;
    uint8_t flashFired = 0;
    uint8_t infoByte6 = 0;
    uint8_t infoByte7 = 0;
    uint8_t infoByte8 = 0;
    uint8_t matrixOption = 0;
    uint8_t colorOption = 0;
    uint8_t modeByte51 = 0;
    uint8_t infoByte12 = 0;
    uint8_t infoByte13 = 0;
    uint8_t levelAdjust = 0;
    int16_t sceneLevel = 0;
    int16_t spareLevel = 0;
    int16_t limitLevel = 0;
    int16_t exposureA = 0;
    int16_t exposureB = 0;
    int16_t brightnessLevel = 0;
    int16_t ambientAmount = 0;
    int16_t flashAmount = 0;
    int16_t flashLevel = 0;
    int16_t lightCode = 0;
    int16_t flashWord = 0;
    uint8_t orientation = 0;
    uint32_t cameraValue = 0;
    int16_t windowScale = 0;
    // The point of the last applied gains, or its positions along the white locus
    // (AwbGenerationSwitches::statusLocusPositions).
    int16_t gainX = 0;
    int16_t gainY = 0;
    uint8_t validShare = 0;
    int16_t gainLevel = 0;
    int16_t brightnessGain = 0;
    int16_t blockLevel = 0;
    std::array<uint8_t, 64> blockWeights{};
};

// One block of the 8 x 8 integration grid, linked into the block list.
struct AwbBlock {
    AwbBlock* next = nullptr;
    AwbBlock* previous = nullptr;
    uint16_t number = 0;  // row * 8 + column
    std::array<uint32_t, 4> sums{};
    uint32_t count = 0;
    std::array<uint16_t, 4> averages{};
    uint16_t level = 0;
    AwbPoint point;
    AwbPoint bandPoint;  // the point moved onto the locus band by the zone classification
    uint16_t distanceWeight = 0;
    uint16_t positionWeight = 0;
    uint8_t reserved = 0;
    uint8_t bandMark = 0;  // 1 inside, 2 outside the band
    uint8_t selectFlag = 0;
    int16_t offset = 0;
    uint8_t invalid = 0;
};

// One of the twelve colour zones, linked into the zone list.
struct AwbZone {
    uint8_t number = 0;
    std::array<uint32_t, 4> sums{};
    uint32_t count = 0;
    std::array<uint16_t, 4> averages{};
    AwbPoint point;
    uint16_t level = 0;
    uint16_t weight = 0;  // 1024 = 1.0
    uint8_t reserved = 0;
    uint8_t invalid = 0;
    AwbZone* previous = nullptr;
    AwbZone* next = nullptr;
};

// The integration's results as the driver hands them over: per block row the four channel
// sums of its eight blocks, then their pixel counts; per zone its sums, then the counts.
struct AwbBlockSumTable {
    struct Row {
        std::array<std::array<uint32_t, 4>, 8> sums{};
        std::array<uint32_t, 8> counts{};
    };
    std::array<Row, 8> rows{};
};
static_assert(sizeof(AwbBlockSumTable) == 1280);

struct AwbZoneSumTable {
    std::array<std::array<uint32_t, 4>, 12> sums{};
    std::array<uint32_t, 12> counts{};
};
static_assert(sizeof(AwbZoneSumTable) == 240);

// The three list areas the sequencer owns during an evaluation.
struct AwbLists {
    std::array<AwbBlock, 64> blocks{};
    std::array<AwbZone, 12> zones{};
    AwbBlock centre;  // the four central blocks of the grid together
};

// The shooting values as the camera's task expects them, and the task's results.
struct AwbExposureRecord {
    int16_t sceneLevel = 0;
    int16_t spareLevel = 0;
    int16_t limitLevel = 0;
    int16_t shotWord1 = 0;
    int16_t shotWord2 = 0;
    int16_t flashWord = 0;  // flash fired
    int16_t flashAmount = 0;
    int16_t ambientAmount = 0;
    int16_t lightCode = 0;
    uint8_t orientation = 0;
    int16_t gainX = 0;
    int16_t gainY = 0;
    uint8_t validShare = 0;
    int16_t gainLevel = 0;
    int16_t brightnessGain = 0;
    int16_t flashLevel = 0;
    int16_t brightnessLevel = 0;
    int16_t blockLevel = 0;
};

// The camera's shooting-mode bytes.
struct AwbShootingMode {
    uint8_t colorOption = 0;
    uint8_t infoByte8 = 0;
    uint8_t infoByte6 = 0;
    uint8_t infoByte7 = 0;
    uint8_t type = 0;  // light-source type
    uint8_t modeByte13 = 0;
    uint8_t shotKind = 0;
    uint8_t modeByte15 = 0;
    uint8_t infoByte12 = 0;
    uint8_t modeByte51 = 0;
    uint8_t infoByte13 = 0;
    uint8_t levelAdjust = 0;
    uint8_t matrixOption = 0;
};

// A table and a conditions record, as each unit binds them.
struct AwbBinding {
    AwbAdjTable* table = nullptr;
    AwbStatus* status = nullptr;
};
