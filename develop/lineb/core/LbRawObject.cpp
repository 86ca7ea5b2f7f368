// Creation, disposal, unfocus and stream replacement of the second line's RAW objects.
#include "LbRawObject.h"

#include <cstring>

#include "LbFamilyAdapter.h"
#include "LbFamilyRoute.h"
#include "LbOutsideCalls.h"
#include "LbRawObjectOps.h"
#include "LbStatus.h"
#include "memory/qlHandleMemory.h"

namespace devlibb {

namespace {

// Size in bytes of the temporary buffer for tag 153; it holds 65536 32-bit words, and the key
// search is bounded by it too.
constexpr uint32_t kTag153Bytes = 262144;
constexpr uint16_t kCustomSettingTag = 153;
constexpr uint32_t kCustomSettingKey = 514;
constexpr uint16_t kStyleTag = 16389;

// Frees the three buffers the object owns, then the object itself. The source stream and the
// module's object are not released here; DisposeRawObject lets the adapter dispose of the latter
// first.
void FreeObject(qlDevT_RAWObject* object)
{
    if (object == nullptr)
        return;
    qlFreeMem(object->optionArea);
    qlFreeMem(object->record68);
    qlFreeMem(object->cameraStyleBlock);
    qlFreeMem(object);
}

int32_t Open(qllStream* s, uint16_t mode)
{
    qllStatus status = 0;
    s->open(s->context, mode, &status);
    return status;
}

// A stream without a seek callback yields kBadArgument, which makes ReadFamily7Tags give up.
// CreateRawObject ignores the result.
int32_t SeekStart(qllStream* s)
{
    if (s->seek == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    s->seek(s->context, QLL_SEEK_START, 0, &status);
    return status;
}

void Close(qllStream* s)
{
    if (s->close == nullptr)
        return;
    qllStatus status = 0;
    s->close(s->context, &status);
}

// Reads what the family-7 adapters need of the maker note; failures leave the block zero and
// the custom-setting flag clear.
void ReadFamily7Tags(qlDevT_RAWObject* object)
{
    qllStream* s = object->source;
    if (s->open == nullptr || Open(s, QLL_OPEN_READ) != 0 || SeekStart(s) != 0)
        return;
    if (object->subGeneration >= 2) {
        object->customSetting = 0;
        if (auto* work = static_cast<uint32_t*>(qlAllocMem(kTag153Bytes))) {
            uint32_t count = 0;
            uint32_t length = kTag153Bytes;
            if (ParseGetTagData(s, kCustomSettingTag, 1, &count, &length, work) == 0) {
                // The length that comes back is cut to the buffer size, so the search cannot run
                // past the words allocated above.
                const uint32_t* entry = qlFindTaggedEntry(work, std::min(length, kTag153Bytes), kCustomSettingKey);
                if (entry != nullptr && *entry != 0)
                    object->customSetting = 1;
            }
            qlFreeMem(work);
        }
    }
    if (object->cameraStyleBlock != nullptr) {
        uint32_t count = 0;
        uint32_t length = object->cameraStyleBlockBytes;
        std::memset(object->cameraStyleBlock, 0, object->cameraStyleBlockBytes);
        ParseGetTagData(s, kStyleTag, 1, &count, &length, object->cameraStyleBlock);
    }
    Close(s);
    // Runs on the block in memory, so it needs the tag data read above but no longer the open
    // stream.
    qlConvertCameraStyleBlock(object);
}

// The fill functions of the table adapter do not write these three fields, so creation copies them
// into the sets afterwards.
void StampIdentity(qlDevT_RAWObject* o, qlDevT_ParamSet& set)
{
    set.family = o->family;
    set.subGeneration = o->subGeneration;
    set.modelId = o->modelId;
}

}  // namespace

const uint8_t* HeaderRecord(const qlDevT_RAWObject& object, uint16_t id, uint32_t* capacity)
{
    uint32_t size = 0;
    auto& table = const_cast<HeaderRecordTable&>(object.headers);
    const uint8_t* slot = HeaderSlot(table, id, &size);
    if (slot == nullptr || size < QL_PROPERTY_HEADER_SIZE)
        return nullptr;
    uint16_t held;
    std::memcpy(&held, slot, 2);
    // A slot starts with its record's id. A different id means that no such record was stored, so
    // the slot counts as missing even though its space exists.
    if (held != id)
        return nullptr;
    if (capacity != nullptr)
        *capacity = size;
    return slot;
}

// A value is read only when the record both holds it and the slot kept it.
static bool ValueAt(const qlDevT_RAWObject& object, uint16_t id, uint32_t dataOffset, void* out, uint32_t size)
{
    uint32_t capacity = 0;
    const uint8_t* record = HeaderRecord(object, id, &capacity);
    if (record == nullptr)
        return false;
    uint32_t length;
    std::memcpy(&length, record + 2, 4);
    // The sum is 64 bits wide, so a large offset cannot wrap past the checks. Example: four bytes
    // at offset 0 of record 58 need a length of at least 4 and 4 + 6 = 10 bytes of slot, exactly
    // its capacity; offset 2 would need 12 and fails.
    const uint64_t end = uint64_t(dataOffset) + size;
    if (end > length || end + QL_PROPERTY_HEADER_SIZE > capacity)
        return false;
    std::memcpy(out, record + QL_PROPERTY_HEADER_SIZE + dataOffset, size);
    return true;
}

bool HeaderValue16(const qlDevT_RAWObject& object, uint16_t id, uint32_t dataOffset, uint16_t* value)
{
    return ValueAt(object, id, dataOffset, value, 2);
}

bool HeaderValue32(const qlDevT_RAWObject& object, uint16_t id, uint32_t dataOffset, uint32_t* value)
{
    return ValueAt(object, id, dataOffset, value, 4);
}

// Parses the file, resolves the family, lets the adapter fill the sets and then tries the outside
// module. The caller's pointer is cleared first and set at the very end, so a failure frees the
// partly built object and leaves null behind.
int32_t CreateRawObject(qllStream* file, qlDevT_RAWObject** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (file == nullptr || out == nullptr)
        return kErrNullArgument;
    auto* o = static_cast<qlDevT_RAWObject*>(qlAllocMem(sizeof(qlDevT_RAWObject)));
    if (o == nullptr)
        return kErrNoMemory;
    o->source = file;
    qllStream* collector = qlCreateHeaderCollector(&o->headers);
    if (collector == nullptr) {
        FreeObject(o);
        return kErrWorkStream;
    }
    o->optionArea = static_cast<uint8_t*>(qlAllocMem(kOptionAreaBytes));
    o->record68 = static_cast<uint8_t*>(qlAllocMem(kRecord68Bytes));
    if (o->optionArea == nullptr || o->record68 == nullptr) {
        qlDisposeHeaderCollector(collector);
        FreeObject(o);
        return kErrNoMemory;
    }
    // The length field of record 68 carries the buffer's capacity and has to be in place before
    // the parse, since the collector reaches the buffer through the header table.
    std::memcpy(o->record68 + 2, &kRecord68Bytes, 4);
    o->headers.record68 = o->record68;

    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    int32_t status = ParseThumbnailFileStreamEx2(file, 0, &o->view, &o->fullView, nullptr, &picture, &shooting,
                                                 collector, collector, collector, nullptr);
    // Disposed before the status is tested, so success and failure both release the collector.
    qlDisposeHeaderCollector(collector);
    if (status != 0) {
        FreeObject(o);
        return status;
    }

    // Slot 71 carries the option area by address; its id and length only when the area was read.
    uint32_t capacity71 = 0;
    uint8_t* slot71 = HeaderSlot(o->headers, 71, &capacity71);
    const uint64_t address = reinterpret_cast<uintptr_t>(o->optionArea);
    // Done after the parse, so anything stored in this slot meanwhile is discarded. With 8-byte
    // pointers the capacity is 14, leaving 14 - 6 = 8 bytes for the address. If the option area
    // cannot be read, the id stays 0 and HeaderRecord answers null for 71.
    std::memset(slot71, 0, capacity71);
    std::memcpy(slot71 + 6, &address, std::min<size_t>(sizeof address, capacity71 - 6));
    uint32_t optionLength = 0;
    if (ParseGetOptionAreaData(file, &optionLength, o->optionArea) == 0) {
        const uint16_t id71 = 71;
        optionLength = std::min(optionLength, kOptionAreaBytes);
        std::memcpy(slot71, &id71, 2);
        std::memcpy(slot71 + 2, &optionLength, 4);
    }

    uint32_t modelId = 0;
    // Without a usable record 58 the model id stays 0 and goes to the family lookup as it is.
    HeaderValue32(*o, 58, 0, &modelId);
    o->modelId = modelId;
    if (qlFamilyOfModel(modelId, &o->family, &o->subGeneration) != kOk) {
        FreeObject(o);
        return kErrNotSupported;
    }

    if (o->family == 7) {
        // The block has to be allocated before ReadFamily7Tags, which skips the style tag when
        // there is no buffer.
        o->cameraStyleBlockBytes = CameraStyleBlockBytes(o->subGeneration);
        o->cameraStyleBlock = static_cast<uint8_t*>(qlAllocMem(o->cameraStyleBlockBytes));
        if (o->cameraStyleBlock == nullptr) {
            FreeObject(o);
            return kErrNoMemory;
        }
        ReadFamily7Tags(o);
    }
    SeekStart(file);

    const qlDevT_FamilyAdapter* adapter = qlFamilyAdapterOf(o->family);
    if (adapter == nullptr) {
        FreeObject(o);
        return kErrNotSupported;
    }
    // The at-capture set comes first because the reflected set is derived from it: families 1 and
    // 3 copy it here, the others go through FillReflected.
    status = adapter->FillAtCapture(o, &o->atCapture);
    if (status == 0) {
        if (o->family == 1 || o->family == 3)
            o->reflected = o->atCapture;
        else
            status = adapter->FillReflected(o, &o->reflected);
    }
    if (status != 0) {
        FreeObject(o);
        return status;
    }
    // The module's own RAW object, when the family's module is there; without it the object
    // still serves thumbnails, parameters and parameter files.
    if (const ModuleRow row = ModuleRowOf(*o); row >= 0) {
        uint32_t handle = 0;
        // A failing module create is not passed on: the handle is not stored, and module calls are
        // skipped while it is 0.
        if (ModuleCreate(row, file, &handle) == 0)
            o->moduleObject = handle;
    }
    // Both stamps precede the copy into edit, so the edit set inherits the identity from the
    // reflected set.
    StampIdentity(o, o->atCapture);
    StampIdentity(o, o->reflected);
    o->edit = o->reflected;
    o->created = 1;
    *out = o;
    return kOk;
}

// Builds an object from a model id alone. The plural flag makes the later unfocus and stream
// replacement succeed without doing anything, and disposal skips the adapter.
int32_t CreatePluralRawObject(uint32_t modelId, qlDevT_RAWObject** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (out == nullptr)
        return kErrNullArgument;
    auto* o = static_cast<qlDevT_RAWObject*>(qlAllocMem(sizeof(qlDevT_RAWObject)));
    if (o == nullptr)
        return kErrNoMemory;
    o->plural = 1;
    if (qlFamilyOfModel(modelId, &o->family, &o->subGeneration) != kOk) {
        FreeObject(o);
        return kErrNotSupported;
    }
    o->modelId = modelId;
    qlDevT_ParamSet& r = o->reflected;
    r.modelId = modelId;
    // Walks the words by address, so it depends on the declaration order in qlDevT_ParamSet: a
    // field added between these two is marked missing as well. whiteBalanceFallback keeps its
    // value.
    for (int32_t* word = &r.whiteBalance; word <= &r.v4015; ++word) {
        if (word != &r.whiteBalanceFallback)
            *word = kParamMissing;
    }
    // 0x1019, 0x1020, 0x1022 and the 54 words behind them.
    int32_t* tail = &r.v1019;
    // 3 + 54 = 57 words; the last one starts at byte 224 from v1019.
    for (int i = 0; i < 57; ++i)
        std::memcpy(reinterpret_cast<uint8_t*>(tail) + 4 * i, &kParamMissing, 4);
    constexpr uint16_t kPluralCurve[8] = {1840, 13824, 5488, 30720, 18288, 52480, 30096, 59392};
    for (int c = 0; c < 3; ++c) {
        std::memcpy(r.toneCurves5013 + 8 * c, kPluralCurve, sizeof kPluralCurve);
        // Two points, 0,0 and 255,255, give a straight diagonal; the first comes from the zeroing
        // and needs no assignment.
        r.toneCurves5016[c] = {};
        r.toneCurves5016[c].count = 2;
        r.toneCurves5016[c].points[2] = 255;
        r.toneCurves5016[c].points[3] = 255;
    }
    o->atCapture = r;
    o->edit = r;
    *out = o;
    return kOk;
}

// The object is freed whatever the adapter answers, so the pointer is dead after this call even
// when a nonzero status comes back. A plain 7 leaves as 0x5000007.
int32_t DisposeRawObject(qlDevT_RAWObject* o)
{
    if (o == nullptr)
        return kErrNullObject;
    int32_t status = 0;
    if (!o->plural) {
        const qlDevT_FamilyAdapter* adapter = qlFamilyAdapterOf(o->family);
        if (ModuleRowOf(*o) == kUnroutable || adapter == nullptr)
            status = kNotSupported;
        else
            status = adapter->Dispose(o);
    }
    // Has to follow the adapter's Dispose, which still reads the module handle from the object.
    FreeObject(o);
    return Prefixed(status);
}

int32_t UnFocusRawObject(qlDevT_RAWObject* o)
{
    if (o == nullptr)
        return kErrNullObject;
    if (o->plural)
        return kOk;
    const qlDevT_FamilyAdapter* adapter = qlFamilyAdapterOf(o->family);
    if (ModuleRowOf(*o) == kUnroutable || adapter == nullptr)
        return kErrNotSupported;
    return Prefixed(adapter->UnFocus(o));
}

int32_t ReplaceStreamOfRaw(qlDevT_RAWObject* o, qllStream* source)
{
    if (o == nullptr)
        return kErrNullObject;
    if (o->plural)
        return kOk;
    // Stored before the routing check, so the object refers to the new stream even when the call
    // then answers an error. The old stream is not closed here.
    o->source = source;
    const qlDevT_FamilyAdapter* adapter = qlFamilyAdapterOf(o->family);
    if (ModuleRowOf(*o) == kUnroutable || adapter == nullptr)
        return kErrNotSupported;
    return Prefixed(adapter->ReplaceStream(o, source));
}

}  // namespace devlibb
