// The parse library's exports that clients look up by name in the `parselib` bundle.
#pragma once

#include <stdint.h>

#include "qlParseRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// Stream entry points.
int32_t QLParseThumbnailFileStreamEx2(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                      qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                      qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                      qllStream* propertyOut1, qllStream* propertyOut2, qllStream* propertyOut3,
                                      qllStream* thumbnailOut);
int32_t QLParseGetFileStream2(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                              qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                              qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                              qllStream* propertyOut1, qllStream* propertyOut2, qllStream* propertyOut3,
                              qllStream* thumbnailOut);
int32_t QLParseThumbnailFileStreamEx(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                     qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                     qlBaseShootingProperties* shooting, qllStream* propertyOut1,
                                     qllStream* propertyOut2, qllStream* propertyOut3, qllStream* thumbnailOut);
int32_t QLParseGetFileStream(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                             qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                             qlBaseShootingProperties* shooting, qllStream* propertyOut1, qllStream* propertyOut2,
                             qllStream* propertyOut3, qllStream* thumbnailOut);
int32_t QLParseThumbnailFileStream(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                   qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                   qlBaseShootingProperties* shooting, qllStream* propertyOut1,
                                   qllStream* propertyOut2, qllStream* propertyOut3);
int32_t QLParseFullViewFileStreamEx(qllStream* file, qlBaseFullViewProperties* fullView,
                                    qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                    qllStream* propertyOut1, qllStream* propertyOut2, qllStream* propertyOut3,
                                    qllStream* thumbnailOut);
int32_t QLParseFullViewFileStream(qllStream* file, qlBaseFullViewProperties* fullView,
                                  qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                  qllStream* propertyOut1, qllStream* propertyOut2, qllStream* propertyOut3);
int32_t QLParseGetDCFThumbnail(qllStream* file, qllStream* thumbnailOut);
int32_t QLParseStream2(qllStream* file, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                       qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                       qlBaseShootingProperties* shooting, uint8_t* kind);
int32_t QLParseStream(qllStream* file, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                      qlBasePictureProperties* picture, qlBaseShootingProperties* shooting, uint8_t* kind);

// Heap objects.
int32_t qlParseHeapObject(qlPropHeapObject heap, qlHeapRequest* list);
int32_t qlParseFreeHeapObject(qlPropHeapObject heap);
int32_t qlParseMergePropertiesIntoHeapObject(qlPropHeapObject* source, qlHeapRequest* mergeList,
                                             qlPropHeapObject* out);

// Exif buffers and requests, and the free functions of handed-out records.
int32_t qlParseExifProperty(qlExifPropBuffer* buffer, qlExifPropRequest* list);
int32_t qlParseFreeExifBuffer(qlExifPropBuffer* buffer);
int32_t qlParseFreeOutPutInfo(qlOutputInfo* info);
int32_t qlParseFreeApp1Info(qlApp1Info* info);
int32_t qlParseFreeExtensionInfo(qlExtensionInfo* info);

// Exif blocks built from property records and from item lists.
int32_t qlParseCreateExifProperty(qlExifPropRequest* items, qlExifPropBuffer* out, uint16_t identifierKind);
int32_t qlParseCreateExifPropBuffer(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                    qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                    qlExifPropBuffer* out);
int32_t qlParseCreateExifPropBufferEx(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                      qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                      qlExifPropBuffer* out);
int32_t qlParseCreateLossLessPropBuffer(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                        qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                        qlExifPropBuffer* out);

// APP segments and TIFF tag values of a photograph's colour profile, IIM block and XMP packet.
int32_t QLParseCreateAppMarkerData(qllStream* file, uint32_t, uint32_t, uint32_t, qlRuntimeTypeProperty** list,
                                   qlAppMarkerData* marker);
int32_t QLParseFreeAppMarkerData(qlAppMarkerData* marker);
int32_t QLParseCreateTiffTagData(qllStream* file, uint32_t, uint32_t, uint32_t, qlRuntimeTypeProperty** list,
                                 qlTiffTagData* tag);
int32_t QLParseFreeTiffTagData(qlTiffTagData* tag);

// Embedded images.
int32_t qlParseGetJpegDataFromQlRAW(qllStream* file, uint8_t which, qllStream* out);
int32_t qlParseGetTWAINThumbnailDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
int32_t qlParseGetLCDDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
int32_t qlParseGetDCFMakerNote(qllStream* file, qlMakerNoteInfo* info, qllStream* out);

// The highest runtime property id this library writes.
int32_t QLParseGetRttIDLatest(int16_t* id);

#ifdef __cplusplus
}
#endif
