/*
 * Finds the bundles lying beside the library by their identifiers and keeps their functions in
 * process-wide tables, which the accessors read. Starting binds the parse library and the codec,
 * both required, then the RAW modules, which may be absent, and runs the init functions found.
 * Nothing here locks the tables, so binding must not run while another thread looks up a function.
 */
#include "LbBinding.h"

#include <string>
#include <vector>

#include "LbStatus.h"
#include "bundle/Bundle.h"

namespace devlibb {

namespace {

void* g_parse[kParseSlotCount];
void* g_codec[kCodecSlotCount];
DevModuleEntry g_modules[kModuleRowCount];
std::string g_folderOverride;

// The folder that holds the library's own bundle folder. Found afresh by each binder, so a
// second start sees what the folder holds then.
std::string OwnFolder()
{
    if (!g_folderOverride.empty())
        return g_folderOverride;
    // The address of this very function tells the platform which bundle the library's code lies
    // in. Cutting at the last slash turns /a/b/Own.bundle into /a/b.
    const std::string ownBundle = platform::FolderOfCode(reinterpret_cast<const void*>(&OwnFolder));
    const size_t slash = ownBundle.find_last_of('/');
    if (ownBundle.empty() || slash == std::string::npos || slash == 0)
        return {};
    return ownBundle.substr(0, slash);
}

// The first bundle of the listing with that identifier, its names looked up into the slots.
template <size_t N>
int32_t BindFirst(const char* identifier, const char* const (&names)[N], void* (&slots)[N])
{
    // Cleared first, so that a failed bind leaves no pointers from an earlier one.
    for (void*& slot : slots)
        slot = nullptr;
    for (const platform::BundleInfo& info : platform::ListBundles(OwnFolder())) {
        if (info.identifier != identifier)
            continue;
        platform::Bundle bundle;
        // The first match decides: if it cannot be opened, later bundles with the same identifier
        // are not tried.
        if (platform::Bundle::OpenAtPath(info.folder, bundle) != 0)
            return kMissing;
        // The lookups are not checked, so kOk means only that the bundle opened; callers must test
        // each slot. The pointers outlive the local bundle object, whose end must therefore leave
        // the code loaded.
        for (size_t i = 0; i < N; ++i)
            slots[i] = bundle.GetFunction(names[i]);
        return kOk;
    }
    return kMissing;
}

}  // namespace

const char* const kParseIdentifier = "com.orvan.parselibB";
const char* const kCodecIdentifier = "com.orvan.codecB";

// Indexed by ModuleRow, so the order must follow that enum: kT60 is 7 and finds "T60". The codes
// also form the identifiers and function names in qlBindRawModules.
const char* const kModuleCodes[kModuleRowCount] = {
    "T10", "T2X", "T31", "T32", "T40", "T41", "T50", "T60", "T70", "T71", "T72", "J10", "J11", "J12", "J13", "J14",
};

// Position i fills slot i of ParseSlot, so a change of order here needs the same change in the
// enum.
const char* const kParseNames[kParseSlotCount] = {
    "QLParseThumbnailFileStreamEx2", "QLParseThumbnailFileStreamEx", "qlParseGetTagData", "qlParseGetOptionAreaData",
    "qlParseGetLCDDataFromTiffRAW", "qlParseGetJpegDataFromQlRAW", "QLParseGetDCFThumbnail", "qlParseGetFileType",
    "qlParseGetTWAINThumbnailDataFromTiffRAW", "QLParseReplaceProperties2", "qlParseCreateExifPropBuffer",
    "qlParseCreateExifPropBufferEx", "qlParseGetExifPropBufferWithReplace", "qlParseFreeExifBuffer",
    "QLParseCreateAppMarkerDataEx", "QLParseFreeAppMarkerData", "qlParseGetHeapObjectDeveloped",
    "qlParseFreeHeapObject",
    "qlParseCreateHeapObject", "QLParseGetJPEGInfo", "QLParseStream", "QLParseFullViewFileStreamEx",
    "_GetHeapRecordEntryPtr", "qlParseCreateHeapObjectEx2", "qlParseCreateHeapObjectEx", "QLParseCreateAppMarkerData",
    "QLParseCreateTiffTagData", "QLParseFreeTiffTagData", "qlParseGetMainImageFromVK2", "qlParseGetDCFMakerNote",
    "qlParseGetPropHeapObject", "qlParseHeapObject", "qlParseCreateMakerNote", "qlParseFreeMakerNoteBuffer",
};

// Must keep the order of CodecSlot, for the same reason.
const char* const kCodecNames[kCodecSlotCount] = {
    "QLCode_Close", "QLCode_CreateExifTiffInfoObject", "QLCode_CreateExifTiffInfoObjectFromFcmProps",
    "QLCode_CreateExifTiffInfoObjectFromFcmPropsEx", "QLCode_DecodeView", "QLCode_EncodeView",
    "QLCode_ExifTiffWriterOpen", "QLCode_FreeExifTiffInfoObject", "QLCode_GetExifTiffThumbnailRaw", "QLCode_Open",
    "QLCode_RotateJPEG", "QLCode_TransferData", "QLCode_OpenQuantizer", "QLCode_CloseQuantizer",
    "QLCode_QuantizeRows", "QLCode_EncodeView_with_Q", "QLCode_EncodeView_WithJFIFOutput", "codecA_Init",
};

std::string_view ModuleIdentifierSuffix(ModuleRow row)
{
    return row >= 0 && row < kModuleRowCount ? std::string_view(kModuleCodes[row]) : std::string_view();
}

// The row is not checked here: it must lie from 0 to kModuleRowCount - 1, so kNoModule and
// kUnroutable have to be sorted out by the caller.
DevModuleEntry& ModuleEntry(ModuleRow row)
{
    return g_modules[row];
}

// Out-of-range slots answer null, just as unbound ones do.
void* ParseSlotFunction(ParseSlot slot)
{
    return slot >= 0 && slot < kParseSlotCount ? g_parse[slot] : nullptr;
}

void* CodecSlotFunction(CodecSlot slot)
{
    return slot >= 0 && slot < kCodecSlotCount ? g_codec[slot] : nullptr;
}

int32_t qlBindParseLibrary()
{
    return BindFirst(kParseIdentifier, kParseNames, g_parse);
}

int32_t qlBindCodecLibrary()
{
    return BindFirst(kCodecIdentifier, kCodecNames, g_codec);
}

// Works in two passes: first the folder for each row, then the opening. Duplicates are thus
// settled before any bundle is opened, and here the last one wins, unlike in BindFirst. An absent
// module is no error.
int32_t qlBindRawModules()
{
    std::vector<std::string> folders(kModuleRowCount);
    for (const platform::BundleInfo& info : platform::ListBundles(OwnFolder())) {
        if (info.identifier.empty())
            continue;
        for (int32_t row = 0; row < kModuleRowCount; ++row) {
            // A later bundle with the same identifier takes the row.
            if (info.identifier == std::string("com.orvan.rawmod") + kModuleCodes[row])
                folders[row] = info.folder;
        }
    }
    for (int32_t row = 0; row < kModuleRowCount; ++row) {
        DevModuleEntry& e = g_modules[row];
        // Emptied before the checks, so a row whose bundle has gone ends up unbound with null
        // functions.
        e = {};
        platform::Bundle bundle;
        if (folders[row].empty() || platform::Bundle::OpenAtPath(folders[row], bundle) != 0)
            continue;
        const std::string code = kModuleCodes[row];
        // Says that the bundle opened, not that every function was found; each pointer still needs
        // its own test.
        e.bound = true;
        // The code is set into the names: T10 gives VORud_CreateT10RawObject and rawmodT10_Init.
        e.create = reinterpret_cast<ModuleCreateFn>(bundle.GetFunction(("VORud_Create" + code + "RawObject").c_str()));
        e.develop = reinterpret_cast<ModuleDevelopFn>(bundle.GetFunction(("VORud_Develop" + code).c_str()));
        e.replaceStream = reinterpret_cast<ModuleReplaceStreamFn>(
            bundle.GetFunction(("VORud_ReplaceStreamOf" + code + "Raw").c_str()));
        e.dispose = reinterpret_cast<ModuleObjectFn>(bundle.GetFunction(("VORud_Dispose" + code + "RawObject").c_str()));
        e.unfocus = reinterpret_cast<ModuleObjectFn>(bundle.GetFunction(("VORud_UnFocus" + code + "RawObject").c_str()));
        e.init = reinterpret_cast<ModuleInitFn>(bundle.GetFunction(("rawmod" + code + "_Init").c_str()));
    }
    return kOk;
}

int32_t qlStartLibrary()
{
    if (int32_t status = qlBindParseLibrary(); status != kOk)
        return status;
    if (int32_t status = qlBindCodecLibrary(); status != kOk)
        return status;
    // The codec's init is optional and its result is not looked at.
    if (auto init = CodecFn<int32_t (*)()>(kcodecA_Init))
        init();
    qlBindRawModules();
    int32_t t60 = 0;
    // Relies on the enum order T10 to T60. Each module with an init is started, but only the
    // status of T60 is kept.
    for (int32_t row = kT10; row <= kT60; ++row) {
        if (g_modules[row].init == nullptr)
            continue;
        const int32_t status = g_modules[row].init();
        if (row == kT60)
            t60 = status;
    }
    // If T70 has an init, its status is the result of the whole start; otherwise that of T60, or 0
    // if T60 has none. The rows after T70 are not initialised here.
    if (g_modules[kT70].init != nullptr)
        return g_modules[kT70].init();
    return t60;
}

// Clears the three tables but leaves the folder override in place.
void qlResetBindingForTests()
{
    for (void*& s : g_parse)
        s = nullptr;
    for (void*& s : g_codec)
        s = nullptr;
    for (DevModuleEntry& e : g_modules)
        e = {};
}

// Null or an empty text returns to the library's own folder. Existing bindings stay until a binder
// runs again.
void qlSetBindingFolderForTests(const char* folder)
{
    g_folderOverride = folder != nullptr ? folder : "";
}

}  // namespace devlibb
