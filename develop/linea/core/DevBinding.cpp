/*
 * Finds the bundles that lie beside the library, looks up their functions by name and keeps the
 * addresses in three process-wide tables. A binder names a bundle, the sibling search opens and
 * loads it, and the name list is walked in step with the slots, so each list must keep the order
 * of its enum. Callers fetch an address from a table by enum value and cast it to the function
 * type they expect. A binder has to run before its table holds anything, since the tables start
 * out all null.
 */
#include "DevBinding.h"

#include <string>

#include "DevStatus.h"
#include "bundle/Bundle.h"

namespace devlib {

namespace {

// Zero-initialised, so a slot reads as null until its binder has run.
qlDevModuleTable g_modules{};
qlDevCodecTable g_codec{};
qlDevParseTable g_parse{};

// The module functions of each entry, in slot order: create, develop, unfocus, replace stream,
// dispose.
constexpr const char* kModuleFunctionNames[kModuleEntryCount][5] = {
    {"VORud_CreateEC140RawObject", "VORud_DevelopEC140", "VORud_UnFocusEC140RawObject",
     "VORud_ReplaceStreamOfEC140Raw", "VORud_DisposeEC140RawObject"},
    {"VORud_CreateEC137RawObject", "VORud_DevelopEC137", "VORud_UnFocusEC137RawObject",
     "VORud_ReplaceStreamOfEC137Raw", "VORud_DisposeEC137RawObject"},
    {"VORud_CreateEC139RawObject", "VORud_DevelopEC139", "VORud_UnFocusEC139RawObject",
     "VORud_ReplaceStreamOfEC139Raw", "VORud_DisposeEC139RawObject"},
    {"VORud_Create110_111_112RawObject", "VORud_Develop110_111_112", "VORud_UnFocus110_111_112RawObject",
     "VORud_ReplaceStreamOf110_111_112Raw", "VORud_Dispose110_111_112RawObject"},
    {"VORud_CreateEC404_301RawObject", "VORud_DevelopEC404_301", "VORud_UnFocusEC404_301RawObject",
     "VORud_ReplaceStreamOfEC404_301Raw", "VORud_DisposeEC404_301RawObject"},
    {"VORud_CreateEC119_121RawObject", "VORud_DevelopEC119_121", "VORud_UnFocusEC119_121RawObject",
     "VORud_ReplaceStreamOfEC119_121Raw", "VORud_DisposeEC119_121RawObject"},
    {"VORud_CreateEC131_129RawObject", "VORud_DevelopEC131_129", "VORud_UnFocusEC131_129RawObject",
     "VORud_ReplaceStreamOfEC131_129Raw", "VORud_DisposeEC131_129RawObject"},
    {"VORud_CreateEC223RawObject", "VORud_DevelopEC223", "VORud_UnFocusEC223RawObject",
     "VORud_ReplaceStreamOfEC223Raw", "VORud_DisposeEC223RawObject"},
};

// The folder that holds this library's own bundle; the address is one of its own functions so
// that every loaded copy of the library finds its own neighbours.
std::string OwnPlugInsFolder()
{
    // For a path such as /A/B.bundle the result is /A. No path, no slash, or a slash only at the
    // start gives an empty string, which FindSibling turns into kMissing.
    const std::string ownBundle = platform::FolderOfCode(reinterpret_cast<const void*>(&OwnPlugInsFolder));
    const size_t slash = ownBundle.find_last_of('/');
    if (ownBundle.empty() || slash == std::string::npos || slash == 0)
        return {};
    return ownBundle.substr(0, slash);
}

// Only the bundle whose identifier matches is opened; its code stays loaded for the process.
int32_t FindSibling(const char* name, platform::Bundle& bundle)
{
    const std::string folder = OwnPlugInsFolder();
    if (folder.empty())
        return kMissing;
    const std::string identifier = std::string(BundleIdentifierPrefix()) + name;
    if (platform::Bundle::OpenByIdentifier(folder, identifier, bundle) != 0)
        return kMissing;
    // A bundle that is found but does not load counts as missing too, so callers have one failure
    // to handle.
    return bundle.Load() == 0 ? kOk : kMissing;
}

// Names and slots share the length N, so a list and a table of different sizes do not compile
// together. When the bundle cannot be had, the slots keep their former contents.
template <size_t N>
int32_t BindNames(const char* bundleName, const char* const (&names)[N], void* (&slots)[N])
{
    platform::Bundle bundle;
    if (FindSibling(bundleName, bundle) != kOk)
        return kMissing;
    // A name that is not found does not fail the binding: the result is still kOk, so success does
    // not prove that a given slot is filled.
    for (size_t i = 0; i < N; ++i)
        slots[i] = bundle.GetFunction(names[i]);
    return kOk;
}

}  // namespace

// Indexed by ModuleEntry, like kModuleFunctionNames: k110_111_112 is entry 3 and so opens
// rawmodP02. A new module needs its row at the same position in the enum and in both arrays.
const char* const kModuleBundleNames[kModuleEntryCount] = {
    "rawmod140", "rawmod137", "rawmod139", "rawmodP02", "rawmodP01", "rawmodP03", "rawmodP04", "rawmod223",
};

// Position is the only link to CodecSlot. A name moved here without its enumerator would hand
// callers another function under the wrong type, with no error from the compiler.
const char* const kCodecSlotNames[kCodecSlotCount] = {
    "QLCode_Close", "QLCode_CreateExifTiffInfoObject", "QLCode_CreateExifTiffInfoObjectFromFcmProps",
    "QLCode_CreateExifTiffInfoObjectFromFcmPropsEx", "QLCode_DecodeView", "QLCode_EncodeView",
    "QLCode_ExifTiffWriterOpen", "QLCode_FreeExifTiffInfoObject", "QLCode_GetExifTiffThumbnailRaw", "QLCode_Open",
    "QLCode_RotateJPEG", "QLCode_TransferData", "codecA_Init",
};

// Tied by position to ParseSlot in the same way.
const char* const kParseSlotNames[kParseSlotCount] = {
    "QLParseThumbnailFileStreamEx2", "QLParseThumbnailFileStreamEx", "QLParseStream", "QLParseGetDCFThumbnail",
    "QLParseGetJPEGInfo", "qlParseGetJpegDataFromQlRAW", "qlParseGetLCDDataFromTiffRAW",
    "qlParseGetHeapObjectDeveloped", "qlParseFreeHeapObject", "qlParseCreateExifPropBuffer",
    "qlParseCreateExifPropBufferEx", "qlParseGetExifPropBufferWithReplace", "qlParseExifJpegMakeImageProperty",
    "qlParseFreeExifBuffer", "qlParseFreeApp1Info", "qlParseFreeExtensionInfo",
};

const char* BundleIdentifierPrefix()
{
    return "com.orvan.";
}

qlDevModuleTable& ModuleTable()
{
    return g_modules;
}

qlDevCodecTable& CodecTable()
{
    return g_codec;
}

qlDevParseTable& ParseTable()
{
    return g_parse;
}

int32_t qlDevBindModule(ModuleEntry entry)
{
    if (entry >= kModuleEntryCount)
        return kMissing;
    // The addresses are gathered in a local array first, so the table entry changes only once the
    // bundle has been loaded.
    void* slots[5] = {};
    if (BindNames(kModuleBundleNames[entry], kModuleFunctionNames[entry], slots) != kOk)
        return kMissing;
    qlDevModuleEntry& e = g_modules.entry[entry];
    // The indexes follow the column order of kModuleFunctionNames, and each cast has to match the
    // signature of the function in that column.
    e.create = reinterpret_cast<ModuleCreateFn>(slots[0]);
    e.develop = reinterpret_cast<ModuleDevelopFn>(slots[1]);
    e.unfocus = reinterpret_cast<ModuleObjectFn>(slots[2]);
    e.replaceStream = reinterpret_cast<ModuleReplaceStreamFn>(slots[3]);
    e.dispose = reinterpret_cast<ModuleObjectFn>(slots[4]);
    return kOk;
}

int32_t qlDevBindCodec()
{
    return BindNames("codecA", kCodecSlotNames, g_codec.slot);
}

int32_t qlDevBindParse()
{
    return BindNames("parselib", kParseSlotNames, g_parse.slot);
}

}  // namespace devlib
