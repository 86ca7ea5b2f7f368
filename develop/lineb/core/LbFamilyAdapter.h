// The operations each RAW family offers the exports: filling the sets at creation, develop,
// reading and writing items, comparing sets, storing settings back into the RAW file, the item
// and value enumerations, and the module-side unfocus, stream replacement and disposal.
#pragma once

#include <cstdint>

#include "LbRawObject.h"
#include "qlImageRecords.h"
#include "qllStream.h"

namespace devlibb {

#pragma pack(push, 1)
// The develop request of families 1 to 3 (20 bytes) and of families 4 to 7 (22 bytes): bounds
// inclusive in the full image, scale in 1/4096.
struct qlDevT_ShortRequest {
    uint16_t kind;  // 0
    int32_t left, right, top, bottom;
    uint16_t scale;
};
struct qlcDevelopRequest {
    uint16_t kind;  // 2
    int32_t left, right, top, bottom;
    int32_t scale;
};
#pragma pack(pop)
static_assert(sizeof(qlDevT_ShortRequest) == 20 && sizeof(qlcDevelopRequest) == 22);

// The request of a develop from its region, or the whole image at full size without one.
qlcDevelopRequest RequestOf(const qlDevT_RAWObject& object, const qlDevT_Dimension* region);

struct qlDevT_FamilyAdapter {
    int32_t (*FillAtCapture)(qlDevT_RAWObject* object, qlDevT_ParamSet* set);
    int32_t (*FillReflected)(qlDevT_RAWObject* object, qlDevT_ParamSet* set);
    int32_t (*Develop)(qlDevT_RAWObject* object, qlDevT_ParamSet* set, int32_t type, uint8_t format,
                       qlDevT_Dimension* region, qllStream* output);
    int32_t (*SetValue)(qlDevT_RAWObject* object, uint32_t item, intptr_t value);
    int32_t (*GetValue)(qlDevT_RAWObject* object, qlDevT_ParamSet* set, uint32_t item, intptr_t value);
    // 1 equal, 0 different; item 0 compares every item.
    int32_t (*Compare)(qlDevT_RAWObject* object, const qlDevT_ParamSet* a, const qlDevT_ParamSet* b, uint32_t item);
    int32_t (*WriteDevParam)(qlDevT_RAWObject* object, qllStream* rawFile);
    int32_t (*IsSupportItem)(qlDevT_RAWObject* object, uint32_t item, uint32_t* answer);
    int32_t (*ItemHead)(qlDevT_RAWObject* object, uint32_t* item);
    int32_t (*ItemNext)(qlDevT_RAWObject* object, uint32_t* item);
    int32_t (*ValueHead)(qlDevT_RAWObject* object, uint32_t item, int32_t* value);
    int32_t (*ValueNext)(qlDevT_RAWObject* object, uint32_t item, int32_t* value);
    int32_t (*IsSupportValue)(qlDevT_RAWObject* object, uint32_t item, intptr_t value, uint32_t* answer);
    int32_t (*UnFocus)(qlDevT_RAWObject* object);
    int32_t (*ReplaceStream)(qlDevT_RAWObject* object, qllStream* source);
    int32_t (*Dispose)(qlDevT_RAWObject* object);
};

// The adapter of a family 1 to 7, or null. Defined by the family adapters' library.
const qlDevT_FamilyAdapter* qlFamilyAdapterOf(int32_t family);

// Turns a family-7 object's camera style block, as read from maker-note tag 16389, into the
// library's form (byte order, descrambling). Defined with the adapters.
void qlConvertCameraStyleBlock(qlDevT_RAWObject* object);

}  // namespace devlibb
