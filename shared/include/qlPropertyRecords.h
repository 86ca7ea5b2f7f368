// The property records every library of the image-handling stack exchanges: the runtime property
// record of the property streams and lists, and the five fixed records a parse fills (view,
// full view, movie, picture, shooting). None of them carries a pointer, so each keeps its byte
// layout exactly. The image records (sizes, rectangles, develop regions, tone-curve points) come
// along, since every interface that passes these passes those too.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlImageRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 2)

// {id, length n, n data bytes}; records of a run follow each other without padding and a run
// ends with id 0 or at the end of the data.
typedef struct qlRuntimeTypeProperty {
    uint16_t id;
    uint32_t length;
    uint8_t data[];
} qlRuntimeTypeProperty;

enum { QL_PROPERTY_HEADER_SIZE = 6 };

// One image: the embedded thumbnail in the view record, the main image in the first 48 bytes of
// the full-view record, the movie's picture in those of the movie record.
typedef struct qlBaseViewProperties {
    char modelName[32];
    uint8_t imageKind;
    uint8_t bitsPerSample;
    uint8_t bitsPerPixel;
    uint8_t isColour;
    uint16_t width;
    uint16_t height;
    float aspectRatio;
    uint16_t xResolution;
    uint16_t yResolution;
} qlBaseViewProperties;

typedef struct qlBaseFullViewProperties {
    qlBaseViewProperties view;
    float fileBitsPerPixel;  // the codecs read it as the compression factor of an encode
    uint8_t storageFormat;
    uint8_t reserved53;
    uint16_t storedWidth;
    uint16_t storedHeight;
    float storedAspectRatio;
    uint16_t storedXResolution;
    uint16_t storedYResolution;
    int32_t reservedA;
    int32_t reservedB;
    int32_t reservedC;
    uint8_t rawLayout;
    uint8_t reserved79;
} qlBaseFullViewProperties;

typedef struct qlBaseMovieProperties {
    qlBaseViewProperties view;
    int16_t movieInfo1;
    int16_t movieInfo2;
    int16_t movieInfo3;
} qlBaseMovieProperties;

typedef struct qlBasePictureProperties {
    int32_t shootingTime;  // 0 unknown
    uint32_t fileNumber;   // 0xFFFFFFFF unknown
    char ownerName[32];
    char imageTypeText[32];
} qlBasePictureProperties;

typedef struct qlBaseShootingProperties {
    float apertureValue;      // -1.0 unknown
    float shutterSpeedValue;  // 100.0 unknown
    float exposureBias;       // 100.0 unknown
    float flashOutput;        // -1.0 unknown
    int16_t settingsWord;     // -1 unknown
    uint8_t settingsMode;     // 0xFF unknown
    uint8_t reserved19;
} qlBaseShootingProperties;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(qlRuntimeTypeProperty) == QL_PROPERTY_HEADER_SIZE, "property record header");
static_assert(offsetof(qlRuntimeTypeProperty, data) == QL_PROPERTY_HEADER_SIZE, "property record header");
static_assert(sizeof(qlBaseViewProperties) == 48, "view record");
static_assert(offsetof(qlBaseViewProperties, width) == 36, "view record");
static_assert(offsetof(qlBaseViewProperties, aspectRatio) == 40, "view record");
static_assert(sizeof(qlBaseFullViewProperties) == 80, "full-view record");
static_assert(offsetof(qlBaseFullViewProperties, fileBitsPerPixel) == 48, "full-view record");
static_assert(offsetof(qlBaseFullViewProperties, storedWidth) == 54, "full-view record");
static_assert(offsetof(qlBaseFullViewProperties, storedAspectRatio) == 58, "full-view record");
static_assert(offsetof(qlBaseFullViewProperties, storedXResolution) == 62, "full-view record");
static_assert(offsetof(qlBaseFullViewProperties, reservedA) == 66, "full-view record");
static_assert(offsetof(qlBaseFullViewProperties, rawLayout) == 78, "full-view record");
static_assert(sizeof(qlBaseMovieProperties) == 54, "movie record");
static_assert(offsetof(qlBaseMovieProperties, movieInfo1) == 48, "movie record");
static_assert(sizeof(qlBasePictureProperties) == 72, "picture record");
static_assert(offsetof(qlBasePictureProperties, imageTypeText) == 40, "picture record");
static_assert(sizeof(qlBaseShootingProperties) == 20, "shooting record");
static_assert(offsetof(qlBaseShootingProperties, settingsWord) == 16, "shooting record");
#endif

#ifdef __cplusplus
}
#endif
