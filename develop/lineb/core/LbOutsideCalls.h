// One forwarding function per outside function the library calls: the arguments pass through
// unchanged and the callee's result comes back; a function that is not bound answers kMissing.
#pragma once

#include <cstdint>

#include "LbBinding.h"
#define QLCODEC_SECOND_LINE_FORMS
#include "qlCodec.h"
#include "qlCodecB.h"
#include "qlParseB.h"

namespace devlibb {

// Takes the arguments of ParseThumbnailFileStreamEx plus a movie record, placed between the full
// view and the picture. Both end in four streams of one type, so a swapped pair still compiles and
// only the order here tells them apart.
int32_t ParseThumbnailFileStreamEx2(qllStream* file, uint32_t length, qlBaseViewProperties* view,
                                    qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                    qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                    qllStream* p1, qllStream* p2, qllStream* p3, qllStream* thumbnail);
int32_t ParseThumbnailFileStreamEx(qllStream* file, uint32_t length, qlBaseViewProperties* view,
                                   qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                   qlBaseShootingProperties* shooting, qllStream* p1, qllStream* p2, qllStream* p3,
                                   qllStream* thumbnail);
// tag and one have the same type, so swapping them compiles without a warning. The buffer is
// untyped and goes on unchecked, so its size is the caller's concern.
int32_t ParseGetTagData(qllStream* file, uint16_t tag, uint16_t one, uint32_t* count, uint32_t* length, void* buffer);
int32_t ParseGetOptionAreaData(qllStream* file, uint32_t* length, void* buffer);
int32_t ParseGetLCDDataFromTiffRAW(qllStream* file, int32_t* width, int32_t* height, qllStream* output);
int32_t ParseGetJpegDataFromQlRAW(qllStream* file, int32_t part, qllStream* output);
int32_t ParseGetDCFThumbnail(qllStream* file, qllStream* output);
int32_t ParseGetFileType(qllStream* file, uint8_t* kind);
int32_t ParseGetHeapObjectDeveloped(qllStream* file, const qlBaseFullViewProperties* description,
                                    qlParseHeapDescriptor* heap);
// Takes the descriptor by const reference, so the caller's copy is not reset and must not be used
// again as if it were still filled.
int32_t ParseFreeHeapObject(const qlParseHeapDescriptor& heap);

int32_t ParseCreateAppMarkerDataEx(qllStream* source, const qlBaseFullViewProperties* description,
                                   const qlBasePictureProperties* picture, const qlBaseShootingProperties* shooting,
                                   qlRuntimeTypeProperty* const* properties, qlAppMarkerRecord* record, int32_t mode);
int32_t ParseFreeAppMarkerData(qlAppMarkerRecord* record);
// Builds from the description, picture and shooting records without a source stream, whereas
// ParseGetExifPropBufferWithReplace takes a source stream and no picture or shooting record. Both
// deliver a qlExifPropBuffer, the type ParseFreeExifBuffer takes back.
int32_t ParseCreateExifPropBuffer(const qlBaseFullViewProperties* description, const qlBasePictureProperties* picture,
                                  const qlBaseShootingProperties* shooting, qlRuntimeTypeProperty* const* properties,
                                  qlExifPropBuffer* out, bool extended);
int32_t ParseGetExifPropBufferWithReplace(qllStream* source, const qlBaseFullViewProperties* description,
                                          qlRuntimeTypeProperty* const* properties, qlExifPropBuffer* out);
int32_t ParseFreeExifBuffer(qlExifPropBuffer* buffer);

// The handle comes back through the last pointer and the result is only a status. On kMissing no
// callee has run to write the handle, so test the result before passing it on.
int32_t CodeOpen(qllStream* stream, uint16_t mode, qlBaseFullViewProperties* description, uintptr_t* handle);
int32_t CodeClose(uintptr_t handle);
int32_t CodeTransferData(uintptr_t handle, uint8_t* rows, uint32_t count);
int32_t CodeDecodeView(qllStream* image, qllStream* pixels);
int32_t CodeEncodeView(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output);
// The last argument is a signed quality here and an unsigned option in
// CodeEncodeViewWithJfifOutput; integers convert silently, so a mixed-up call still compiles.
int32_t CodeEncodeViewWithQ(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output,
                            int32_t quality);
int32_t CodeEncodeViewWithJfifOutput(qllStream* pixels, const qlBaseFullViewProperties* description,
                                     qllStream* output, uint32_t option);
int32_t CodeRotateJPEG(qllStream* source, qllStream* destination, int16_t angle, int16_t option);
int32_t CodeGetExifTiffThumbnailRaw(qllStream* source, qllStream* pixels, int32_t* width, int32_t* height);

// The module entries of one row; a row without a bound entry answers kMissing.
int32_t ModuleCreate(ModuleRow row, qllStream* source, uint32_t* handle);
// The row travels beside the handle on each call and selects the entry, so a caller keeps the row
// it gave ModuleCreate together with the handle it got.
int32_t ModuleDevelop(ModuleRow row, uint32_t handle, int32_t mode, uint8_t format, void* block, qllStream* output,
                      const void* request);
int32_t ModuleUnFocus(ModuleRow row, uint32_t handle);
// The handle is passed by value, so its number stays the same for the caller after the source is
// replaced.
int32_t ModuleReplaceStream(ModuleRow row, uint32_t handle, qllStream* source);
int32_t ModuleDispose(ModuleRow row, uint32_t handle);

}  // namespace devlibb
