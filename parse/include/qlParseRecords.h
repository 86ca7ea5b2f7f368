// Records of the parse library's own exports. Records without pointers keep their exact byte
// layout (packed with 2-byte alignment, sizes asserted); records with pointers keep their field
// order in the platform's native layout, so that no pointer sits at a misaligned address. The
// five records a parse fills and the runtime property record are the whole stack's
// (qlPropertyRecords.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 2)

typedef struct qlSofInfo {
    int32_t found;
    uint32_t position;
    uint16_t length;
    uint16_t components;
    uint16_t width;
    uint16_t height;
} qlSofInfo;

typedef struct qlJfifInfo {
    int32_t found;
    uint32_t position;
    uint16_t length;
    uint16_t version;
    uint16_t units;
    uint16_t xDensity;
    uint16_t yDensity;
} qlJfifInfo;

typedef struct qlJpegInfo {
    int32_t found;
    uint16_t width;
    uint16_t height;
    uint16_t components;
    uint16_t sampling;
} qlJpegInfo;

// The JPEG information that QLParseGetJPEGInfo hands out: width and height at bytes 0 and 2.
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

typedef struct qlTiffRawInfo {
    int32_t photometricKnown;
    int32_t isRgb;
    uint16_t width;
    uint16_t height;
} qlTiffRawInfo;

typedef struct qlMakerNoteInfo {
    uint32_t length;
    uint8_t byteOrder;
    uint32_t offset;
} qlMakerNoteInfo;

// Input of qlParseCreateHeapObjectEx2: the thumbnail the new heap describes.
typedef struct qlThumbnailInfo {
    uint32_t reserved;
    uint8_t imageKind;
    uint8_t bitsPerSample;
    uint8_t bitsPerPixel;
    uint8_t colourFlag;
    uint16_t width;
    uint16_t height;
    float aspectRatio;
    uint16_t xResolution;
    uint16_t yResolution;
} qlThumbnailInfo;

// One IIM dataset as it crosses the API: record and dataset numbers, the host-order data length,
// then the data. A record stream is such records back to back.
typedef struct qlIimRecord {
    uint8_t record;
    uint8_t dataset;
    uint32_t length;
    uint8_t data[1];
} qlIimRecord;

// Data of runtime property 8.
typedef struct qlFocalPlaneInfo {
    uint32_t focalLength[2];
    uint32_t xResolution[2];
    uint32_t yResolution[2];
    int16_t resolutionUnit;
} qlFocalPlaneInfo;

// Data of runtime property 7.
typedef struct qlOrientationInfo {
    int32_t rotation;
    int16_t mirrored;
} qlOrientationInfo;

// Sound of a companion WAVE file as the cameras record it.
typedef struct qlSoundProperties {
    uint32_t userValue;
    uint32_t fileNumber;
    float durationSeconds;
    uint32_t sampleRate;
    uint8_t sampleFormat;
    uint8_t channels;
    uint8_t bitsPerSample;
    uint8_t alignment15;
} qlSoundProperties;

// The format chunk of a WAVE stream.
typedef struct qlWaveInfo {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t averageBytesPerSecond;
    uint16_t bitsPerSample;
    uint16_t zero;
} qlWaveInfo;

// The IFD offsets of a VK2 file, IFD0 to IFD3.
typedef struct qlVK2BaseInfo {
    uint32_t ifdOffset[4];
} qlVK2BaseInfo;

#pragma pack(pop)

// Records that carry pointers keep their field order in the platform's native layout.

// Descriptor of a VKF heap held in memory; `image` is a handle-memory block it owns.
typedef struct qlPropHeapObject {
    uint8_t* image;
    uint32_t headerLength;
    uint32_t version;
    char heapType[5];
    uint8_t* heapData;
    uint32_t heapLength;
    uint16_t byteOrder;
} qlPropHeapObject;

// One request of a heap request list; a list ends with type 0, a sub-heap type is followed by its
// own requests and a 0 entry.
typedef struct qlHeapRequest {
    uint16_t type;
    uint16_t found;
    void* destination;
    uint32_t size;
} qlHeapRequest;

// An Exif block in memory.
typedef struct qlExifPropBuffer {
    uint8_t* data;
    uint32_t markerPosition;
    uint8_t* tiff;
    uint32_t tiffLength;
    uint8_t byteOrder;
    uint8_t pad;
    uint32_t ifd0Offset;
} qlExifPropBuffer;

// One request of an Exif request list; a list ends with kind 0.
typedef struct qlExifPropRequest {
    uint16_t kind;
    uint16_t tag;
    uint16_t type;
    uint16_t found;
    void* data;
    uint32_t capacity;
    uint32_t reserved;
} qlExifPropRequest;

enum {
    QL_EXIF_END = 0,
    QL_EXIF_READ = 1,
    QL_EXIF_LOCATE = 2,
    QL_EXIF_NEXT_IFD = 3,
    QL_EXIF_ENTER_SUB_IFD = 4,
    QL_EXIF_LEAVE_SUB_IFD = 5
};

// Payloads found in a JPEG (or a TIFF-based RAW file), each block owned by the record.
typedef struct qlOutputInfo {
    uint8_t* iccProfile;
    uint32_t iccLength;
    uint8_t* iimBlock;
    uint32_t iimLength;
    uint8_t* xmpPacket;
    uint32_t xmpLength;
} qlOutputInfo;

typedef struct qlExtensionInfo {
    uint8_t* data;
    uint32_t length;
} qlExtensionInfo;

// A JPEG APP segment built for a writer; the segment is a block the record owns.
typedef struct qlAppMarkerData {
    uint8_t unused;
    uint8_t code;
    uint16_t length;
    uint8_t* segment;
} qlAppMarkerData;

// The value of a TIFF tag built for a writer; the data is a block the record owns.
typedef struct qlTiffTagData {
    uint16_t tag;
    uint32_t count;
    uint8_t* data;
} qlTiffTagData;

// A maker note built for a writer; the data is a handle-memory block the record owns.
typedef struct qlMakerNoteBuffer {
    uint8_t* data;
    uint32_t length;
    uint32_t offset;
    uint8_t option;
} qlMakerNoteBuffer;

typedef struct qlApp1Info {
    uint8_t* data;
    uint32_t length;
} qlApp1Info;


#ifdef __cplusplus
}

static_assert(sizeof(qlSofInfo) == 16);
static_assert(sizeof(qlJfifInfo) == 18);
static_assert(sizeof(qlJpegInfo) == 12);
static_assert(sizeof(qlJpegInfoEx) == 10);
static_assert(sizeof(qlJpegBasicInfo) == 8);
static_assert(sizeof(qlThumbnailInfo) == 20);
static_assert(sizeof(qlTiffRawInfo) == 12);
static_assert(sizeof(qlMakerNoteInfo) == 10);
static_assert(sizeof(qlFocalPlaneInfo) == 26);
static_assert(offsetof(qlIimRecord, data) == 6);
static_assert(sizeof(qlOrientationInfo) == 6);
static_assert(sizeof(qlSoundProperties) == 20);
static_assert(sizeof(qlWaveInfo) == 16);
static_assert(sizeof(qlVK2BaseInfo) == 16);
#endif
