// The develop information of a file of the first line: fixed slots, each receiving the raw bytes
// of one heap record as the parse library delivers them. The slots keep their natural alignment,
// which is what makes the record 10856 bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "info/qlStandardDevelopInfo.h"
#include "qlDevelopInfoLayout.h"
#include "qlcImgLayout.h"

namespace firstline {

struct qlVKFdevelopInfo {
    QL_VKF_INFO_HEAD_SLOTS;          // 0x1803 ... 0x0032, as every record begins
    uint8_t cameraInfo[256];         // 0x0041
    uint16_t r1028[4];               // 0x1028
    uint16_t r1029[4];               // 0x1029
    uint16_t shot[33];               // 0x102a
    uint16_t cameraSettings[46];     // 0x102d
    uint16_t r1030[59];              // 0x1030
    qlcImgLayout sensor;             // 0x1031
    uint32_t decoder[4];             // 0x1835: table set, coded-data offsets A and B, -
    uint16_t developTable[5788 / 2]; // 0x0036, scrambled in the file
};

static_assert(sizeof(qlVKFdevelopInfo) == 10856, "develop information size");
static_assert(offsetof(qlVKFdevelopInfo, r1814) == 40, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, wbBlock) == 372, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, sensor) == 5016, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, decoder) == 5052, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, developTable) == 5068, "develop information layout");

// Its size, request template and layout map.
extern const qlDevelopInfoLayout kDevelopInfoLayout;

}  // namespace firstline
