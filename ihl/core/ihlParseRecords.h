// The parse library's records that its bound functions take, declared as that library
// declares them (same names, same layout), so that this library's pointers to those
// functions have exactly the functions' types.
#pragma once

#include <stdint.h>

extern "C" {

typedef struct qlJpegBasicInfo {
    uint16_t width;
    uint16_t height;
    uint16_t components;
    uint16_t sampling;
} qlJpegBasicInfo;

typedef struct qlJpegInfoEx {
    uint8_t precision;
    uint8_t alignment1;
    uint16_t width;
    uint16_t height;
    uint8_t components;
    uint8_t alignment7;
    uint16_t subsampling;
} qlJpegInfoEx;

typedef struct qlExifPropBuffer {
    uint8_t* data;  // the Exif identifier and then tiffLength bytes; null without data
    uint32_t markerPosition;
    uint8_t* tiff;
    uint32_t tiffLength;
    uint8_t byteOrder;
    uint8_t pad;
    uint32_t ifd0Offset;
} qlExifPropBuffer;

typedef struct qlAppMarkerData {
    uint8_t unused;  // 0xFF
    uint8_t code;    // the marker
    uint16_t length; // the whole segment, marker included
    uint8_t* segment;
} qlAppMarkerData;

}  // extern "C"

static_assert(sizeof(qlJpegBasicInfo) == 8);
static_assert(sizeof(qlJpegInfoEx) == 10);
