// The process-global binding of the outside bundles that lie beside the library: the second
// line's parse library, its codec and sixteen RAW modules. A slot is the bound function or null;
// every call goes through a forwarding function that answers kMissing for a null slot.
#pragma once

#include <cstdint>
#include <string_view>

#include "qllStream.h"

namespace devlibb {

enum ModuleRow : int32_t {
    kT10, kT2X, kT31, kT32, kT40, kT41, kT50, kT60, kT70, kT71, kT72, kJ10, kJ11, kJ12, kJ13, kJ14,
    kModuleRowCount,
    kNoModule = -1,  // the operation makes no call and succeeds
    kUnroutable = -2,
};

using ModuleCreateFn = int32_t (*)(qllStream* source, uint32_t* handle);
using ModuleDevelopFn = int32_t (*)(uint32_t handle, int32_t mode, uint8_t format, void* block, qllStream* output,
                                    const void* request);
using ModuleObjectFn = int32_t (*)(uint32_t handle);
using ModuleReplaceStreamFn = int32_t (*)(uint32_t handle, qllStream* source);
using ModuleInitFn = int32_t (*)();

struct DevModuleEntry {
    bool bound;
    ModuleCreateFn create;
    ModuleDevelopFn develop;
    ModuleObjectFn unfocus;
    ModuleReplaceStreamFn replaceStream;
    ModuleObjectFn dispose;
    ModuleInitFn init;
};

enum ParseSlot : int32_t {
    kQLParseThumbnailFileStreamEx2, kQLParseThumbnailFileStreamEx, kqlParseGetTagData, kqlParseGetOptionAreaData,
    kqlParseGetLCDDataFromTiffRAW, kqlParseGetJpegDataFromQlRAW, kQLParseGetDCFThumbnail, kqlParseGetFileType,
    kqlParseGetTWAINThumbnailDataFromTiffRAW, kQLParseReplaceProperties2, kqlParseCreateExifPropBuffer,
    kqlParseCreateExifPropBufferEx, kqlParseGetExifPropBufferWithReplace, kqlParseFreeExifBuffer,
    kQLParseCreateAppMarkerDataEx, kQLParseFreeAppMarkerData, kqlParseGetHeapObjectDeveloped, kqlParseFreeHeapObject,
    // bound, never called
    kqlParseCreateHeapObject, kQLParseGetJPEGInfo, kQLParseStream, kQLParseFullViewFileStreamEx,
    k_GetHeapRecordEntryPtr, kqlParseCreateHeapObjectEx2, kqlParseCreateHeapObjectEx, kQLParseCreateAppMarkerData,
    kQLParseCreateTiffTagData, kQLParseFreeTiffTagData, kqlParseGetMainImageFromVK2, kqlParseGetDCFMakerNote,
    kqlParseGetPropHeapObject, kqlParseHeapObject, kqlParseCreateMakerNote, kqlParseFreeMakerNoteBuffer,
    kParseSlotCount
};

enum CodecSlot : int32_t {
    kQLCode_Close, kQLCode_CreateExifTiffInfoObject, kQLCode_CreateExifTiffInfoObjectFromFcmProps,
    kQLCode_CreateExifTiffInfoObjectFromFcmPropsEx, kQLCode_DecodeView, kQLCode_EncodeView,
    kQLCode_ExifTiffWriterOpen, kQLCode_FreeExifTiffInfoObject, kQLCode_GetExifTiffThumbnailRaw, kQLCode_Open,
    kQLCode_RotateJPEG, kQLCode_TransferData, kQLCode_OpenQuantizer, kQLCode_CloseQuantizer, kQLCode_QuantizeRows,
    kQLCode_EncodeView_with_Q, kQLCode_EncodeView_WithJFIFOutput, kcodecA_Init,
    kCodecSlotCount
};

extern const char* const kParseNames[kParseSlotCount];
extern const char* const kCodecNames[kCodecSlotCount];
// The codec code of each module row (T10 ... J14).
extern const char* const kModuleCodes[kModuleRowCount];

// Bundle identifiers.
extern const char* const kParseIdentifier;
extern const char* const kCodecIdentifier;
std::string_view ModuleIdentifierSuffix(ModuleRow row);

DevModuleEntry& ModuleEntry(ModuleRow row);
void* ParseSlotFunction(ParseSlot slot);
void* CodecSlotFunction(CodecSlot slot);

int32_t qlBindParseLibrary();
int32_t qlBindCodecLibrary();
int32_t qlBindRawModules();
int32_t qlStartLibrary();  // the body of devlibA_Init

// Forgets every binding (tests only: the library itself never unbinds).
void qlResetBindingForTests();
// The folder the binders list; empty = the folder above the library's own bundle.
void qlSetBindingFolderForTests(const char* folder);

template <class Fn>
Fn ParseFn(ParseSlot slot)
{
    return reinterpret_cast<Fn>(ParseSlotFunction(slot));
}

template <class Fn>
Fn CodecFn(CodecSlot slot)
{
    return reinterpret_cast<Fn>(CodecSlotFunction(slot));
}

}  // namespace devlibb
