// The exports of a RAW module, made from its family name and profile by macros, so that a
// module's folder holds no interface code of its own. QL_RAWMOD_EXPORTS makes the six common
// exports; a module that replaces one of them (or adds its own beside them) uses the single
// macros for the others. Each export is declared with its type of qlRawModuleExports.h first,
// so that a definition of another type does not compile.
#pragma once

#include "bundle/BundleExport.h"
#include "qlRawModEntry.h"

// qlGetVKFdevelopInfo: the module's develop-information record from an open file stream.
#define QL_RAWMOD_EXPORT_DEVELOP_INFO(PROFILE)                                                                \
    PANOQUILT_EXPORT int32_t qlGetVKFdevelopInfo(qllStream* rawFile, void* info)                               \
    {                                                                                                        \
        return qlReadModuleDevelopInfo(reinterpret_cast<const void*>(&qlGetVKFdevelopInfo),                    \
                                       *(PROFILE).developInfo, rawFile, info);                               \
    }

// READER: a function of qlReadModuleDevelopInfo's form (the code address it is given lies in
// the module's bundle) for a module that reads its files' develop information its own way.
#define QL_RAWMOD_EXPORT_CREATE_WITH_READER(FAMILY, PROFILE, READER)                                         \
    PANOQUILT_EXPORT qlRawModCreateFn VORud_Create##FAMILY##RawObject;                                       \
    PANOQUILT_EXPORT int32_t VORud_Create##FAMILY##RawObject(qllStream* rawFile, qlcRawInfo** out)           \
    {                                                                                                        \
        return qlCreateRawObject(                                                                            \
            PROFILE,                                                                                         \
            [](qllStream* file, const qlDevelopInfoLayout& layout, void* record) {                           \
                return READER(reinterpret_cast<const void*>(&VORud_Create##FAMILY##RawObject), layout, file,  \
                              record);                                                                       \
            },                                                                                               \
            rawFile, out);                                                                                   \
    }

#define QL_RAWMOD_EXPORT_CREATE(FAMILY, PROFILE) \
    QL_RAWMOD_EXPORT_CREATE_WITH_READER(FAMILY, PROFILE, qlReadModuleDevelopInfo)

#define QL_RAWMOD_EXPORT_DISPOSE(FAMILY)                                                                      \
    PANOQUILT_EXPORT qlRawModObjectFn VORud_Dispose##FAMILY##RawObject;                                      \
    PANOQUILT_EXPORT int32_t VORud_Dispose##FAMILY##RawObject(qlcRawInfo* raw)                               \
    {                                                                                                        \
        return qlDisposeRawObject(raw);                                                                      \
    }

#define QL_RAWMOD_EXPORT_REPLACE_STREAM(FAMILY)                                                               \
    PANOQUILT_EXPORT qlRawModReplaceStreamFn VORud_ReplaceStreamOf##FAMILY##Raw;                             \
    PANOQUILT_EXPORT int32_t VORud_ReplaceStreamOf##FAMILY##Raw(qlcRawInfo* raw, qllStream* newSource)      \
    {                                                                                                        \
        return qlReplaceStreamOfRaw(raw, newSource);                                                         \
    }

#define QL_RAWMOD_EXPORT_UNFOCUS(FAMILY)                                                                      \
    PANOQUILT_EXPORT qlRawModObjectFn VORud_UnFocus##FAMILY##RawObject;                                      \
    PANOQUILT_EXPORT int32_t VORud_UnFocus##FAMILY##RawObject(qlcRawInfo* raw)                               \
    {                                                                                                        \
        return qlUnFocusRawObject(raw);                                                                      \
    }

#define QL_RAWMOD_EXPORT_DEVELOP(FAMILY)                                                                      \
    PANOQUILT_EXPORT qlRawModDevelopFn VORud_Develop##FAMILY;                                                \
    PANOQUILT_EXPORT int32_t VORud_Develop##FAMILY(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, \
                                                   uint8_t outputKind, qlcDevelopParams* params, qllStream* out) \
    {                                                                                                        \
        return qlDevelopRawObject(raw, mode, request, outputKind, params, out);                              \
    }

#define QL_RAWMOD_EXPORTS(FAMILY, PROFILE)   \
    QL_RAWMOD_EXPORT_DEVELOP_INFO(PROFILE)   \
    QL_RAWMOD_EXPORT_CREATE(FAMILY, PROFILE) \
    QL_RAWMOD_EXPORT_DISPOSE(FAMILY)         \
    QL_RAWMOD_EXPORT_REPLACE_STREAM(FAMILY)  \
    QL_RAWMOD_EXPORT_UNFOCUS(FAMILY)         \
    QL_RAWMOD_EXPORT_DEVELOP(FAMILY)
