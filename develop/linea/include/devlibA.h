// The exports of the first camera line's develop library, reached by name. RAW objects are
// opaque pointer-wide handles; statuses are 0 or a code ORed with 0x05000000 unless told.
#pragma once

#include <stdint.h>

#include "qlDevelopExports.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef qlDevRAWObjectHandle qlDevRAWHandle;
// The exports that both camera lines define are declared once in qlDevelopExports.h; the notes
// here say what this line makes of them.

int32_t devlibA_Init(void);

int32_t QLDevelopCreatePluralRAWObject(uint32_t modelId, qlDevRAWHandle* object);
int32_t QLDevelopReplaceStreamOfRAW(qlDevRAWHandle object, qllStream* source);

int32_t QLDevelopCopyClickWBCoefs(qlDevRAWHandle from, qlDevRAWHandle to);

// The supported values of the curves (0x5017) and the Tintset reference (0x6010) are process-wide
// ids of the memory (see ids/qlIdRegistry.h), so that a 32-bit value never has to hold a pointer.
// QLDevelopIsSupportParamValue's value: the item's value, or a pointer for the curves and the
// Tintset data.
// QLDevelopGetParamValue: for the curves the value pointer receives the 200 bytes of four curves.

int32_t QLDevelopSetDevelopBehavior(uint32_t behaviour);

// QLDevelopEx: develop types: 0 full, 1 a 160 x 120 thumbnail, 2 a region or a scaled picture, 4 and 5 the
// embedded preview, 7 the camera's thumbnail. Output formats: 2 JPEG, 3 TIFF, 4 and 7 RGB lines
// of 8- and 16-bit samples, 13 and 14 24-bit BMP bottom-up and top-down. The region (or null)
// receives the output size.
// QLDevelopGetAtCaptureThumbnail: size: width and height out; area: left, right, top, bottom out
// (either may be null).
// QLDevelop: a JPEG or TIFF photograph (or the embedded image of a RAW or movie file) in the output format;
// a nonzero restrict flag takes format 4 only; options bits 8 to 11 go to the conversion. The
// unnamed words are not read.

int32_t QLDevelopGetRAWDevelopFaculties(uint32_t, uint32_t, int32_t* out);
int32_t QLDevelopReadAtCapDevParamFromRAW(void);
int32_t QLDevelopReadDevParamFromRAW(void);

int32_t QLDevelopNormalTblToLogTbl(const uint16_t* normal, uint16_t* log);
int32_t QLDevelopNomalPosToLogPos(uint16_t code, uint16_t* out);
int32_t QLDevelopLogPosToNormalPos(uint16_t code, uint16_t* out);
// points: four qlDevT_Point.
int32_t QLDevelopGetSplineArray(const void* points, int16_t* table);
int32_t QLDevelopGetSplineArrayEx(const void* points, uint16_t count, int16_t* table, uint16_t xRange,
                                  uint16_t yRange);

int32_t QLDevelopGetThumbnailFromExifTiff(qllStream* source, int32_t* width, int32_t* height, qllStream* pixels);
int32_t QLDevelopGetExtractJpegSize(qllStream* file, int32_t* width, int32_t* height);
int32_t QLDevelopGetThinImageSize(void);
int32_t QLDevelopGetRAWDevelopParameterInfo(void);

// QLDevelopEncodeJFIF: rows of 24-bit RGB as a JFIF file; densities of 0 become 180 dots per inch; quality codes 2,
// 3 and 5 select the compression factors 1.9, 3.9 and 5.9, any other 0.9.
// Rows as an Exif-TIFF file (mode 3 or 8: 8 bits a sample; 9: 16); the description is
// completed in place. The words are handed to the codec as they come.
int32_t QLDevelopConvertToExifTiffeX(qllStream* pixels, uint8_t mode, uintptr_t writerWord, uint8_t pixelKind,
                                     uint16_t width, uint16_t height, qlBaseFullViewProperties* description,
                                     uintptr_t codecWord1, uintptr_t codecWord2, qlRuntimeTypeProperty** list,
                                     qllStream* output, uint16_t listCount);
// QLDevelopConvertToExifTiffeX2: the same with a leading RAW object word that rows do not need;
// the two records arrive as the codec's two words.
// DCF Exif JPEGs from rows (description kind 4) or a JPEG (2, 5), with a thumbnail from rows or
// a JPEG (thumbnail kind 2, 5 or 6). The Exif mode selects the parse library's builder.
int32_t QLDevelopConvertToDCFeX(qllStream* image, qllStream* thumbnail, uint8_t thumbnailKind, uint32_t, uint32_t,
                                uint32_t, uint32_t, qlBaseFullViewProperties* description,
                                qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                qlRuntimeTypeProperty** list, qllStream* output, uint16_t exifMode);
int32_t QLDevelopConvertToDCFeX2(uintptr_t unused, qllStream* image, qllStream* thumbnail, uint8_t thumbnailKind,
                                 uint32_t, uint32_t, uint32_t, uint32_t, qlBaseFullViewProperties* description,
                                 qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                 qlRuntimeTypeProperty** list, qllStream* output, uint16_t exifMode);
int32_t QLDevelopConvertToDCFeX3(uintptr_t unused, qllStream* image, qllStream* thumbnail, uint8_t thumbnailKind,
                                 uint32_t, uint32_t, uint32_t, uint32_t, qlBaseFullViewProperties* description,
                                 qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                 qlRuntimeTypeProperty** list, qllStream* output, uint16_t exifMode);
int32_t QLDevelopConvertToDCFForYB(uintptr_t unused, qllStream* image, qllStream* thumbnail, uint8_t thumbnailKind,
                                   uint32_t, uint32_t, uint32_t, uint32_t, qlBaseFullViewProperties* description,
                                   qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                   qlRuntimeTypeProperty** list, qllStream* output, uint16_t exifMode,
                                   qllStream* profileJpeg);
// A camera JPEG turned losslessly with its thumbnail and orientation-bound properties (angle
// codes in the low 16 bits). Plain codes: 160 no temporary stream, 98 a missing stream.
// list needs room for one more record and its null entry.
int32_t QLDevelopRotatePropertiesWithRttArray(qlBaseFullViewProperties* fullView, uint32_t* count,
                                              qlRuntimeTypeProperty** list, int32_t angle, qllStream* scratch);

// A smaller copy of an image: kinds 2 JPEG, 4 RGB rows, 13 bottom-up and 14 top-down BMP.
// Plain codes 2, 3, 7 and 96; the codec's and the streams' statuses unchanged.
// Quarter turns (angle 1 clockwise, 2 half, 3 counter-clockwise, others copy) of kinds 2 and 5
// JPEG, 13 and 14 BMP and 4 and 7 RGB rows of 8- and 16-bit samples (size: width, height).
int32_t QLDevelopRotateImage(qllStream* source, uint8_t kind, int16_t angle, const int32_t* size,
                             qllStream* destination);
// Plain codes: 3 out of memory, 7 not a 24-bit uncompressed BMP, 96 absurd sizes, 98 a missing stream.
int32_t QLDevelopRotateBMP(qllStream* source, qllStream* destination, int16_t angle);

// Tintset colour effects: 476-byte blocks of a header and a 4374-byte table. Colour records
// (TintsetColor) are 136 bytes the library stores without reading them.
#pragma pack(push, 2)
typedef struct qlDevT_TintsetInfo {
    uint16_t valid;
    uint8_t sourceColor[136];
    uint8_t targetColor[136];
    const void* block;
    uint32_t uniqueId[8];
} qlDevT_TintsetInfo;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(qlDevT_TintsetInfo) == 2 + 272 + sizeof(void*) + 32, "qlDevT_TintsetInfo layout");
#endif

// size: width, then height.
int32_t QLDevelopMakeTintsetData(qllStream* source, qllStream* target, const int32_t* size, const void* sourceColor,
                                 const void* targetColor, uint16_t valueA, uint16_t valueB, qllStream* output);
int32_t QLDevelopMakeTintsetDataFromBinary(const uint8_t* table, const void* sourceColor, const void* targetColor,
                                           uint16_t valueA, uint16_t valueB, qllStream* output);
int32_t QLDevelopApplyTintsetData(qllStream* source, qllStream* destination, const int32_t* size, qllStream* block);
int32_t QLDevelopSetTintsetDataProps(qllStream* block, const void* sourceColor, const void* targetColor);
int32_t QLDevelopGetTintsetDataProps(qllStream* block, void* sourceColor, void* targetColor, uint32_t* uniqueId);
int32_t QLDevelopGetTintsetInfo(qlDevRAWHandle object, qlDevT_TintsetInfo* info);
int32_t QLDevelopExtractTintsetDataFromPrmStrm(qllStream* parameters, qllStream* output);
// Always 2: no hardware address is looked up or put into blocks.
int32_t qlDevGetEthernetAddress(uint8_t* address);

int32_t QLDevelopReduction(qllStream* source, qlBaseViewProperties sourceView, qllStream* destination,
                           qlBaseViewProperties destinationView);

#ifdef __cplusplus
}
#endif
