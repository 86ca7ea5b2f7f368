// The second line's parse library as the develop library calls it: a camera file's records and
// header properties, its maker-note tags and option area, its embedded images, and the blocks
// that go into written files. Every function answers 0 or a status of its own.
#pragma once

#include <stdint.h>

#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// Statuses of the parse library.
enum {
    QLPARSEB_NOT_A_CAMERA_FILE = 0x0400002C,  // low 16 bits 44: not a camera file
    QLPARSEB_DAMAGED = 0x04000020,
    QLPARSEB_NO_SUCH_DATA = 0x04000030,
    QLPARSEB_NULL_POINTER = 0x04000062,
    QLPARSEB_NO_MEMORY = 0x04000003
};

// The develop-property block of a file: the block is block (length + extra bytes long).
typedef struct qlParseHeapDescriptor {
    uint8_t* block;
    uint32_t length;
    uint8_t reserved[12];
    uint16_t byteOrder;
    uint16_t extra;
    uint32_t reserved2;
} qlParseHeapDescriptor;

#pragma pack(push, 1)
// An APP segment's data as it goes into a file: 0xFF, the marker (set by the caller), the
// length of data (0: no segment) and the data, which starts with the marker bytes.
typedef struct qlAppMarkerRecord {
    uint8_t ff;
    uint8_t marker;
    uint32_t length;
    uint8_t* data;
} qlAppMarkerRecord;
#pragma pack(pop)

// An Exif block ("Exif", two zeros, then a TIFF structure) and its length.
typedef struct qlExifPropBuffer {
    uint8_t* block;
    uint32_t length;
} qlExifPropBuffer;

typedef int32_t (*QLParseThumbnailFileStreamEx2Fn)(qllStream* file, uint32_t length, qlBaseViewProperties* view,
                                                   qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                                   qlBasePictureProperties* picture,
                                                   qlBaseShootingProperties* shooting, qllStream* properties1,
                                                   qllStream* properties2, qllStream* properties3,
                                                   qllStream* thumbnail);
typedef int32_t (*QLParseThumbnailFileStreamExFn)(qllStream* file, uint32_t length, qlBaseViewProperties* view,
                                                  qlBaseFullViewProperties* fullView,
                                                  qlBasePictureProperties* picture,
                                                  qlBaseShootingProperties* shooting, qllStream* properties1,
                                                  qllStream* properties2, qllStream* properties3,
                                                  qllStream* thumbnail);
// length: the buffer's capacity on entry, the bytes stored on return.
typedef int32_t (*qlParseGetTagDataFn)(qllStream* file, uint16_t tag, uint16_t one, uint32_t* count,
                                       uint32_t* length, void* buffer);
typedef int32_t (*qlParseGetOptionAreaDataFn)(qllStream* file, uint32_t* length, void* buffer);
typedef int32_t (*qlParseGetLCDDataFromTiffRAWFn)(qllStream* file, int32_t* width, int32_t* height,
                                                  qllStream* output);
typedef int32_t (*qlParseGetJpegDataFromQlRAWFn)(qllStream* file, int32_t part, qllStream* output);
typedef int32_t (*QLParseGetDCFThumbnailFn)(qllStream* file, qllStream* output);
typedef int32_t (*qlParseGetFileTypeFn)(qllStream* file, uint8_t* kind, uint32_t, uint32_t);
typedef int32_t (*qlParseGetHeapObjectDevelopedFn)(qllStream* file, const qlBaseFullViewProperties* description,
                                                   int32_t, int32_t, qlParseHeapDescriptor* heap);
typedef int32_t (*qlParseFreeHeapObjectFn)(qlParseHeapDescriptor heap);
typedef int32_t (*QLParseCreateAppMarkerDataExFn)(qllStream* source, const qlBaseFullViewProperties* description,
                                                  const qlBasePictureProperties* picture,
                                                  const qlBaseShootingProperties* shooting,
                                                  qlRuntimeTypeProperty* const* properties,
                                                  qlAppMarkerRecord* record, int32_t mode);
typedef int32_t (*QLParseFreeAppMarkerDataFn)(qlAppMarkerRecord* record);
typedef int32_t (*qlParseCreateExifPropBufferFn)(const qlBaseFullViewProperties* description,
                                                 const qlBasePictureProperties* picture,
                                                 const qlBaseShootingProperties* shooting,
                                                 qlRuntimeTypeProperty* const* properties, qlExifPropBuffer* out);
typedef int32_t (*qlParseGetExifPropBufferWithReplaceFn)(qllStream* source, const qlBaseFullViewProperties* description,
                                                         uint32_t, uint32_t, qlRuntimeTypeProperty* const* properties,
                                                         qlExifPropBuffer* out);
typedef int32_t (*qlParseFreeExifBufferFn)(qlExifPropBuffer* buffer);

#ifdef __cplusplus
}
#endif
