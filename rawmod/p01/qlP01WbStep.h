// The white-balance step of a develop: the measurement of the parameter block's mode (click
// window, custom white sample, or the plane's integration) handed to the engine, and its gains and
// colour temperature written into the block's white-balance section once; the white-balance-only
// develop; the colour settings of a colour temperature.
#pragma once

#include <stdint.h>

#include "qlP01DevelopInfo.h"
#include "qlP01Geometry.h"
#include "qllStream.h"

namespace p01 {

// Byte offsets in the 484-byte block (the section is bytes 40 ... 155).
enum : size_t {
    kWbSectionOffset = 40,
    kWbSectionBytes = 116,
    kWbClickX = 44,
    kWbClickY = 48,
    kWbComputed = 52,
    kWbGain3 = 76,
    kWbGain2 = 80,
    kWbGain0 = 84,
    kWbGain1 = 88,
    kWbKelvin = 92
};

// section: the block from its byte 40. 0, a sampling status, or 0x20140000.
int32_t VkfPlay_ComputeWhiteBalance(qllStream* plane, const qlAwbGeometry* full, const qlP01DevelopInfo* info,
                                    uint8_t* section);
// body: the block from its byte 6. 0 or 0x20120000 (the caller's block then untouched).
int32_t VkfPlay_DevelopWbOnly(qllStream* plane, uint8_t* body, qlAwbGeometry full, const qlP01DevelopInfo* info);
int32_t VkfPlay_GetColorSettings(int32_t kelvin, int16_t matrix[12], int32_t bytes[4], const int16_t* mode);

}  // namespace p01
