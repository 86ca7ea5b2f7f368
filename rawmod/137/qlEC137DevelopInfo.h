// The develop information of an EC137 file: fixed slots, each receiving the raw bytes of one heap
// record as the parse library delivers them. Beside the EC140 record it has no camera-information
// slot, a shorter develop table and the matrix option at capture at its end: 10568 bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "info/qlStandardDevelopInfo.h"
#include "qlDevelopInfoLayout.h"
#include "qlcImgLayout.h"

namespace ec137 {

struct qlVKFdevelopInfo {
    QL_VKF_INFO_HEAD_SLOTS;          // 0x1803 ... 0x0032, as every record begins
    uint16_t r1028[4];               // 0x1028: ambient and flash amounts, -, -
    uint16_t r1029[4];               // 0x1029
    uint16_t shot[33];               // 0x102a
    uint16_t cameraSettings[46];     // 0x102d
    uint16_t r1030[59];              // 0x1030: the white sample
    qlcImgLayout sensor;             // 0x1031
    uint32_t decoder[4];             // 0x1835: table set, coded-data offsets A and B, -
    uint16_t developTable[5752 / 2]; // 0x0036, scrambled in the file
    uint16_t matrixOption;           // 0x10b4: the matrix option at capture
    uint16_t reserved;
};

static_assert(sizeof(qlVKFdevelopInfo) == 10568, "develop information size");
static_assert(offsetof(qlVKFdevelopInfo, r1814) == 40, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, codecId) == 112, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, r1028) == 4468, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, shot) == 4484, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, r1030) == 4642, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, sensor) == 4760, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, decoder) == 4796, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, developTable) == 4812, "develop information layout");
static_assert(offsetof(qlVKFdevelopInfo, matrixOption) == 10564, "develop information layout");

// Its size, request template and layout map.
extern const qlDevelopInfoLayout kDevelopInfoLayout;

}  // namespace ec137
