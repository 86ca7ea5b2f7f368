/*
 * Keeps a parse's values as property records inside the image object and finds them by property id
 * through a table of offsets. Reading, storing and clearing by id share that one lookup, and an id
 * outside the table is ignored. A process-wide set of live objects backs the handles: an object
 * enters it on creation and leaves it before its memory is freed.
 */
#include "ihlImageObject.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>

#include "memory/qlHandleMemory.h"

namespace ihl {

namespace {

struct CachedField {
    uint16_t id;
    size_t offset;
    uint32_t dataSize;
};

// The offset points at the whole record, header included, while the size counts its data alone;
// code that clears a record must add the header size.
#define IHL_CACHED(id, member) {id, offsetof(ImageObject, member), sizeof(ImageObject::member.data)}

const CachedField kCachedFields[] = {
    IHL_CACHED(58, modelId),
    IHL_CACHED(0x8002, kind),
    IHL_CACHED(0x800A, size),
    IHL_CACHED(134, preview),
    IHL_CACHED(0x8017, shootingTime),
    IHL_CACHED(0x8001, modelName),
    IHL_CACHED(265, record265),
    IHL_CACHED(7, rotation),
    IHL_CACHED(144, record144),
    IHL_CACHED(0x8034, parametersChanged),
};

#undef IHL_CACHED

// The set has no lock, so objects must be created, looked up and freed by one thread at a time.
std::unordered_set<const ImageObject*>& liveObjects()
{
    static std::unordered_set<const ImageObject*> objects;
    return objects;
}

}  // namespace

// The returned pointer leads into the object itself and is valid no longer than the object.
CachedSlot CachedRecordOf(ImageObject& object, uint16_t id)
{
    for (const CachedField& field : kCachedFields) {
        if (field.id == id)
            return {reinterpret_cast<uint8_t*>(&object) + field.offset, field.dataSize};
    }
    return {nullptr, 0};
}

bool IsCached(ImageObject& object, uint16_t id)
{
    const CachedSlot slot = CachedRecordOf(object, id);
    uint16_t storedId = 0;
    if (slot.record != nullptr)
        std::memcpy(&storedId, slot.record, sizeof storedId);
    return storedId != 0;
}

void ClearCachedRecord(ImageObject& object, uint16_t id)
{
    const CachedSlot slot = CachedRecordOf(object, id);
    if (slot.record != nullptr)
        std::memset(slot.record, 0, QL_PROPERTY_HEADER_SIZE + slot.dataSize);
}

void StoreCachedRecord(ImageObject& object, const uint8_t* record, uint32_t recordSize)
{
    if (record == nullptr || recordSize < QL_PROPERTY_HEADER_SIZE)
        return;
    uint16_t id = 0;
    uint32_t length = 0;
    std::memcpy(&id, record, sizeof id);
    std::memcpy(&length, record + 2, sizeof length);
    const CachedSlot slot = CachedRecordOf(object, id);
    if (slot.record == nullptr)
        return;
    // The record's own length is not taken at its word: it is cut to the bytes really passed in,
    // then to the slot. A record 265 that claims 10 bytes but carries 4 is stored with 2, and its
    // length field says 2.
    const uint32_t available = std::min<uint32_t>(length, recordSize - QL_PROPERTY_HEADER_SIZE);
    const uint32_t kept = std::min(available, slot.dataSize);
    // Cleared in full first, so that a shorter value leaves no bytes of a longer earlier one
    // behind it.
    std::memset(slot.record, 0, QL_PROPERTY_HEADER_SIZE + slot.dataSize);
    std::memcpy(slot.record, &id, sizeof id);
    std::memcpy(slot.record + 2, &kept, sizeof kept);
    std::memcpy(slot.record + QL_PROPERTY_HEADER_SIZE, record + QL_PROPERTY_HEADER_SIZE, kept);
}

// Builds the header itself from a bare value. The data must hold at least the smaller of the given
// length and the slot's size.
void SetCachedValue(ImageObject& object, uint16_t id, const void* data, uint32_t length)
{
    const CachedSlot slot = CachedRecordOf(object, id);
    if (slot.record == nullptr)
        return;
    const uint32_t kept = std::min(length, slot.dataSize);
    std::memset(slot.record, 0, QL_PROPERTY_HEADER_SIZE + slot.dataSize);
    std::memcpy(slot.record, &id, sizeof id);
    std::memcpy(slot.record + 2, &kept, sizeof kept);
    std::memcpy(slot.record + QL_PROPERTY_HEADER_SIZE, data, kept);
}

uint8_t CachedKind(const ImageObject& object)
{
    return object.kind.id != 0 ? object.kind.data[0] : 0;
}

bool IsRawKind(uint8_t kind)
{
    return kind == 1 || kind == 11 || kind == 15;
}

bool IsMovieKind(uint8_t kind)
{
    return kind == 10 || kind == 16;
}

ImageObject* NewImageObject()
{
    auto* object = static_cast<ImageObject*>(qlAllocBlock(sizeof(ImageObject)));
    if (object == nullptr)
        return nullptr;
    try {
        liveObjects().insert(object);
    } catch (...) {
        // An object that cannot be registered would be refused as a handle, so its block is given
        // back at once.
        qlFreeMem(object);
        return nullptr;
    }
    return object;
}

ImageObject* ObjectOfHandle(uintptr_t handle)
{
    auto* object = reinterpret_cast<ImageObject*>(handle);
    // The handle is compared as an address and not dereferenced, so a stale or invented value can
    // be looked up without touching its memory.
    return handle != 0 && liveObjects().count(object) != 0 ? object : nullptr;
}

uintptr_t HandleOf(const ImageObject* object)
{
    return reinterpret_cast<uintptr_t>(object);
}

// Releases the block alone; streams and the RAW object it refers to must be dealt with before this
// call.
void FreeImageObject(ImageObject* object)
{
    liveObjects().erase(object);
    qlFreeMem(object);
}

}  // namespace ihl
