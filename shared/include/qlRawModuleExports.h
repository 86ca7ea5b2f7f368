// The exports every RAW module offers and the first line's develop library calls by name. Each
// has one function type here: the modules' export macros define the exports with it and the
// develop library calls through pointers to it, so that no call goes through a pointer of
// another function type.
#pragma once

#include <stdint.h>

#include "qllStream.h"

#ifdef __cplusplus

// A module's RAW object, and the parameter block of one develop; both are laid out by the
// modules alone, the develop library only hands them on.
class qlcRawInfo;
struct qlcDevelopParams;

#pragma pack(push, 1)
// Passed by value: what to develop, as the scale and an inclusive area in pixels of the developed
// picture at that scale, from the corner of the sensor's active area. An area is given only when
// left < right and top < bottom; otherwise the whole active area is developed.
typedef struct qlcDevelopRequest {
    int16_t kind;     // 2: derive from the mode; 0: full pipeline; 1: reduced-size pipeline
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t scale;    // 1/4096
} qlcDevelopRequest;
#pragma pack(pop)
static_assert(sizeof(qlcDevelopRequest) == 22, "the develop request is 22 bytes packed");

using qlRawModCreateFn = int32_t(qllStream* rawFile, qlcRawInfo** out);
using qlRawModDevelopFn = int32_t(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                                  qlcDevelopParams* params, qllStream* out);
using qlRawModObjectFn = int32_t(qlcRawInfo* raw);
using qlRawModReplaceStreamFn = int32_t(qlcRawInfo* raw, qllStream* newSource);

#endif
