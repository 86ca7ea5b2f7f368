// The run of fields that every image-property record of both libraries holds in the same order and
// types: focal range and length, digital zoom, image size and flash. Declared once so that the
// records and the rules that fill them agree.
#pragma once

#include <stdint.h>

namespace pt {

#pragma pack(push, 1)
struct ShotFields {
    uint16_t focalLongWhole;
    uint16_t focalLongTenths;
    uint16_t focalShortWhole;
    uint16_t focalShortTenths;
    uint16_t focalLengthWhole;
    uint16_t focalLengthTenths;
    uint16_t digitalZoomMode;
    uint16_t digitalZoomBase;
    uint16_t digitalZoomValue;
    uint16_t imageWidth;
    uint16_t imageHeight;
    uint16_t prop09Code;
    uint16_t flashFired;
    char flashBiasText[32];
    uint16_t prop0FCode;
    uint16_t prop15Code;
    uint16_t prop06Code;
};
#pragma pack(pop)

static_assert(sizeof(ShotFields) == 64);

}  // namespace pt
