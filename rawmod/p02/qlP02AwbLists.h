// The block and zone lists of one white-balance evaluation of the 110, 111 and 112 cameras:
// the 8 x 8 blocks of the integration, its eight zones and the record of the four centre blocks,
// filled from the sums the integration left in the driver.
#pragma once

#include <stdint.h>

namespace p02 {

struct AwbBlockRecord {
    AwbBlockRecord* next = nullptr;
    AwbBlockRecord* previous = nullptr;
    uint16_t index = 0;  // column + 8 x row
    uint32_t sums[4] = {};
    uint32_t count = 0;
    int16_t averages[4] = {};
    int16_t level = 0;
    int16_t x = 0, y = 0;
    int16_t bandX = 0, bandY = 0;
    uint8_t bandClass = 0;
    int16_t meanBlack = 0;
    uint8_t invalid = 0;
};

struct AwbZoneRecord {
    uint8_t index = 0;
    uint32_t sums[4] = {};
    uint32_t count = 0;
    int16_t averages[4] = {};
    int16_t x = 0, y = 0;
    int16_t level = 0;
    uint16_t weight = 0;
    uint8_t invalid = 0;
    AwbZoneRecord* previous = nullptr;
    AwbZoneRecord* next = nullptr;
};

// The driver's copies: per block row the four channel sums of its eight blocks block by block,
// then their eight counts; the zones' four sums zone by zone, then their eight counts.
struct AwbDriverSums {
    uint32_t blocks[8][40] = {};
    uint32_t zones[40] = {};
};

class AwbLists {
public:
    AwbLists() = default;
    AwbLists(const AwbLists&) = delete;
    AwbLists& operator=(const AwbLists&) = delete;
    ~AwbLists() { Free(); }

    // Takes the three lists, zeroed. Without memory for all three nothing is kept and the
    // result is QL_RAW_NO_MEMORY: an evaluation must not go on to gains of zero.
    int32_t Allocate();
    void Free();

    // Links and numbers the records and takes their sums from the driver's copies, the centre
    // record those of blocks (3, 3), (4, 3), (3, 4) and (4, 4).
    void Build(const AwbDriverSums& sums);

    AwbBlockRecord* blocks = nullptr;  // 64
    AwbZoneRecord* zones = nullptr;    // 8
    AwbBlockRecord* centre = nullptr;
};

}  // namespace p02
