// The exports of the second camera line's develop library, reached by name. RAW objects are
// opaque pointer-wide handles; statuses are 0 or a code ORed with 0x05000000 unless told.
#pragma once

#include <stdint.h>

#include "qlDevelopExports.h"
#include "qlImageRecords.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef qlDevRAWObjectHandle qlDevBRAWHandle;
// The exports that both camera lines define are declared once in qlDevelopExports.h; the notes
// here say what this line makes of them.

int32_t devlibA_Init(void);
int32_t QLDevelopGetDllsVersion(void);

int32_t QLDevelopCreatePluralRAWObject(uint32_t modelId, qlDevBRAWHandle* object);
int32_t QLDevelopReplaceStreamOfRAW(qlDevBRAWHandle object, qllStream* source);

// QLDevelopIsSupportParamValue's value: the item's value, or the address of the record of a block
// item.
// QLDevelopGetParamValue's value: receives the value, or (block items) the record.
int32_t QLDevelopCopyClickWBCoefs(qlDevBRAWHandle from, qlDevBRAWHandle to);
int32_t QLDevelopWriteDevParamToRawEx(qlDevBRAWHandle object, qllStream* rawFile);

int32_t QLDevelopGetThumbnailFromExifTiff(qllStream* a, int32_t* b, int32_t* c, qllStream* d);
int32_t QLDevelopGetThinImageSize(qllStream* file, int32_t* width, int32_t* height);
int32_t QLDevelopGetExtractJpegSize(qllStream* file, int32_t* width, int32_t* height);

int32_t QLDevelopNormalTblToLogTbl(const int16_t* normal, int16_t* log);
int32_t QLDevelopNomalPosToLogPos(uint16_t position, int16_t* out);
int32_t QLDevelopLogPosToNormalPos(uint16_t position, int16_t* out);
int32_t QLDevelopGetSplineArray(const qlDevT_Point points[4], uint16_t table[4096]);
int32_t QLDevelopGetSplineArrayEx(const qlDevT_Point* points, uint16_t count, uint16_t* table, uint16_t length,
                                  uint16_t limit);

// The arguments of a reduction, passed as one record.
typedef struct qlDevBReduction {
    qllStream* source;
    qlBaseViewProperties sourceView;
    qllStream* destination;
    qlBaseViewProperties destinationView;
} qlDevBReduction;
int32_t QLDevelopReduction(qlDevBReduction arguments);
int32_t QLDevelopRotateBMP(qllStream* source, qllStream* destination, int16_t rotation);

// QLDevelopConvertToExifTiffeX2: rows as an Exif-TIFF file; the leading RAW object word is not
// needed, the writer word is read as the 32-bit writer option.

// Not supported: each answers 0x5000007.
int32_t QLDevelopGetRAWDevelopParameterInfo(void);
int32_t QLDevelopGetRAWDevelopFaculties(void);
int32_t QLDevelopReadAtCapDevParamFromRAW(void);
int32_t QLDevelopReadDevParamFromRAW(void);
int32_t QLDevelopWriteDevParamToRAW(void);
int32_t QLDevelopFullViewE010(void);
int32_t QLDevelopGetThinImageSizeOfRAW_ByModelName(void);
int32_t QLDevelopGetExtractJpegSize_ByModelName(void);
int32_t QLDevelopConvertToDCFeX3(void);
int32_t QLDevelopConvertToVKFJPEG(void);

#ifdef __cplusplus
}
#endif
