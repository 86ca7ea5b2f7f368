/*
 * Holds a table of function pointers for each camera line and the list of names from which binding
 * fills them. A start looks each name up in a line's bundle and stores the result under the slot
 * number; the rest of the library then fetches typed pointers with SlotOf. A slot is null before
 * binding, after the last end has cleared it, or when the bundle lacks the name, so a caller has
 * to test it before the call. The codec helper at the end follows this pattern.
 */
#include "ihlLineTables.h"

#include <iterator>

#include "ihlImageHandling.h"

namespace ihl {

namespace {

// Static storage starts zeroed, so before the first binding a lookup yields null rather than a
// stray pointer.
IHLGENFNC_TABLE gLineTables[2];

using L = LibraryKind;

// Both lines' libraries of a kind export the same names, so one list serves both tables.
const SlotName kSlotNames[] = {
    {0, L::Develop, "QLDevelopGetDllsVersion"},
    {1, L::Develop, "QLDevelopCreateRAWObject"},
    {2, L::Develop, "QLDevelopDisposeRAWObject"},
    {3, L::Develop, "QLDevelopCreatePluralRAWObject"},
    {4, L::Develop, "QLDevelopIsSupportParamItem"},
    {5, L::Develop, "QLDevelopIsSupportParamValue"},
    {7, L::Develop, "QLDevelopGetSupportParamItemHead"},
    {8, L::Develop, "QLDevelopGetSupportParamItemNext"},
    {9, L::Develop, "QLDevelopGetSupportParamValueHead"},
    {10, L::Develop, "QLDevelopGetSupportParamValueNext"},
    {11, L::Develop, "QLDevelopGetParamValue"},
    {12, L::Develop, "QLDevelopSetParamValue"},
    {13, L::Develop, "QLDevelopReflectParamValues"},
    {14, L::Develop, "QLDevelopSetAllParamValueToAtCapture"},
    {15, L::Develop, "QLDevelopCopyClickWBCoefs"},
    {16, L::Develop, "QLDevelopEx"},
    {17, L::Develop, "QLDevelopWriteDevParamToRawEx"},
    {18, L::Develop, "QLDevelopCopyStrmPrmToRawObj"},
    {19, L::Develop, "QLDevelopCopyRawObjPrmToStrm"},
    {20, L::Develop, "QLDevelopUnFocusRAWObject"},
    {21, L::Develop, "QLDevelop"},
    {22, L::Develop, "QLDevelopConvertToExifTiffeX2"},
    {23, L::Develop, "QLDevelopConvertToDCFeX2"},
    {24, L::Develop, "QLDevelopEncodeJFIF"},
    {25, L::Develop, "QLDevelopRotateJPEG"},
    {26, L::Develop, "QLDevelopRotateBMP"},
    {27, L::Develop, "QLDevelopRotateImage"},
    {28, L::Develop, "QLDevelopNomalPosToLogPos"},
    {29, L::Develop, "QLDevelopLogPosToNormalPos"},
    {30, L::Develop, "QLDevelopNormalTblToLogTbl"},
    {31, L::Develop, "QLDevelopGetSplineArray"},
    {32, L::Develop, "QLDevelopGetSplineArrayEx"},
    {33, L::Develop, "QLDevelopReadParamValueFile"},
    {34, L::Develop, "QLDevelopWriteParamValueFile"},
    {35, L::Develop, "QLDevelopGetAtCaptureThumbnail"},
    {36, L::Develop, "QLDevelopGetThumbnailFromExifTiff"},
    {37, L::Develop, "QLDevelopCompareParamValues"},
    {38, L::Develop, "QLDevelopRotatePropertiesWithRttArray"},
    {39, L::Develop, "QLDevelopSetDevelopBehavior"},
    {40, L::Develop, "QLDevelopConvertToDCFForYB"},
    {41, L::Develop, "devlibA_Init"},
    {42, L::Parse, "QLParseThumbnailFileStreamEx2"},
    {43, L::Parse, "QLParseGetJPEGInfo"},
    {44, L::Parse, "QLParseGetJPEGInfoEx"},
    {45, L::Parse, "QLParseReplaceProperties2"},
    {46, L::Parse, "qlParseGetLCDDataFromTiffRAW"},
    {47, L::Parse, "QLParseHasOrvanOptionalData"},
    {48, L::Parse, "QLParseJpegCheck"},
    {50, L::Parse, "qlParseGetPropertyData"},
    {51, L::Parse, "QLParseCreateAppMarkerData"},
    {52, L::Parse, "QLParseFreeAppMarkerData"},
    {53, L::Parse, "qlParseCreateExifPropBufferEx"},
    {54, L::Parse, "qlParseFreeExifBuffer"},
    {55, L::Parse, "qlParseCreatePropertyBlock"},
    {56, L::PropertyStrings, "HqvGetImagePropSize"},
    {57, L::PropertyStrings, "HqvMakeImageProp2"},
    {58, L::PropertyStrings, "HqvSetImageProp2"},
    {59, L::PropertyStrings, "HqvGetImagePropStart"},
    {60, L::PropertyStrings, "HqvGetImagePropEnd"},
    {61, L::PropertyStrings, "HqvGetStrImageProp2"},
    {62, L::PropertyStrings, "HqvGetStrImagePropVal2"},
    {63, L::PropertyStrings, "HqvGetStrImagePropUnit2"},
    {64, L::PropertyStrings, "HqvSetDispSetting"},
    {65, L::PropertyStrings, "HqvGetStrDispSetting"},
    {66, L::PropertyStrings, "HqvGetPropID"},
    {67, L::PropertyStrings, "HqvGetDispSettingStart"},
    {68, L::PropertyStrings, "HqvGetDispSettingEnd"},
    {69, L::Codec, "QLCode_EncodeViewEx"},
    {70, L::Codec, "QLCode_DecodeView"},
    {71, L::Codec, "QLCode_EncodeView_with_Q"},
    {72, L::Codec, "QLCode_EncodeView"},
    {73, L::Codec, "QLCode_Open"},
    {74, L::Codec, "QLCode_Close"},
};

}  // namespace

// Hands out the table itself, not a copy: binding writes its slots and the last end clears them
// through this reference. A line other than First selects the second table.
IHLGENFNC_TABLE& LineTable(Line line)
{
    return gLineTables[line == Line::First ? 0 : 1];
}

// The list is static and must not be freed. Its entries are found by their slot field, not by
// position: the numbers 6 and 49 do not occur, so the entry at index 6 belongs to slot 7.
const SlotName* SlotNames(int* count)
{
    *count = static_cast<int>(std::size(kSlotNames));
    return kSlotNames;
}

// Uses the first line's codec whichever camera made the file, and needs that library bound.
int32_t DescribeWithCodec(qllStream* stream, qlBaseFullViewProperties& description)
{
    auto open = SlotOf<CodecOpenFn>(Line::First, kSlotCodecOpen);
    auto close = SlotOf<CodecCloseFn>(Line::First, kSlotCodecClose);
    // Both functions are required before anything is opened, since a handle without a close
    // function could not be given back.
    if (open == nullptr || close == nullptr)
        return IHL_ERR_NOT_BOUND;
    uintptr_t handle = 0;
    // The description is filled by the open call itself. When that fails, the status is passed on
    // and no handle is closed.
    if (int32_t status = open(stream, QLL_OPEN_READ, &description, 0, 0, 0, &handle); status != 0)
        return status;
    // The description belongs to the caller, so the handle has served its purpose; the result of
    // closing does not affect the answer.
    close(handle);
    return 0;
}

}  // namespace ihl
