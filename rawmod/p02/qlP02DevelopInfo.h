// The develop information of a file of the 110, 111 and 112 codecs: fixed slots, each receiving
// the raw bytes of one heap record as the parse library delivers them, natural alignment (which
// makes the record 8792 bytes). Nothing in it is scrambled.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlDevelopInfoLayout.h"
#include "qlcImgLayout.h"

namespace p02 {

struct qlVKFdevelopInfo {
    uint32_t version[2];             // 0x1803: format version, then a float
    uint32_t image[7];               // 0x1810: width, height, float aspect, -, 8, 24, 257
    uint16_t r100a;                  // 0x100a
    uint32_t r1814;                  // 0x1814
    char makerModel[64];             // 0x080a
    uint32_t r180b;                  // 0x180b
    uint32_t codecId;                // 0x1834
    uint16_t r102c[128];             // 0x102c: word 0 the white balance's reference, its model code
    uint8_t wbBlock[2048];           // 0x0032: the white-balance adjustment data
    uint8_t cameraInfo[256];         // 0x0041
    uint16_t r1028[4];               // 0x1028: flash-mix values
    uint16_t r1029[4];               // 0x1029
    uint16_t shot[33];               // 0x102a
    uint16_t cameraSettings[46];     // 0x102d
    uint16_t r1030[51];              // 0x1030: the white sample
    qlcImgLayout sensor;             // 0x1031
    uint32_t decoder[4];             // 0x1835: table set, coded-data offsets A and B, -
    uint16_t developTable[5788 / 2];  // 0x0036: the develop record; its first 982 bytes tune the stages
};

static_assert(sizeof(qlVKFdevelopInfo) == 8792, "develop information size");
static_assert(offsetof(qlVKFdevelopInfo, r1814) == 40, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, r102c) == 116, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, wbBlock) == 372, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, r1028) == 2676, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, shot) == 2692, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, cameraSettings) == 2758, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, r1030) == 2850, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, sensor) == 2952, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, decoder) == 2988, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, developTable) == 3004, "develop information layout");

// The bytes of the develop record that a develop copies for its stages.
constexpr uint32_t kImageProcParamsBytes = 982;

// Its size, request template and layout map.
extern const qlDevelopInfoLayout kDevelopInfoLayout;

}  // namespace p02
