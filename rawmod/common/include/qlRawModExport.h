// The exports of a RAW module, made from its family name and profile by one macro, so that a
// module's folder holds no interface code of its own.
#pragma once

#include "bundle/BundleExport.h"
#include "info/qlDevelopInfoReader.h"
#include "module/qlRawModule.h"

#define QL_RAWMOD_EXPORTS(FAMILY, PROFILE)                                                                   \
    PANOQUILT_EXPORT int32_t qlGetVKFdevelopInfo(qllStream* rawFile, qlVKFdevelopInfo* info)                 \
    {                                                                                                        \
        qlParseCalls calls{};                                                                                \
        if (const int32_t s = qlFindParseLibrary(reinterpret_cast<const void*>(&qlGetVKFdevelopInfo), &calls)) \
            return s;                                                                                        \
        return qlReadVKFdevelopInfo(calls, rawFile, info);                                                   \
    }                                                                                                        \
    PANOQUILT_EXPORT int32_t VORud_Create##FAMILY##RawObject(qllStream* rawFile, qlcRawInfo** out)           \
    {                                                                                                        \
        return qlCreateRawObject(PROFILE, &qlGetVKFdevelopInfo, rawFile, out);                               \
    }                                                                                                        \
    PANOQUILT_EXPORT int32_t VORud_Dispose##FAMILY##RawObject(qlcRawInfo* raw)                               \
    {                                                                                                        \
        return qlDisposeRawObject(raw);                                                                      \
    }                                                                                                        \
    PANOQUILT_EXPORT int32_t VORud_ReplaceStreamOf##FAMILY##Raw(qlcRawInfo* raw, qllStream* newSource)      \
    {                                                                                                        \
        return qlReplaceStreamOfRaw(raw, newSource);                                                         \
    }                                                                                                        \
    PANOQUILT_EXPORT int32_t VORud_UnFocus##FAMILY##RawObject(qlcRawInfo* raw)                               \
    {                                                                                                        \
        return qlUnFocusRawObject(raw);                                                                      \
    }                                                                                                        \
    PANOQUILT_EXPORT int32_t VORud_Develop##FAMILY(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, \
                                                   uint8_t outputKind, qlcDevelopParams* params, qllStream* out) \
    {                                                                                                        \
        return qlDevelopRawObject(raw, mode, request, outputKind, params, out);                              \
    }
