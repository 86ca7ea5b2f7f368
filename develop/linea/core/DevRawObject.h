// The RAW object: the RAW file's stream, the module's own object, the two parameter sets and the
// develop information the library parsed out of the file. Clients hold it as an opaque handle.
#pragma once

#include <cstdint>

#include "DevBinding.h"
#include "DevParamSet.h"
#include "DevPropertyStream.h"
#include "DevStatus.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

struct qlDevT_DevelopInfo {
    qlBaseFullViewProperties fullView;
    qlBaseViewProperties view;  // the embedded thumbnail
    uint8_t propertyArea[kPropertyAreaSize];
    int32_t thumbnailWidth;
    int32_t thumbnailHeight;
    uint32_t modelId;
    uint32_t family;
    uint32_t tableIndex;
};

struct qlDevT_RAWObject {
    qllStream* source;      // not owned; null in a parameter-only object
    qlcRawInfo* moduleObject; // owned through the module
    qlDevT_ParamSet edit;
    qlDevT_ParamSet reflected;
    qlDevT_DevelopInfo info;
    uint32_t itemCursor;
    uint32_t valueCursor;
    uint16_t plural;
    uint32_t curvesId;  // the registry id handed out for the edit set's curves, 0 until asked
};

// One row of the model routing table.
struct DevModelRoute {
    uint32_t modelId;
    uint32_t family;
    uint32_t tableIndex;
    ModuleEntry module;
};

constexpr uint32_t kModelEC404 = 0x04040000;
constexpr uint32_t kModelEC301 = 0x03010000;
constexpr uint32_t kModelEC137 = 0x01370000;
constexpr uint32_t kModelEC138 = 0x01380000;
constexpr uint32_t kModelEC139 = 0x01390000;
constexpr uint32_t kModelEC140 = 0x01400000;
constexpr uint32_t kModelEC223 = 0x02230000;

// The route of a model id, or null for a model without a module.
const DevModelRoute* RouteOf(uint32_t modelId);

// The module entry that serves the object, or null when its model has none.
const qlDevModuleEntry* ModuleOf(const qlDevT_RAWObject& object);

// The object's own property area, read by fixed slots.
inline PropertyArea Properties(const qlDevT_RAWObject& object)
{
    return PropertyArea(object.info.propertyArea);
}

// The preview size held in property 134's slot (values 3 and 4), which creation fills in when
// the record is absent.
void PreviewSize(const qlDevT_RAWObject& object, int32_t& width, int32_t& height);

int32_t qlDevCreateRAWObject(qllStream* file, qlDevT_RAWObject** out);
int32_t qlDevCreatePluralRAWObject(uint32_t modelId, qlDevT_RAWObject** out);
int32_t qlDevDisposeRAWObject(qlDevT_RAWObject* object);
int32_t qlDevUnFocusRAWObject(qlDevT_RAWObject* object);
int32_t qlDevReplaceStreamOfRAW(qlDevT_RAWObject* object, qllStream* source);

}  // namespace devlib
