/*
 * Passes calls on to the parse library, the codec and the camera modules, whose functions are
 * looked up at each call. CallParse and CallCodec fetch a pointer by slot, while the module calls
 * use a table row. Where the function is missing the answer is kMissing and nothing else happens,
 * so output arguments keep what the caller put there. Otherwise the called function's status comes
 * back unchanged.
 */
#include "LbOutsideCalls.h"

#include "LbStatus.h"

namespace devlibb {

namespace {

// Fn is named by the caller and slot is a run-time value, so the compiler does not check that they
// belong together; a mismatched pair would call through the wrong signature. Arguments are deduced
// by value, so an object passed by reference to a wrapper is copied here.
template <class Fn, class... Args>
int32_t CallParse(ParseSlot slot, Args... args)
{
    auto fn = ParseFn<Fn>(slot);
    return fn != nullptr ? fn(args...) : kMissing;
}

// Except for the JFIF call, callers take Fn from the declared function by decltype, which gives
// the signature without needing the function at link time.
template <class Fn, class... Args>
int32_t CallCodec(CodecSlot slot, Args... args)
{
    auto fn = CodecFn<Fn>(slot);
    return fn != nullptr ? fn(args...) : kMissing;
}

using EncodeWithJfifFn = int32_t (*)(qllStream*, const qlBaseFullViewProperties*, qllStream*, uint32_t);

}  // namespace

int32_t ParseThumbnailFileStreamEx2(qllStream* file, uint32_t length, qlBaseViewProperties* view,
                                    qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                    qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                    qllStream* p1, qllStream* p2, qllStream* p3, qllStream* thumbnail)
{
    return CallParse<QLParseThumbnailFileStreamEx2Fn>(kQLParseThumbnailFileStreamEx2, file, length, view, fullView,
                                                      movie, picture, shooting, p1, p2, p3, thumbnail);
}

// Takes the Ex2 arguments without movie but has its own slot, so one form can be missing while the
// other is present; neither falls back on the other.
int32_t ParseThumbnailFileStreamEx(qllStream* file, uint32_t length, qlBaseViewProperties* view,
                                   qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                   qlBaseShootingProperties* shooting, qllStream* p1, qllStream* p2, qllStream* p3,
                                   qllStream* thumbnail)
{
    return CallParse<QLParseThumbnailFileStreamExFn>(kQLParseThumbnailFileStreamEx, file, length, view, fullView,
                                                     picture, shooting, p1, p2, p3, thumbnail);
}

int32_t ParseGetTagData(qllStream* file, uint16_t tag, uint16_t one, uint32_t* count, uint32_t* length, void* buffer)
{
    return CallParse<qlParseGetTagDataFn>(kqlParseGetTagData, file, tag, one, count, length, buffer);
}

int32_t ParseGetOptionAreaData(qllStream* file, uint32_t* length, void* buffer)
{
    return CallParse<qlParseGetOptionAreaDataFn>(kqlParseGetOptionAreaData, file, length, buffer);
}

int32_t ParseGetLCDDataFromTiffRAW(qllStream* file, int32_t* width, int32_t* height, qllStream* output)
{
    return CallParse<qlParseGetLCDDataFromTiffRAWFn>(kqlParseGetLCDDataFromTiffRAW, file, width, height, output);
}

int32_t ParseGetJpegDataFromQlRAW(qllStream* file, int32_t part, qllStream* output)
{
    return CallParse<qlParseGetJpegDataFromQlRAWFn>(kqlParseGetJpegDataFromQlRAW, file, part, output);
}

int32_t ParseGetDCFThumbnail(qllStream* file, qllStream* output)
{
    return CallParse<QLParseGetDCFThumbnailFn>(kQLParseGetDCFThumbnail, file, output);
}

int32_t ParseGetFileType(qllStream* file, uint8_t* kind)
{
    return CallParse<qlParseGetFileTypeFn>(kqlParseGetFileType, file, kind, 0u, 0u);
}

// A heap obtained here is given back through ParseFreeHeapObject. After kMissing the descriptor is
// untouched, so test the status before using or freeing it.
int32_t ParseGetHeapObjectDeveloped(qllStream* file, const qlBaseFullViewProperties* description,
                                    qlParseHeapDescriptor* heap)
{
    return CallParse<qlParseGetHeapObjectDevelopedFn>(kqlParseGetHeapObjectDeveloped, file, description, 1, 1, heap);
}

// The library receives the copy made by CallParse, so the caller's descriptor still holds its old
// values afterwards and must not be freed again.
int32_t ParseFreeHeapObject(const qlParseHeapDescriptor& heap)
{
    return CallParse<qlParseFreeHeapObjectFn>(kqlParseFreeHeapObject, heap);
}

int32_t ParseCreateAppMarkerDataEx(qllStream* source, const qlBaseFullViewProperties* description,
                                   const qlBasePictureProperties* picture, const qlBaseShootingProperties* shooting,
                                   qlRuntimeTypeProperty* const* properties, qlAppMarkerRecord* record, int32_t mode)
{
    return CallParse<QLParseCreateAppMarkerDataExFn>(kQLParseCreateAppMarkerDataEx, source, description, picture,
                                                     shooting, properties, record, mode);
}

int32_t ParseFreeAppMarkerData(qlAppMarkerRecord* record)
{
    return CallParse<QLParseFreeAppMarkerDataFn>(kQLParseFreeAppMarkerData, record);
}

// extended does no more than pick the slot, as both forms share one signature. If the extended
// function is missing the answer is kMissing, with no retry of the plain one. The buffer goes back
// through ParseFreeExifBuffer.
int32_t ParseCreateExifPropBuffer(const qlBaseFullViewProperties* description, const qlBasePictureProperties* picture,
                                  const qlBaseShootingProperties* shooting, qlRuntimeTypeProperty* const* properties,
                                  qlExifPropBuffer* out, bool extended)
{
    return CallParse<qlParseCreateExifPropBufferFn>(extended ? kqlParseCreateExifPropBufferEx
                                                             : kqlParseCreateExifPropBuffer,
                                                    description, picture, shooting, properties, out);
}

int32_t ParseGetExifPropBufferWithReplace(qllStream* source, const qlBaseFullViewProperties* description,
                                          qlRuntimeTypeProperty* const* properties, qlExifPropBuffer* out)
{
    return CallParse<qlParseGetExifPropBufferWithReplaceFn>(kqlParseGetExifPropBufferWithReplace, source, description,
                                                            0u, 0u, properties, out);
}

int32_t ParseFreeExifBuffer(qlExifPropBuffer* buffer)
{
    return CallParse<qlParseFreeExifBufferFn>(kqlParseFreeExifBuffer, buffer);
}

// CodeTransferData and CodeClose take the handle obtained here. It is not written on kMissing, so
// check the status first.
int32_t CodeOpen(qllStream* stream, uint16_t mode, qlBaseFullViewProperties* description, uintptr_t* handle)
{
    return CallCodec<decltype(&QLCode_Open)>(kQLCode_Open, stream, mode, description, 0u, 0u, 0u, handle);
}

int32_t CodeClose(uintptr_t handle)
{
    return CallCodec<decltype(&QLCode_Close)>(kQLCode_Close, handle);
}

int32_t CodeTransferData(uintptr_t handle, uint8_t* rows, uint32_t count)
{
    return CallCodec<decltype(&QLCode_TransferData)>(kQLCode_TransferData, handle, rows, count);
}

int32_t CodeDecodeView(qllStream* image, qllStream* pixels)
{
    return CallCodec<decltype(&QLCode_DecodeView)>(kQLCode_DecodeView, image, pixels, 0u, 0u, 0u);
}

int32_t CodeEncodeView(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output)
{
    return CallCodec<decltype(&QLCode_EncodeView)>(kQLCode_EncodeView, pixels, description, output);
}

int32_t CodeEncodeViewWithQ(qllStream* pixels, const qlBaseFullViewProperties* description, qllStream* output,
                            int32_t quality)
{
    return CallCodec<decltype(&QLCode_EncodeView_with_Q)>(kQLCode_EncodeView_with_Q, pixels, description, output,
                                                          quality);
}

// The signature is spelled out in this file, so a change to the codec function has to be followed
// by hand in EncodeWithJfifFn.
int32_t CodeEncodeViewWithJfifOutput(qllStream* pixels, const qlBaseFullViewProperties* description,
                                     qllStream* output, uint32_t option)
{
    return CallCodec<EncodeWithJfifFn>(kQLCode_EncodeView_WithJFIFOutput, pixels, description, output, option);
}

// RotateJpeg passes its rotation as angle, 1 to 3 in quarter turns. It uses option 2 to turn a
// whole file straight into the output and 0 when it rebuilds the file itself.
int32_t CodeRotateJPEG(qllStream* source, qllStream* destination, int16_t angle, int16_t option)
{
    return CallCodec<decltype(&QLCode_RotateJPEG)>(kQLCode_RotateJPEG, source, destination, angle, option);
}

int32_t CodeGetExifTiffThumbnailRaw(qllStream* source, qllStream* pixels, int32_t* width, int32_t* height)
{
    return CallCodec<decltype(&QLCode_GetExifTiffThumbnailRaw)>(kQLCode_GetExifTiffThumbnailRaw, source, pixels,
                                                                width, height);
}

// The range test comes first so that a row outside 0 to kModuleRowCount - 1 does not reach
// ModuleEntry. Each function is tested on its own, so a row may offer some calls and answer
// kMissing to others.
int32_t ModuleCreate(ModuleRow row, qllStream* source, uint32_t* handle)
{
    if (row < 0 || row >= kModuleRowCount || ModuleEntry(row).create == nullptr)
        return kMissing;
    return ModuleEntry(row).create(source, handle);
}

// block and request are untyped, so their layouts have to fit the row: the request is 20 bytes for
// families 1 to 3 and 22 bytes for 4 to 7, the latter being what RequestOf builds.
int32_t ModuleDevelop(ModuleRow row, uint32_t handle, int32_t mode, uint8_t format, void* block, qllStream* output,
                      const void* request)
{
    if (row < 0 || row >= kModuleRowCount || ModuleEntry(row).develop == nullptr)
        return kMissing;
    return ModuleEntry(row).develop(handle, mode, format, block, output, request);
}

// The handle must come from ModuleCreate with the same row; nothing here checks the pair.
int32_t ModuleUnFocus(ModuleRow row, uint32_t handle)
{
    if (row < 0 || row >= kModuleRowCount || ModuleEntry(row).unfocus == nullptr)
        return kMissing;
    return ModuleEntry(row).unfocus(handle);
}

int32_t ModuleReplaceStream(ModuleRow row, uint32_t handle, qllStream* source)
{
    if (row < 0 || row >= kModuleRowCount || ModuleEntry(row).replaceStream == nullptr)
        return kMissing;
    return ModuleEntry(row).replaceStream(handle, source);
}

// handle comes by value, so the caller's copy keeps its number after disposal and is the caller's
// to clear.
int32_t ModuleDispose(ModuleRow row, uint32_t handle)
{
    if (row < 0 || row >= kModuleRowCount || ModuleEntry(row).dispose == nullptr)
        return kMissing;
    return ModuleEntry(row).dispose(handle);
}

}  // namespace devlibb
