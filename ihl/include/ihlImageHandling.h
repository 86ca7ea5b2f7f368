// The image handling library's programming interface: starting and ending the library, its
// table of entry points, image objects made from files or client streams, their properties,
// parsing and the vanishing-property scan. Clients reach every function by name in the
// orvanIHL bundle; image handles are pointer-wide.
#pragma once

#include <stdint.h>

#include "ihlClientStreams.h"
#include "ihlDevelopApi.h"
#include "ihlFileRef.h"
#include "ihlStatus.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// Image kinds (property 0x8002).
enum {
    IHL_KIND_RAW = 1,
    IHL_KIND_JPEG = 2,
    IHL_KIND_TIFF = 3,
    IHL_KIND_PIXELS = 4,
    IHL_KIND_CAMERA_JPEG = 5,
    IHL_KIND_PIXELS_16 = 7,
    IHL_KIND_CAMERA_TIFF = 8,
    IHL_KIND_TIFF_16 = 9,
    IHL_KIND_MOVIE = 10,
    IHL_KIND_RAW_TIFF = 11,
    IHL_KIND_BMP = 13,
    IHL_KIND_BMP_TOP_DOWN = 14,
    IHL_KIND_RAW_2 = 15,
    IHL_KIND_MOVIE_2 = 16
};

// The properties the application reads, and the ids this library computes itself.
enum {
    IHL_PROP_STITCH_POSITION = 3,
    IHL_PROP_FOCAL_LENGTH = 4,
    IHL_PROP_ROTATION = 7,
    IHL_PROP_FOCAL_PLANE = 8,
    IHL_PROP_MODEL_ID = 58,
    IHL_PROP_MAKER = 128,
    IHL_PROP_STEER = 133,
    IHL_PROP_XMP_RATING = 350,
    IHL_PROP_MODEL_NAME = 0x8001,
    IHL_PROP_IMAGE_KIND = 0x8002,
    IHL_PROP_IMAGE_SIZE = 0x800A,
    IHL_PROP_THUMBNAIL_SIZE = 0x800B,
    IHL_PROP_SHOOTING_TIME = 0x8017,
    IHL_PROP_JPEG_INFO = 0x8033,
    IHL_PROP_PARAMETERS_CHANGED = 0x8034,
    IHL_PROP_SECOND_LINE_RAW = 0x8036,
    IHL_PROP_THUMBNAIL_AREA = 0x8037,
    IHL_PROP_ISO_SPEED = 0x8042,
    IHL_PROP_FOCAL_DATA = 0x8043,
    IHL_PROP_PREVIEW_SIZE = 0x8044,
    IHL_PROP_PROPERTY_BLOCK = 0x8045
};

// The client's table of entry points: word 0 is the version the client writes, words 1 to 81
// receive function addresses as far as that version reaches. Slots are pointer-wide.
enum { IHLFNC_TABLE_WORDS = 82 };
typedef struct IHLFNC_TABLE {
    uintptr_t word[IHLFNC_TABLE_WORDS];
} IHLFNC_TABLE;

// Version information of the libraries below; this library reports none.
typedef struct qlDllsVerInfo qlDllsVerInfo;

int32_t IHL_StartImageHandlingLibrary(void);
int32_t IHL_EndImageHandlingLibrary(void);
int32_t IHL_StartImageHandlingLibraryWithPath(const char* path);
int32_t IHL_GetDllsVersion(qlDllsVerInfo* info, uint32_t* count);
int32_t IHL_GetIHLFuncTableSize(uint32_t* size);
int32_t IHL_GetIHLFuncTable(IHLFNC_TABLE* table);

int32_t IHL_CreateImageObject(qllStream* main, qllStream* companion, uintptr_t* handle);
int32_t IHL_CreateImageObjectFromFile(const FSRef* main, const FSRef* companion, uintptr_t* handle);
int32_t IHL_DisposeImageObject(uintptr_t handle);
int32_t IHL_CreatePluralImageObject(uintptr_t count, uintptr_t* handle);

// With a null record the size receives what the record needs; with one, the size holds its
// capacity on entry and the bytes copied on return.
int32_t IHL_GetProperty(uintptr_t handle, uint16_t id, uint32_t* size, void* record);
int32_t IHL_SetProperty(uintptr_t handle, uint32_t mode, const qlRuntimeTypeProperty* record);
int32_t IHL_ModifyProperty(uintptr_t handle, uint32_t mode, const qlRuntimeTypeProperty* record);
int32_t IHL_RefreshPropertyCash(uintptr_t handle);
// 1 second camera line, 2 a camera image of the first line, 0 anything else.
int32_t IHL_GetImageSourceKindFromFile(const FSRef* file, uint32_t* kind);

int32_t IHL_Parse(uintptr_t handle, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                  qlBaseMovieProperties* movie, qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                  qllStream* properties1, qllStream* properties2, qllStream* properties3, qllStream* thumbnail);
int32_t IHL_JpegCheck(uintptr_t handle, uint16_t mode, int32_t value, uint16_t* result);

// Kind 1 a lossless rotation, kind 2 any other rewrite; the flags name what would vanish.
int32_t IHL_GetVanishPropInfo(uintptr_t handle, uint32_t kind, uint32_t* flags);

typedef int32_t (*IHL_StartImageHandlingLibraryProc)(void);
typedef int32_t (*IHL_EndImageHandlingLibraryProc)(void);
typedef int32_t (*IHL_GetIHLFuncTableSizeProc)(uint32_t*);
typedef int32_t (*IHL_GetIHLFuncTableProc)(IHLFNC_TABLE*);
typedef int32_t (*IHL_CreateImageObjectProc)(qllStream*, qllStream*, uintptr_t*);
typedef int32_t (*IHL_CreateImageObjectFromFileProc)(const FSRef*, const FSRef*, uintptr_t*);
typedef int32_t (*IHL_DisposeImageObjectProc)(uintptr_t);
typedef int32_t (*IHL_GetPropertyProc)(uintptr_t, uint16_t, uint32_t*, void*);
typedef int32_t (*IHL_SetPropertyProc)(uintptr_t, uint32_t, const qlRuntimeTypeProperty*);
typedef int32_t (*IHL_ModifyPropertyProc)(uintptr_t, uint32_t, const qlRuntimeTypeProperty*);
typedef int32_t (*IHL_GetImageSourceKindFromFileProc)(const FSRef*, uint32_t*);
typedef int32_t (*IHL_ParseProc)(uintptr_t, qlBaseViewProperties*, qlBaseFullViewProperties*, qlBaseMovieProperties*,
                                 qlBasePictureProperties*, qlBaseShootingProperties*, qllStream*, qllStream*,
                                 qllStream*, qllStream*);
typedef int32_t (*IHL_GetVanishPropInfoProc)(uintptr_t, uint32_t, uint32_t*);

#ifdef __cplusplus
}
#endif
