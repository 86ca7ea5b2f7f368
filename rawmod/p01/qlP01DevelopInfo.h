// The develop information of a file of the two oldest VKF cameras: seventeen heap records in a
// fixed order, each copied as the parse library delivers it (a record the file lacks stays all
// zero), the request list that fetches them, and the checks that the file is one of the two
// cameras with exactly the sensor and coding the develop engine was made for.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlDevelopInfoLayout.h"
#include "qlRawModEntry.h"
#include "qlcImgLayout.h"

namespace p01 {

constexpr uint32_t kModelEC404 = 0x04040000;
constexpr uint32_t kModelEC301 = 0x03010000;

struct qlP01DevelopInfo {
    uint32_t imageFormat[2];        // 0x1803: format word, then the compression as a float
    uint32_t imageInfo[7];          // 0x1810: width, height, float aspect, -, 8, 24, 0x101
    uint16_t targetType;            // 0x100a
    uint32_t r1814;                 // 0x1814
    char makeModel[64];             // 0x080a
    uint32_t r180b;                 // 0x180b
    uint32_t modelId;               // 0x1834
    uint8_t cameraInfo[256];        // 0x102c: its first 16 bytes are the develop paths' camera record
    uint8_t wbAdjust[2048];         // 0x0032: the white-balance engine's adjustment table
    uint16_t flash[4];              // 0x1028: ambient and flash amounts
    uint16_t r1029[4];              // 0x1029
    uint16_t shot[25];              // 0x102a: word 3 the scene level
    uint16_t cameraSettings[32];    // 0x102d: word 28 the light code
    uint16_t whiteSample[51];       // 0x1030
    qlcImgLayout sensor;            // 0x1031
    uint32_t decoder[4];            // 0x1835: table set, two coded-data offsets, a bound
    uint8_t cameraParams[2044];     // 0x0036: the develop paths' camera parameter table
};

// The parse library's request list for the record, its layout map, and the reader a RAW object
// is created with (the bundle's, or a test's).
extern const qlDevelopInfoLayout kDevelopInfoLayout;

// 0 when every check passes, else 45.
int32_t VkfPlay_CheckDevelopInfo(const qlP01DevelopInfo* info);

}  // namespace p01
