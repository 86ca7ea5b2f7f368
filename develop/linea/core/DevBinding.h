// The three process-global function tables through which the library reaches the RAW modules,
// the parse library and the outside codec, and the binders that fill them from the bundles that
// lie beside the library. A slot stays null while its bundle or name is missing; callers test
// it and answer kMissing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DevModuleCalls.h"

namespace devlib {

// Module entries in table order.
enum ModuleEntry : uint8_t {
    kEC140, kEC137, kEC139, k110_111_112, kEC404_301, kEC119_121, kEC131_129, kEC223,
    kModuleEntryCount
};

struct qlDevModuleEntry {
    ModuleCreateFn create;
    ModuleDevelopFn develop;
    ModuleObjectFn unfocus;
    ModuleReplaceStreamFn replaceStream;
    ModuleObjectFn dispose;
};

struct qlDevModuleTable {
    qlDevModuleEntry entry[kModuleEntryCount];
};

enum CodecSlot : uint8_t {
    kCodeClose, kCodeCreateExifTiffInfoObject, kCodeCreateExifTiffInfoObjectFromFcmProps,
    kCodeCreateExifTiffInfoObjectFromFcmPropsEx, kCodeDecodeView, kCodeEncodeView, kCodeExifTiffWriterOpen,
    kCodeFreeExifTiffInfoObject, kCodeGetExifTiffThumbnailRaw, kCodeOpen, kCodeRotateJPEG, kCodeTransferData,
    kCodecInit,
    kCodecSlotCount
};

struct qlDevCodecTable {
    void* slot[kCodecSlotCount];
};

enum ParseSlot : uint8_t {
    kParseThumbnailFileStreamEx2, kParseThumbnailFileStreamEx, kParseStream, kParseGetDCFThumbnail,
    kParseGetJPEGInfo, kParseGetJpegDataFromQlRAW, kParseGetLCDDataFromTiffRAW, kParseGetHeapObjectDeveloped,
    kParseFreeHeapObject, kParseCreateExifPropBuffer, kParseCreateExifPropBufferEx,
    kParseGetExifPropBufferWithReplace, kParseExifJpegMakeImageProperty, kParseFreeExifBuffer,
    kParseFreeApp1Info, kParseFreeExtensionInfo,
    kParseSlotCount
};

struct qlDevParseTable {
    void* slot[kParseSlotCount];
};

// The bundle file names, as their identifiers end.
extern const char* const kModuleBundleNames[kModuleEntryCount];
extern const char* const kCodecSlotNames[kCodecSlotCount];
extern const char* const kParseSlotNames[kParseSlotCount];

qlDevModuleTable& ModuleTable();
qlDevCodecTable& CodecTable();
qlDevParseTable& ParseTable();

// The binders: 0 when the bundle was found and its names looked up, kMissing otherwise.
int32_t qlDevBindModule(ModuleEntry entry);
int32_t qlDevBindCodec();
int32_t qlDevBindParse();

// The bundle identifier of one of the system's bundles.
const char* BundleIdentifierPrefix();

template <class Fn>
Fn CodecFunction(CodecSlot slot)
{
    return reinterpret_cast<Fn>(CodecTable().slot[slot]);
}

template <class Fn>
Fn ParseFunction(ParseSlot slot)
{
    return reinterpret_cast<Fn>(ParseTable().slot[slot]);
}

}  // namespace devlib
