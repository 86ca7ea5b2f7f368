// The develop information as the framework reads it: the fields of a module's record that the
// shared stages, caches and white balance use, at the framework's sizes, copied out of the
// record through the module's layout map. What is the module's own stays in the record, which
// the RAW object keeps beside this.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <span>

#include "qlDevelopInfoLayout.h"
#include "qlcImgLayout.h"

enum {
    QL_DEVELOP_TABLE_BYTES = 5788,  // the most a module's develop table holds
    QL_WB_BLOCK_BYTES = 4096        // the most a module's white-balance block holds
};

struct qlDevelopInfo {
    uint32_t codecId;
    qlcImgLayout sensor;
    uint32_t decoder[4];
    uint16_t r1028[4];           // the flash-mix words
    uint16_t shot[33];
    uint16_t cameraSettings[46];
    uint16_t r1030[59];          // the white-sample record
    uint8_t cameraInfo[256];
    uint8_t wbBlock[QL_WB_BLOCK_BYTES];
    uint16_t developTable[QL_DEVELOP_TABLE_BYTES / 2];
    uint16_t matrixOption;       // at capture; 0 when the record has none
    int16_t awbReference;        // the first word of the 0x102c record; 0 when the record has none
    uint32_t wbBlockBytes;       // the sizes in this module's record
    uint32_t developTableBytes;
    // How the coded sensor data is cut into vertical slices: count, width, last width; 0 when
    // the record has no such field.
    uint16_t slices[3];
};

// The framework's reading of a record of layout's form (layout.recordBytes long).
void qlReadDevelopInfoFields(const qlDevelopInfoLayout& layout, std::span<const uint8_t> record, qlDevelopInfo& info);

// Unscrambles the record's white-balance block and develop table in place.
void qlDescrambleDevelopInfo(const qlDevelopInfoLayout& layout, uint32_t key, std::span<uint8_t> record);
