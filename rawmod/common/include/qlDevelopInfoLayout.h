// Where a module's develop-information record keeps what the framework reads. Each module lays
// its record out in its own way (its size, the heap records it asks the parse library for and
// where each lands); the framework reads it only through this map.
#pragma once

#include <stdint.h>

#include <span>

// One entry of the request list handed to the parse library: a heap record's tag, the most
// bytes it may copy, and where in the record they go (-1 for the entries that open or end a
// sub-heap).
struct qlInfoRequest {
    uint16_t tag;
    uint32_t capacity;
    int32_t offset;
};

// A block of the record: its offset and size (0 bytes: the record has none).
struct qlInfoBlock {
    uint32_t offset;
    uint32_t bytes;
};

constexpr uint32_t kNoInfoField = 0xFFFFFFFF;

struct qlDevelopInfoLayout {
    uint32_t recordBytes;
    std::span<const qlInfoRequest> requests;  // the template, in the parse library's order
    // Offsets of the fields the framework reads; kNoInfoField where the record has none.
    uint32_t codecId;          // 32-bit codec id
    uint32_t sensor;           // the 34-byte sensor layout record
    uint32_t decoder;          // four 32-bit words: table set, coded-data offsets A and B, -
    qlInfoBlock ambient;       // the flash-mix words (tag 0x1028)
    qlInfoBlock shot;          // the shot record's 16-bit words
    qlInfoBlock cameraSettings;
    qlInfoBlock whiteSample;   // the white-sample record
    qlInfoBlock cameraInfo;
    qlInfoBlock wbBlock;       // the white-balance block; scrambled when the module has a key
    qlInfoBlock developTable;  // the develop parameter table; scrambled likewise
    // The unsigned 16-bit matrix option at capture, which a develop takes when the caller gives
    // no values; a record without one develops with option 0.
    uint32_t matrixOption = kNoInfoField;
    // The signed 16-bit first word of the 0x102c record, which a module's white balance may take
    // as the camera's model code.
    uint32_t awbReference = kNoInfoField;
    // Three 16-bit words: how the coded sensor data is cut into vertical slices (count, width,
    // last width), for a decoder of sliced data.
    uint32_t slices = kNoInfoField;
};
