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
// The parameters match QLParseThumbnailFileStreamEx2 in type and order.
int32_t QLParseGetFileStream2(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                              qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                              qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                              qllStream* propertyOut1, qllStream* propertyOut2, qllStream* propertyOut3,
                              qllStream* thumbnailOut);
// There is no movie record here, so `picture` directly follows `fullView`; arguments cannot be
// carried over by position from the variants that have one.
int32_t QLParseThumbnailFileStreamEx(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                     qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                     qlBaseShootingProperties* shooting, qllStream* propertyOut1,
                                     qllStream* propertyOut2, qllStream* propertyOut3, qllStream* thumbnailOut);
int32_t QLParseGetFileStream(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                             qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                             qlBaseShootingProperties* shooting, qllStream* propertyOut1, qllStream* propertyOut2,
                             qllStream* propertyOut3, qllStream* thumbnailOut);
// Has no thumbnail output, so the third property stream is the last argument.
int32_t QLParseThumbnailFileStream(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                   qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                   qlBaseShootingProperties* shooting, qllStream* propertyOut1,
                                   qllStream* propertyOut2, qllStream* propertyOut3);
// Takes neither the file length nor the basic view record; otherwise the outputs are those of
// QLParseThumbnailFileStreamEx.
int32_t QLParseFullViewFileStreamEx(qllStream* file, qlBaseFullViewProperties* fullView,
                                    qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                    qllStream* propertyOut1, qllStream* propertyOut2, qllStream* propertyOut3,
                                    qllStream* thumbnailOut);
int32_t QLParseFullViewFileStream(qllStream* file, qlBaseFullViewProperties* fullView,
                                  qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                  qllStream* propertyOut1, qllStream* propertyOut2, qllStream* propertyOut3);
int32_t QLParseGetDCFThumbnail(qllStream* file, qllStream* thumbnailOut);
// Results come back only in records, with no output streams. Callers may leave out records, as the
// fuzzer does by passing null for all but the full view.
int32_t QLParseStream2(qllStream* file, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                       qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                       qlBaseShootingProperties* shooting, uint8_t* kind);
// The same call without the movie record.
int32_t QLParseStream(qllStream* file, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                      qlBasePictureProperties* picture, qlBaseShootingProperties* shooting, uint8_t* kind);

// Property queries.
int32_t qlParseGetPropertyData(qllStream* file, uint16_t propertyId, uint32_t* size, uint8_t* buffer);
// The value goes to a stream, so the caller need not know its size beforehand, unlike
// qlParseGetPropertyData with its size and buffer.
int32_t QLParseGetSingleProperty(qllStream* file, uint8_t* kind, uint32_t key, qllStream* out);
int32_t QLParseGetJPEGInfo(qllStream* file, qlJpegBasicInfo* out);
// The record differs from the one of QLParseGetJPEGInfo: precision and a filler byte come first,
// so width is at byte 2 instead of 0, and the two cannot be exchanged by a cast.
int32_t QLParseGetJPEGInfoEx(qllStream* file, qlJpegInfoEx* out);
int32_t qlParseGetFileType(qllStream* file, uint8_t* kind, char* modelName, char* makerName);

// Heap objects.
int32_t qlParseGetPropHeapObject(qllStream* file, uint8_t* kind, qlPropHeapObject* heap, qlSofInfo* sof,
                                 qlJfifInfo* jfif, qlTiffRawInfo* tiffRaw);
// The image in `out` is a handle-memory block owned by the descriptor; release it with
// qlParseFreeHeapObject.
int32_t qlParseCreateHeapObject(qllStream* file, qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                qlPropHeapObject* out);
int32_t qlParseCreateHeapObjectEx(qllStream* file, qlBaseFullViewProperties* fullView,
                                  qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                  qlRuntimeTypeProperty** list, qlPropHeapObject* out);
// Adds a description of the thumbnail to the parameters of qlParseCreateHeapObjectEx. It is const,
// so the call only reads it.
int32_t qlParseCreateHeapObjectEx2(qllStream* file, qlBaseFullViewProperties* fullView,
                                   qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                   qlRuntimeTypeProperty** list, qlPropHeapObject* out,
                                   const qlThumbnailInfo* thumbnail);
// The two unnamed pointers still hold their places in the argument list, so `out` stays the fifth
// argument.
int32_t qlParseGetHeapObjectDeveloped(qllStream* file, qlBaseFullViewProperties* developed, void*, void*,
                                      qlPropHeapObject* out);
// Takes no file, so the maker note is built from the records and the property list alone.
int32_t qlParseCreateMakerNote(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                               qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                               qlMakerNoteBuffer* out);
// Releases the data block that qlParseCreateMakerNote leaves in the record.
int32_t qlParseFreeMakerNoteBuffer(qlMakerNoteBuffer* buffer);
// The four unnamed numbers must still be passed, or `overrides` and everything after it would
// shift.
int32_t qlParseCreatePropertyBlock(qllStream* file, uint32_t, uint32_t, uint32_t, uint32_t,
                                   qlRuntimeTypeProperty** overrides, uint16_t propertyId, uint32_t* size,
                                   uint8_t* buffer);
// The descriptor is passed by value, but its pointers still refer to the caller's block, which
// must outlive the call. Results come back through the entries of `list` and their destinations.
int32_t qlParseHeapObject(qlPropHeapObject heap, qlHeapRequest* list);
// The call receives only a copy of the descriptor, so it cannot clear the caller's. The caller's
// `image` is stale afterwards and must not be used or freed again.
int32_t qlParseFreeHeapObject(qlPropHeapObject heap);
// The fuzzer frees the merged heap and the source block separately, so the result must own a block
// of its own.
int32_t qlParseMergePropertiesIntoHeapObject(qlPropHeapObject* source, qlHeapRequest* mergeList,
                                             qlPropHeapObject* out);

// Exif buffers and requests, and the free functions of handed-out records.
int32_t qlParseExifProperty(qlExifPropBuffer* buffer, qlExifPropRequest* list);
// Takes the record by address, so unlike qlParseFreeHeapObject it is able to reset the caller's
// fields.
int32_t qlParseFreeExifBuffer(qlExifPropBuffer* buffer);
// Covers the three payloads of the record together: the ICC profile, the IIM block and the XMP
// packet.
int32_t qlParseFreeOutPutInfo(qlOutputInfo* info);
int32_t qlParseFreeApp1Info(qlApp1Info* info);
int32_t qlParseFreeExtensionInfo(qlExtensionInfo* info);

// Exif blocks built from property records and from item lists.
int32_t qlParseCreateExifProperty(qlExifPropRequest* items, qlExifPropBuffer* out, uint16_t identifierKind);
int32_t qlParseCreateExifPropBuffer(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                    qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                    qlExifPropBuffer* out);
// The parameters are those of qlParseCreateExifPropBuffer; neither call takes a file, so the
// content comes from the records and the list.
int32_t qlParseCreateExifPropBufferEx(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                      qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                      qlExifPropBuffer* out);
int32_t qlParseCreateLossLessPropBuffer(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                        qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                        qlExifPropBuffer* out);

// APP segments and TIFF tag values of a photograph's colour profile, IIM block and XMP packet.
int32_t QLParseCreateAppMarkerData(qllStream* file, uint32_t, uint32_t, uint32_t, qlRuntimeTypeProperty** list,
                                   qlAppMarkerData* marker);
// Releases the segment that QLParseCreateAppMarkerData built. Its length field has 16 bits, so it
// can state at most 65535 bytes.
int32_t QLParseFreeAppMarkerData(qlAppMarkerData* marker);
// The count has 32 bits here, so a value too long for the length field of one APP segment can
// still be described.
int32_t QLParseCreateTiffTagData(qllStream* file, uint32_t, uint32_t, uint32_t, qlRuntimeTypeProperty** list,
                                 qlTiffTagData* tag);
int32_t QLParseFreeTiffTagData(qlTiffTagData* tag);

// IIM records and their preserve container.
int32_t QLParseGetIIMInfo(qllStream* file, qllStream* out);
// `list` is an array of pointers to records, closed by a null entry in the fuzzer's use. The new
// data goes into `file` itself, so the stream must be writable.
int32_t QLParseReplaceIIMInfo(qllStream* file, qlIimRecord** list);
// `source` is untyped; the fuzzer passes a qllStream together with type 1.
int32_t QLParseMakePreserveIIMInfo(int32_t type, void* source, qllStream* out);
int32_t QLParseReadPreserveIIMInfo(qllStream* container, qllStream* out);

// Embedded images.
int32_t qlParseGetJpegDataFromQlRAW(qllStream* file, uint8_t which, qllStream* out);
// The sizes are signed 16-bit values, so neither side can be reported above 32767.
int32_t qlParseGetTWAINThumbnailDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
int32_t qlParseGetLCDDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height, qllStream* out);
// The bytes of the note go to `out`, while `info` holds its length, byte order and offset.
int32_t qlParseGetDCFMakerNote(qllStream* file, qlMakerNoteInfo* info, qllStream* out);

// JPEG checks, the frame header copy and the optional-data trailer.
int32_t QLParseJpegCheck(qllStream* file, uint32_t unused, uint16_t* failingTag, int16_t* rotated);
int32_t QLParseGetSOFData(qllStream* jpeg, qllStream* output);
int32_t QLParseHasOrvanOptionalData(qllStream* file, int16_t* hasTrailer);

// VK2 files.
int32_t qlParseGetVK2BaseInfo(qllStream* file, qlVK2BaseInfo* info, uint8_t* byteOrder, int16_t followChain);
// Needs an offset from qlParseGetVK2BaseInfo, which reports the byte order as one byte; the caller
// widens it to 16 bits here. Reads need their destinations set in the list beforehand.
int32_t qlParseVK2Property(qllStream* file, uint32_t ifdOffset, uint16_t byteOrder, qlExifPropRequest* list);

// Sound of companion WAVE files.
int32_t QLParseSoundProperties(qllStream* sound, qlSoundProperties* properties);
// Works from a file name and a data size where QLParseSoundProperties takes a stream, and fills
// the same record.
int32_t QLEstimateSoundProperties(const char* fileName, uint32_t dataSize, uint32_t userValue,
                                  qlSoundProperties* properties);
int32_t QLParseGetWAVEInfo(qllStream* sound, qlWaveInfo* info);

// The property writer: values change in place inside the camera file.
int32_t QLParseReplaceProperties2(qllStream* file, qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                  qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                  qlRuntimeTypeProperty** properties);
// The same writer interface without the movie record.
int32_t QLParseReplaceProperties(qllStream* file, qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                 qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** properties);
// The new value is read from `source`, so the file and the source must be separate streams with
// their own positions.
int32_t QLParseReplaceSingleProperty(qllStream* file, uint8_t* kind, uint32_t selector, qllStream* source);
// The cursor is a pointer to the caller's list pointer, so the walk can move it past entries,
// including nested ones. The 16-bit result sets it apart from the 32-bit statuses of the other
// exports.
uint16_t _GetHeapRecordEntryPtr(qlPropHeapObject heap, qlHeapRequest** cursor);
// Edited copies of a JPEG's Exif block, for writing a new JPEG.
int32_t qlParseGetExifPropBufferWithReplace(qllStream* file, qlBaseFullViewProperties* fullView,
                                            qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                            qlRuntimeTypeProperty** properties, qlExifPropBuffer* result);
// Fills two records with separate free calls, qlParseFreeApp1Info and qlParseFreeExtensionInfo.
// The fuzzer frees the extension record even after a failure, so it should be zeroed before the
// call.
int32_t qlParseExifJpegMakeImageProperty(qllStream* file, qlBaseFullViewProperties* fullView,
                                         qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                         qlRuntimeTypeProperty** properties, qlApp1Info* app1,
                                         qlExtensionInfo* extensions);

// The highest runtime property id this library writes.
int32_t QLParseGetRttIDLatest(int16_t* id);

#ifdef __cplusplus
}
#endif
