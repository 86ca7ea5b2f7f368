// The develop information of a VK2 file: every field is one TIFF tag of the file's directories,
// its Exif directory or its maker note, copied as the parse library finds it. The fields keep
// their natural alignment, which is what makes the record 20440 bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlDevelopInfoLayout.h"
#include "qlParseRecords.h"
#include "qlcImgLayout.h"
#include "qllStream.h"

namespace ec223 {

struct qlVK2developInfo {
    uint16_t orientation;       // IFD0 0x0112
    uint32_t modelId;           // maker note 0x0010
    uint16_t isoSpeed;          // Exif 0x8827
    uint8_t wbData[692];        // maker note 0x0029; its first int32 is a version
    uint8_t tuningA[11348];     // maker note 0x002A
    uint8_t tuningB[640];       // maker note 0x002B
    uint8_t tuningC[7464];      // maker note 0x002C
    qlcImgLayout sensorLayout;  // maker note 0x00E0
    uint16_t shotInfo[33];      // maker note 0x0004
    uint16_t cameraSettings[46];  // maker note 0x0001
    uint16_t block1D[16];       // maker note 0x001D
    uint16_t block27[3];        // maker note 0x0027
    // IFD2: the stored 16-bit RGB image.
    uint16_t ifd2Width;
    uint16_t ifd2Height;
    uint16_t ifd2BitsPerSample[3];
    uint16_t ifd2Compression;
    uint32_t ifd2StripOffset;
    uint16_t ifd2SamplesPerPixel;
    uint16_t ifd2RowsPerStrip;
    uint32_t ifd2StripByteCount;
    uint32_t ifd2TagC5D9;
    // IFD3: the lossless-JPEG sensor strip.
    uint16_t rawCompression;
    uint32_t rawStripOffset;
    uint32_t rawStripByteCount;
    uint32_t rawTagC5D6;
    uint32_t rawTagC5E0;
    uint16_t rawSlices[3];      // slice count, slice width, last slice width
};

static_assert(sizeof(qlVK2developInfo) == 20440, "develop information size");
static_assert(offsetof(qlVK2developInfo, modelId) == 4, "develop information layout");
static_assert(offsetof(qlVK2developInfo, wbData) == 10, "develop information layout");
static_assert(offsetof(qlVK2developInfo, tuningC) == 12690, "develop information layout");
static_assert(offsetof(qlVK2developInfo, sensorLayout) == 20154, "develop information layout");
static_assert(offsetof(qlVK2developInfo, block27) == 20378, "develop information layout");
static_assert(offsetof(qlVK2developInfo, ifd2StripOffset) == 20396, "develop information layout");
static_assert(offsetof(qlVK2developInfo, rawCompression) == 20412, "develop information layout");
static_assert(offsetof(qlVK2developInfo, rawStripOffset) == 20416, "develop information layout");
static_assert(offsetof(qlVK2developInfo, rawSlices) == 20432, "develop information layout");

// The tag request list handed to the parse library: 35 entries, the last one ending it.
enum { QL_VK2_TAG_REQUESTS = 35 };

// Copies the template and points its 27 reading entries at the fields of info.
qlExifPropRequest* qlSetVK2TagRequests(qlExifPropRequest* table, qlVK2developInfo* info);

// The two functions of the parse library the reader calls.
struct qlVK2ParseCalls {
    int32_t (*getBaseInfo)(qllStream* file, qlVK2BaseInfo* base, uint8_t* byteOrder, int16_t followChain);
    int32_t (*parseProperty)(qllStream* file, uint32_t ifdOffset, uint16_t byteOrder, qlExifPropRequest* list);
};

// Resolves the two calls in the parse library beside the bundle that holds ownAddress; 98 when
// the library or either call cannot be found.
int32_t qlFindVK2ParseCalls(const void* ownAddress, qlVK2ParseCalls* calls);

// Clears info and has the parse library fill it from the open file: the header for IFD0's
// offset and byte order, then the request list from IFD0. The parse library's statuses pass
// through unchanged.
int32_t qlReadVK2developInfo(const qlVK2ParseCalls& calls, qllStream* rawFile, qlVK2developInfo* info);

// Where the framework finds the fields it reads (the record has no heap requests: the module
// reads it itself).
extern const qlDevelopInfoLayout kDevelopInfoLayout;

}  // namespace ec223
