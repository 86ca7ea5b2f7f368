/*
 * Creates and disposes of RAW objects and forwards stream and focus calls to the module serving
 * their model. Creation from a file has a fixed order: parse into the object's info, check it and
 * route the model, load the at-capture values, then let the module create its own object. Each
 * step relies on what the earlier ones stored. Creation from a model id alone parses no file and
 * makes no module object. Later calls find the module through the object and hand it moduleObject.
 */
#include "DevRawObject.h"

#include <cstring>
#include <initializer_list>

#include "DevParamSets.h"
#include "ids/qlIdRegistry.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

using ParseThumbnailFileStreamEx2Fn = int32_t (*)(qllStream*, uint32_t, qlBaseViewProperties*,
                                                   qlBaseFullViewProperties*, qlBaseMovieProperties*,
                                                   qlBasePictureProperties*, qlBaseShootingProperties*, qllStream*,
                                                   qllStream*, qllStream*, qllStream*);

constexpr char kMakerPrefix[] = "Orvan ";
constexpr uint8_t kKindVkf = 1;
constexpr uint8_t kKindVk2 = 15;
constexpr uint32_t kLargestSide = 10000;
constexpr uint16_t kPreviewProperty = 134;
constexpr uint32_t kModelIdProperty = 58;

// Gives only the edit set its starting content; the creators deal with the reflected set. Null
// means the allocation failed, which they report as kNoMemory.
qlDevT_RAWObject* NewObject()
{
    auto* object = static_cast<qlDevT_RAWObject*>(qlAllocMem(sizeof(qlDevT_RAWObject)));
    if (object != nullptr)
        object->edit = NewParamSet();
    return object;
}

// The object's source must be set beforehand. Properties go straight into the object's own area,
// where Describe and later readers find them; the picture and shooting records are dropped on
// return.
int32_t ParseInto(qlDevT_RAWObject& object)
{
    auto parse = ParseFunction<ParseThumbnailFileStreamEx2Fn>(kParseThumbnailFileStreamEx2);
    if (parse == nullptr)
        return Prefixed(kMissing);
    qllStream* properties = qlDevCreatePropertyStream(object.info.propertyArea);
    if (properties == nullptr)
        return Prefixed(kNoPropertyStream);
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    const int32_t status = parse(object.source, 0, &object.info.view, &object.info.fullView, nullptr, &picture,
                                 &shooting, properties, properties, properties, nullptr);
    // Disposed before the status is looked at, so the stream record is freed on failure too. The
    // filed properties stay in the object.
    qlDevDisposePropertyStream(properties);
    return status == 0 ? 0 : (status | kPrefix);
}

// The full-view record must describe a RAW file of the maker as the modules expect it.
int32_t CheckDescription(const qlBaseFullViewProperties& f)
{
    // Compares without the terminating zero, so a model name passes if it merely begins with the
    // prefix.
    if (std::strncmp(f.view.modelName, kMakerPrefix, sizeof kMakerPrefix - 1) != 0)
        return Prefixed(kNotRaw);
    if (f.view.imageKind != kKindVkf && f.view.imageKind != kKindVk2)
        return Prefixed(kNotSupported);
    // Everything must hold at once, and the floats are compared exactly. A 4000 by 3000 image
    // passes the size tests when the stored size is the same; a side of 10001 fails.
    const bool consistent = f.storedWidth == f.view.width && f.storedHeight == f.view.height &&
                            f.view.width <= kLargestSide && f.view.height <= kLargestSide && f.view.isColour == 1 &&
                            f.view.aspectRatio == 1.0f && f.storageFormat == 2 &&
                            (f.fileBitsPerPixel == 10.0f || f.fileBitsPerPixel == 1.0f) &&
                            (f.rawLayout == 0 || f.rawLayout == 2) && f.view.bitsPerSample == 8 &&
                            f.view.bitsPerPixel == 24;
    return consistent ? 0 : Prefixed(kNotRaw);
}

uint8_t* PreviewSlot(qlDevT_RAWObject& object)
{
    // The lookup result is used without a null test because id 134 has a row in the slot table;
    // removing that row would break this.
    return object.info.propertyArea + PropertySlotOf(kPreviewProperty)->offset;
}

void WritePreviewSize(qlDevT_RAWObject& object, uint16_t width, uint16_t height)
{
    uint8_t* slot = PreviewSlot(object);
    // Offsets 6 and 8 past the header are 16-bit values 3 and 4, the ones PreviewSize reads back.
    // Both places must change together.
    std::memcpy(slot + kPropertyHeaderSize + 6, &width, 2);
    std::memcpy(slot + kPropertyHeaderSize + 8, &height, 2);
}

int32_t Describe(qlDevT_RAWObject& object)
{
    if (int32_t status = CheckDescription(object.info.fullView); status != 0)
        return status;
    const PropertyArea p = Properties(object);
    const uint32_t modelId = p.Value32(kModelIdProperty);
    const DevModelRoute* route = RouteOf(modelId);
    if (route == nullptr)
        return Prefixed(kNotSupported);
    object.info.family = route->family;
    object.info.tableIndex = route->tableIndex;
    if (p.Has(kPreviewProperty)) {
        if (p.Value16(kPreviewProperty, 3) > kLargestSide || p.Value16(kPreviewProperty, 4) > kLargestSide)
            return Prefixed(kNotRaw);
    } else {
        // Only the sizes are written. The id field stays 0, so Has still answers false while
        // PreviewSize gives 640 by 480.
        WritePreviewSize(object, 640, 480);
    }
    object.info.view.width = 160;
    object.info.view.height = 120;
    // Comes after the general rules so that its sizes win: without a preview record, this model
    // first gets 640 by 480 and then 1600 by 1200. Writing the id also makes Has answer true.
    if (modelId == kModelEC223) {
        qlBaseFullViewProperties& f = object.info.fullView;
        f.view.width = f.storedWidth = 4000;
        f.view.height = f.storedHeight = 3000;
        std::memcpy(PreviewSlot(object), &kPreviewProperty, 2);
        WritePreviewSize(object, 1600, 1200);
    }
    object.info.modelId = modelId;
    return 0;
}

// A module call by the object's entry; a missing slot answers kMissing.
template <class Call>
int32_t CallModule(const qlDevT_RAWObject& object, Call call)
{
    const qlDevModuleEntry* module = ModuleOf(object);
    if (module == nullptr)
        return Prefixed(kMissing);
    // A plain code from the call gains the prefix, so kMissing (10) leaves as 0x0500000A; a code
    // with its own top byte passes unchanged.
    return Prefixed(call(*module));
}

}  // namespace

void PreviewSize(const qlDevT_RAWObject& object, int32_t& width, int32_t& height)
{
    const PropertyArea p = Properties(object);
    width = p.Value16(kPreviewProperty, 3);
    height = p.Value16(kPreviewProperty, 4);
}

int32_t qlDevCreateRAWObject(qllStream* file, qlDevT_RAWObject** out)
{
    if (out == nullptr)
        return kErrNullPointer;
    *out = nullptr;
    if (file == nullptr)
        return kErrNullPointer;
    qlDevT_RAWObject* object = NewObject();
    if (object == nullptr)
        return Prefixed(kNoMemory);
    object->source = file;
    int32_t status = ParseInto(*object);
    if (status == 0)
        status = Describe(*object);
    if (status == 0)
        status = AtCaptureValues(*object, object->edit);
    if (status == 0) {
        const qlDevModuleEntry* module = ModuleOf(*object);
        // The create hook is optional except for family 1; for another family, a module without it
        // still yields a usable object.
        if (module->create != nullptr)
            status = module->create(file, &object->moduleObject);
        else if (object->info.family == 1)
            status = Prefixed(kMissing);
    }
    if (status != 0) {
        // Frees the object alone; the file stream stays with the caller, whose out pointer is
        // still null.
        qlFreeMem(object);
        return status;
    }
    // Copied once the at-capture values are in, so both sets start out equal.
    object->reflected = object->edit;
    *out = object;
    return 0;
}

int32_t qlDevCreatePluralRAWObject(uint32_t modelId, qlDevT_RAWObject** out)
{
    if (out == nullptr)
        return kErrNullPointer;
    *out = nullptr;
    if (modelId == 0)
        return kErrBadValue;
    qlDevT_RAWObject* object = NewObject();
    if (object == nullptr)
        return Prefixed(kNoMemory);
    object->plural = 1;
    object->info.modelId = modelId;
    // Both sets carry the model id under two parameters, written before the at-capture values are
    // loaded.
    for (qlDevT_ParamSet* set : {&object->edit, &object->reflected}) {
        Set32(*set, ps::kF0ModelId, static_cast<int32_t>(modelId));
        Set32(*set, ps::kF1ModelId, static_cast<int32_t>(modelId));
    }
    const DevModelRoute* route = RouteOf(modelId);
    if (route == nullptr) {
        // The route is looked up after the allocation, so an unknown model has to free the object
        // here.
        qlFreeMem(object);
        return kNotSupported;
    }
    object->info.family = route->family;
    object->info.tableIndex = route->tableIndex;
    AtCaptureValues(*object, object->edit);
    *out = object;
    return 0;
}

int32_t qlDevDisposeRAWObject(qlDevT_RAWObject* object)
{
    if (object == nullptr)
        return kErrNullObject;
    if (object->info.family > 1)
        return kNotSupported;
    // The module goes first, because the call reads moduleObject from the object freed below. Its
    // status is kept and returned, and the object is freed even if the module reports a failure.
    const int32_t status = CallModule(*object, [&](const qlDevModuleEntry& m) {
        return m.dispose != nullptr ? m.dispose(object->moduleObject) : kMissing;
    });
    qlIdRelease(object->curvesId);
    qlFreeMem(object);
    return status;
}

int32_t qlDevUnFocusRAWObject(qlDevT_RAWObject* object)
{
    if (object == nullptr)
        return kErrNullObject;
    return CallModule(*object, [&](const qlDevModuleEntry& m) {
        return m.unfocus != nullptr ? m.unfocus(object->moduleObject) : kMissing;
    });
}

int32_t qlDevReplaceStreamOfRAW(qlDevT_RAWObject* object, qllStream* source)
{
    if (object == nullptr)
        return kErrNullObject;
    if (source == nullptr)
        return kErrNullPointer;
    // The former stream is neither closed nor freed here, as the object does not own it.
    object->source = source;
    return CallModule(*object, [&](const qlDevModuleEntry& m) {
        return m.replaceStream != nullptr ? m.replaceStream(object->moduleObject, source) : kMissing;
    });
}

}  // namespace devlib
