// The entries are the library's own exports, resolved by name in the library's own code, so the
// table always hands out exactly what a client looking the names up would get.
#include "ihlEntryTable.h"

#include <dlfcn.h>

namespace ihl {

namespace {

// A sentinel tested before the version comparison. Without that test, `version <= UINT32_MAX`
// would skip these entries for practically every client.
constexpr uint32_t kAlways = UINT32_MAX;

// One row ties a table word to the export whose address goes there. Rows are matched by `word`,
// not by their position, so gaps in the numbering are harmless and order does not matter.
struct Entry {
    int word;
    // Looked up as a string at run time, so the spelling must match the export exactly; the
    // compiler cannot catch a mismatch, which would put 0 in the client's word.
    const char* name;
    uint32_t threshold;  // written only when the client's version is greater; kAlways: always
};

// The threshold is the last version that does not get the word. A client that wrote 1 gets words 1
// to 45, one that wrote 2 gets words up to 61, and one that wrote 8 gets words up to 64 and 71 to
// 74, since word 75 needs at least 11.
const Entry kEntries[] = {
    {1, "IHL_StartImageHandlingLibrary", kAlways},
    {2, "IHL_EndImageHandlingLibrary", kAlways},
    {3, "IHL_GetDllsVersion", kAlways},
    {4, "IHL_CreateImageObject", kAlways},
    {5, "IHL_CreateImageObjectFromFile", kAlways},
    {6, "IHL_DisposeImageObject", kAlways},
    {7, "IHL_CreatePluralImageObject", kAlways},
    {8, "IHL_GetProperty", kAlways},
    {9, "IHL_ModifyProperty", kAlways},
    {10, "IHL_Develop", kAlways},
    {11, "IHL_IsSupportParamItem", kAlways},
    {12, "IHL_IsSupportParamValue", kAlways},
    {13, "IHL_GetSupportParamItemHead", kAlways},
    {14, "IHL_GetSupportParamItemNext", kAlways},
    {15, "IHL_GetSupportParamValueHead", kAlways},
    {16, "IHL_GetSupportParamValueNext", kAlways},
    {17, "IHL_GetParamValue", kAlways},
    {18, "IHL_SetParamValue", kAlways},
    {19, "IHL_ReflectParamValues", kAlways},
    {20, "IHL_SetAllParamValueToAtCapture", kAlways},
    {21, "IHL_CopyClickWBCoefs", kAlways},
    {22, "IHL_WriteDevParamToRAW", kAlways},
    {23, "IHL_CopyRawObjPrmToStrm", kAlways},
    {24, "IHL_CopyStrmPrmToRawObj", kAlways},
    {25, "IHL_UnFocusRAWObj", kAlways},
    {26, "IHL_RotateImage", kAlways},
    {27, "IHL_ReadParamValueFile", kAlways},
    {28, "IHL_WriteParamValueFile", kAlways},
    {29, "IHL_Convert", kAlways},
    {30, "IHL_GetAllPropertyStrings", kAlways},
    {31, "IHL_CreateQllFileStream", kAlways},
    {32, "IHL_CreateQllBuffStream", kAlways},
    {33, "IHL_CreateQllBuffStreamFromPtr", kAlways},
    {34, "IHL_GetBufferStreamPtr", kAlways},
    {35, "IHL_DisposeQllStream", kAlways},
    {36, "IHL_NormalPosToLogPos", kAlways},
    {37, "IHL_LogPosToNormalPos", kAlways},
    {38, "IHL_NormalTblToLogTbl", kAlways},
    {39, "IHL_GetSplineArray", kAlways},
    {40, "IHL_MakeTintsetData", kAlways},
    {41, "IHL_ApplyTintsetData", kAlways},
    {42, "IHL_SetTintsetDataProps", kAlways},
    {43, "IHL_GetTintsetDataProps", kAlways},
    {44, "IHL_ExtractTintsetDataFromPrmStrm", kAlways},
    {45, "IHL_GetTintsetInfo", kAlways},
    {46, "IHL_GetHistgramData", 1},
    {47, "IHL_EncodePlainJpegWithQ", 1},
    {48, "IHL_CreatePropStrShowSettingObject", 1},
    {49, "IHL_DisposePropStrShowSettingObject", 1},
    {50, "IHL_GetCurrentPropStrShowSetting", 1},
    {51, "IHL_ModifyPropStrShowSetting", 1},
    {52, "IHL_StartPropStrGettingSession", 1},
    {53, "IHL_GetPropertyString", 1},
    {54, "IHL_EndPropStrGettingSession", 1},
    {55, "IHL_EncodeView", 1},
    {56, "IHL_DecodeView", 1},
    {57, "IHL_CompareParamValues", 1},
    {58, "IHL_GetPropItemStrIdFromIndex", 1},
    {59, "IHL_Parse", 1},
    {60, "IHL_JpegCheck", 1},
    {61, "IHL_StartImageHandlingLibraryWithPath", 1},
    {62, "IHL_RefreshPropertyCash", 2},
    {63, "IHL_IsRelatedParamItem", 3},
    {64, "IHL_IsSpatialParamItem", 4},
    // Words 65 to 70 are never written.
    {71, "IHL_SetDevelopBehavior", 5},
    {72, "IHL_SaveImage", 6},
    {73, "IHL_ConvertEx", 6},
    {74, "IHL_GetImageSourceKindFromFile", 7},
    {75, "IHL_GetVanishPropInfo", 10},
    {76, "IHL_GetItemString", 11},
    {77, "IHL_GetItemValueInit", 11},
    {78, "IHL_GetItemValueString", 11},
    {79, "IHL_GetTagInfoValueString", 11},
    {80, "IHL_SetProperty", 12},
    {81, "IHL_AppendXMPRating", 13},
};

// The code object that holds this function: the library's bundle, or the program when the
// library is compiled into it.
void* ownCode()
{
    // The address of this very function leads dladdr to the path of the binary that contains it,
    // wherever that was installed.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownCode), &info) != 0 && info.dli_fname != nullptr) {
        // RTLD_NOLOAD returns a handle only if that binary is already loaded, so no second copy is
        // brought in. The handle still adds a reference, which FillEntryTable gives back with
        // dlclose.
        if (void* code = dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
            return code;
    }
    // A null path yields a handle for the main program.
    return dlopen(nullptr, RTLD_NOW);
}

}  // namespace

void FillEntryTable(IHLFNC_TABLE& table)
{
    // Word 0 is the client's input and no entry targets it, so the version is still there after
    // the call.
    const uintptr_t version = table.word[0];
    void* code = ownCode();
    for (const Entry& entry : kEntries) {
        if (entry.threshold != kAlways && version <= entry.threshold)
            continue;
        // A name that is not found writes 0 over the client's value; only words skipped by version
        // keep what they held. A client should therefore test a word for null before calling
        // through it.
        void* function = code != nullptr ? dlsym(code, entry.name) : nullptr;
        table.word[entry.word] = reinterpret_cast<uintptr_t>(function);
    }
    // Drops just the reference taken by ownCode; the code is running from that binary, which stays
    // loaded, so the addresses handed out remain valid.
    if (code != nullptr)
        dlclose(code);
}

}  // namespace ihl
