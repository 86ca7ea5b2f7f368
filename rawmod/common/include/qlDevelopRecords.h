// What crosses the border between the develop library and a module for one develop: the
// request (area, scale, pipeline) and the parameter block (settings in, white balance out).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlRawModuleExports.h"
#include "tonecurve/qlToneCurve.h"

#pragma pack(push, 1)

typedef struct qlcDevelopParams {
    int16_t word0;
    int16_t valuesGiven;      // 1: the caller filled the body
    int16_t word4;
    int16_t skip;             // the body starts here
    int16_t detail;
    int16_t wbGiven;          // the white-balance result: this flag and the four gains
    int32_t wbGains[4];
    int32_t wbSetting;
    uint8_t unread32[12];
    int32_t effect;
    int32_t luminance;
    int32_t colour;
    int32_t sharpness;
    int32_t matrixOption;
    int32_t exposure;
    int16_t chromaMedian;
    int32_t noiseReduction;
    qlDevT_ToneCurve curves[4];
    int32_t tint[8];
    uint8_t tail[42];         // the develop library's block is longer than what the module reads
} qlcDevelopParams;

#pragma pack(pop)

enum {
    QL_PARAMS_READ_BYTES = 306,
    QL_PARAMS_BODY_OFFSET = 6,
    QL_WB_RESULT_OFFSET = 10,
    QL_WB_RESULT_BYTES = 18
};

#ifdef __cplusplus
static_assert(sizeof(qlcDevelopRequest) == 22, "develop request");
static_assert(sizeof(qlcDevelopParams) == 348, "parameter block");
static_assert(offsetof(qlcDevelopParams, wbSetting) == 28, "parameter block");
static_assert(offsetof(qlcDevelopParams, effect) == 44, "parameter block");
static_assert(offsetof(qlcDevelopParams, chromaMedian) == 68, "parameter block");
static_assert(offsetof(qlcDevelopParams, noiseReduction) == 70, "parameter block");
static_assert(offsetof(qlcDevelopParams, curves) == 74, "parameter block");
static_assert(offsetof(qlcDevelopParams, tint) == 274, "parameter block");
#endif

