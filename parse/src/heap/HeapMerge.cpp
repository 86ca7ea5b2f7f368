// Builds a new "JPGM" heap from an optional source heap and a merge list: the list's records
// replace or join the source's, sub-heaps merge level by level, and every source record the list
// does not name is carried over unchanged.
#include <cstring>
#include <vector>

#include "bundle/BundleExport.h"
#include "heap/ByteAccess.h"
#include "heap/HeapContainer.h"
#include "heap/HeapHeader.h"
#include "memory/qlHandleMemory.h"

using namespace qlheap;

namespace {

constexpr uint32_t kDefaultVersion = 0x00010002;
// Records shorter than this live in their directory entry.
constexpr uint32_t kInEntryLimit = 9;

// Pads a size to 4 bytes for kFormatU32 and to 2 for other formats: 13 becomes 16 or 14. The sum
// is 64-bit so that 0xFFFFFFFF gives 0x100000000, which a caller can refuse, and does not wrap to
// 0.
uint64_t roundedSize(uint16_t type, uint32_t size)
{
    const uint64_t s = size;
    return (type & kFormatMask) == kFormatU32 ? (s + 3) & ~uint64_t(3) : (s + 1) & ~uint64_t(1);
}

bool included(const qlHeapRequest* e)
{
    return e->found == 1;
}

// Steps over an entry and, for a sub-heap, its nested entries, leaving every flag as it is.
qlHeapRequest* skipEntry(qlHeapRequest* e)
{
    if (!isSubHeap(e->type))
        return e + 1;
    // Each nested sub-heap opens a list that its own 0 type closes, so the depth tells inner ends
    // from the one that belongs to this entry. The result lies just past that end.
    int depth = 1;
    ++e;
    while (depth > 0) {
        if (e->type == 0)
            --depth;
        else if (isSubHeap(e->type))
            ++depth;
        ++e;
    }
    return e;
}

// Reads back the record count that measureLevel stored in a sub-heap entry's destination. The
// field holds a number, not an address, and means this only after that pass.
uint16_t subHeapCount(const qlHeapRequest* e)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(e->destination));
}

// Bytes a sub-heap takes in its parent: its data, 10 per directory entry and 6 more, the last 4 of
// which hold the data size. 100 data bytes and 3 records need 136, with the size word at 132.
uint64_t subHeapSpace(uint64_t dataSize, uint64_t count)
{
    return dataSize + 10 * count + 6;
}

// A borrowed view of one source level. Directory offsets count from base, so a sub-heap is viewed
// by moving base to its first byte.
struct Source {
    const uint8_t* base = nullptr;
    uint32_t length = 0;
    bool present = false;
};

qlInternalStatus lookUp(qlHeapDirectoryCopy& directory, uint16_t type, qlHeapEntryInfo* info, bool* found)
{
    const uint16_t set[] = {1, type};
    uint16_t index = 0;
    const qlInternalStatus s = qlHeapDirFind(&directory.handle, 1, set, &index, info);
    *found = s == 0;
    return s == qlstatus::kNotFound ? 0 : s;
}

// Data size S and entry count C of the heap a level of the list will make.
qlInternalStatus measureLevel(const Source& source, bool bigEndian, qlHeapRequest** list, int64_t* dataSize,
                              uint64_t* count)
{
    qlHeapDirectoryCopy directory;
    int64_t S = 0;
    uint64_t C = 0;
    if (source.present) {
        if (const qlInternalStatus s = qlCopyHeapDirectory(source.base, source.length, bigEndian, &directory))
            return s;
        // Starts from the source level's totals, which each included entry then corrects. In a
        // 200-byte data area, replacing a 40-byte record by one of 51 bytes, rounded to 52, gives
        // 200 - 40 + 52 = 212.
        S = directory.directoryOffset;
        C = directory.count;
    }
    qlHeapRequest* e = *list;
    while (e->type != 0) {
        if (!included(e)) {
            e = skipEntry(e);
            continue;
        }
        qlHeapEntryInfo info{};
        bool present = false;
        if (source.present)
            if (const qlInternalStatus s = lookUp(directory, e->type, &info, &present))
                return s;
        if (isSubHeap(e->type)) {
            // Stepping past the entry puts e on the nested list. The recursive call leaves it
            // behind that list's end, ready for the next sibling.
            qlHeapRequest* subHeap = e++;
            const Source inner{present ? source.base + info.offset : nullptr, present ? info.length : 0, present};
            int64_t subSize = 0;
            uint64_t subCount = 0;
            if (const qlInternalStatus s = measureLevel(inner, bigEndian, &e, &subSize, &subCount))
                return s;
            // Keeps both totals within a 16-bit count and a 32-bit size, so the casts below and in
            // subHeapCount lose nothing.
            if (subCount > 0xFFFF || subSize > 0xFFFFFFFFll)
                return qlstatus::kNoRoom;
            // The results go into the caller's own list for the building pass to read, overwriting
            // the sub-heap entry's destination and size.
            subHeap->destination = reinterpret_cast<void*>(static_cast<uintptr_t>(subCount));
            subHeap->size = static_cast<uint32_t>(subSize);
            if (present) {
                // The source's record is already in C, and its length covers old data and
                // directory together, so the whole new space replaces it. The record stays even
                // when the result is empty.
                S += static_cast<int64_t>(subHeapSpace(subSize, subCount)) - info.length;
            } else if (subCount != 0) {
                C += 1;
                S += static_cast<int64_t>(subHeapSpace(subSize, subCount));
            }
            continue;
        }
        // A record held in its directory entry takes no room in the data area, so there is nothing
        // to give back.
        if (present && !isInEntry(info.storage))
            S -= info.length;
        if (!present)
            C += 1;
        const uint64_t rounded = roundedSize(e->type, e->size);
        if (e->size >= kInEntryLimit)
            S += static_cast<int64_t>(rounded);
        ++e;
    }
    // S is signed so that source records longer in sum than their data area show up as a negative
    // total before anything is allocated.
    if (S < 0 || S > 0xFFFFFFFFll)
        return qlstatus::kBadDirectory;
    *dataSize = S;
    *count = C;
    *list = e + 1;
    return 0;
}

// Swaps the 16-bit and 32-bit formats and leaves the rest as bytes. It runs on the copy in the
// heap, so the caller's data keeps its order.
void toHeapOrder(uint16_t type, uint8_t* data, uint32_t length, bool bigEndian)
{
    if ((type & kFormatMask) == kFormatU16)
        qlSwapElements(data, length, 2, bigEndian);
    else if ((type & kFormatMask) == kFormatU32)
        qlSwapElements(data, length, 4, bigEndian);
}

}  // namespace

// Takes a slot from the directory, writes its entry, then copies the data and puts it in heap
// order. With a null destination the slot is still made, but no data is copied.
qlInternalStatus qlHeapPutRecord(uint8_t* heapBase, qlHeapDirectory* h, bool bigEndian, const qlHeapRequest* entry)
{
    uint16_t index = 0;
    qlHeapEntryInfo slot{};
    const bool inEntry = entry->size < kInEntryLimit;
    qlInternalStatus s;
    if (inEntry) {
        slot.storage = kInEntry;
        s = qlHeapDirAllocateInEntry(h, entry->size, &index, &slot);
    } else {
        const uint64_t rounded = roundedSize(entry->type, entry->size);
        if (rounded > 0xFFFFFFFFull)
            return qlstatus::kNoRoom;
        s = qlHeapDirAllocate(h, static_cast<uint32_t>(rounded), &index, &slot);
    }
    if (s != 0)
        return s;
    const qlHeapEntryInfo record{static_cast<uint16_t>(entry->type & kIdMask), inEntry ? kInEntry : uint16_t(0),
                                 slot.length, slot.offset};
    qlHeapDirSetEntry(h, index, &record);
    const uint32_t copied = entry->size < slot.length ? entry->size : slot.length;
    uint8_t* place = heapBase + slot.offset;
    // Clears the entry's 8 bytes first, so a 2-byte value is followed by six zeros.
    if (inEntry)
        std::memset(place, 0, 8);
    if (entry->destination && copied) {
        std::memcpy(place, entry->destination, copied);
        toHeapOrder(entry->type, place, copied, bigEndian);
    }
    return 0;
}

// Builds a sub-heap from the list alone, calling itself for nested ones. measureLevel must have
// filled in the count and size, since they place the directory before a record is added. The list
// moves past this sub-heap's end on success and stays put on failure.
qlInternalStatus qlHeapBuildSubHeap(uint8_t* heapBase, qlHeapDirectory* parent, bool bigEndian, qlHeapRequest** list)
{
    qlHeapRequest* subHeap = *list;
    const uint16_t count = subHeapCount(subHeap);
    const uint32_t dataSize = subHeap->size;
    const uint64_t space = subHeapSpace(dataSize, count);
    if (space > 0xFFFFFFFFull)
        return qlstatus::kNoRoom;
    uint16_t index = 0;
    qlHeapEntryInfo slot{};
    if (const qlInternalStatus s = qlHeapDirAllocate(parent, static_cast<uint32_t>(space), &index, &slot))
        return s;
    const qlHeapEntryInfo record{static_cast<uint16_t>(subHeap->type & kIdMask), 0, slot.length, slot.offset};
    qlHeapDirSetEntry(parent, index, &record);
    uint8_t* base = heapBase + slot.offset;
    // The closing word is the directory's distance from the sub-heap's start. It equals the data
    // size because the directory directly follows the data.
    qlStore32(base + space - 4, dataSize, bigEndian);
    qlHeapDirectory h{};
    qlHeapDirInit(base + dataSize, count, dataSize, &h);
    qlHeapRequest* e = subHeap + 1;
    qlInternalStatus status = 0;
    while (e->type != 0 && status == 0) {
        if (!included(e)) {
            e = skipEntry(e);
        } else if (isSubHeap(e->type)) {
            // measureLevel counted no entry for an empty sub-heap that the source lacks, so none
            // may be made here.
            if (subHeapCount(e) != 0)
                status = qlHeapBuildSubHeap(base, &h, bigEndian, &e);
            else
                e = skipEntry(e);
        } else {
            status = qlHeapPutRecord(base, &h, bigEndian, e);
            ++e;
        }
    }
    if (status != 0)
        return status;
    qlHeapDirSetByteOrder(&h, bigEndian ? 1 : 0);
    *list = e + 1;
    return 0;
}

namespace {

// Source records that no included entry of this level names come over byte for byte.
qlInternalStatus carryOver(uint8_t* heapBase, qlHeapDirectory* h, const Source& source,
                           qlHeapDirectoryCopy& directory, const std::vector<uint16_t>& named)
{
    // Positions start at 1. With 65535 entries the 16-bit counter wraps to 0 after the last one,
    // and the second test ends the loop.
    for (uint16_t i = 1; i <= directory.count && i != 0; ++i) {
        qlHeapEntryInfo info{};
        qlHeapDirGetEntry(&directory.handle, i, &info);
        if (info.id <= kFreeId)
            continue;
        bool isNamed = false;
        for (uint16_t t : named)
            isNamed = isNamed || (t & kIdMask) == info.id;
        if (isNamed)
            continue;
        uint16_t index = 0;
        qlHeapEntryInfo slot{};
        qlInternalStatus s;
        if (isInEntry(info.storage)) {
            slot.storage = info.storage;
            s = qlHeapDirAllocateInEntry(h, 8, &index, &slot);
        } else {
            s = qlHeapDirAllocate(h, info.length, &index, &slot);
        }
        if (s != 0)
            return s;
        const qlHeapEntryInfo record{info.id, info.storage, slot.length, slot.offset};
        qlHeapDirSetEntry(h, index, &record);
        const uint32_t copied = info.length < slot.length ? info.length : slot.length;
        // No swapping is needed, as the new heap takes the source's byte order. An unnamed
        // sub-heap moves whole, since the offsets inside it count from its own start.
        std::memcpy(heapBase + slot.offset, source.base + info.offset, copied);
    }
    return 0;
}

// Walks the list as measureLevel did and fills the space that pass worked out. Both must treat
// each kind of entry alike, or the records will not match the slots and data area set aside for
// them.
qlInternalStatus buildLevel(uint8_t* heapBase, qlHeapDirectory* h, bool bigEndian, const Source& source,
                            qlHeapRequest** list)
{
    qlHeapDirectoryCopy directory;
    if (source.present)
        if (const qlInternalStatus s = qlCopyHeapDirectory(source.base, source.length, bigEndian, &directory))
            return s;
    std::vector<uint16_t> named;
    qlHeapRequest* e = *list;
    while (e->type != 0) {
        if (!included(e)) {
            e = skipEntry(e);
            continue;
        }
        // Noted for carryOver, which would otherwise add the source's old record beside its
        // replacement.
        named.push_back(e->type);
        qlHeapEntryInfo info{};
        bool present = false;
        if (source.present)
            if (const qlInternalStatus s = lookUp(directory, e->type, &info, &present))
                return s;
        if (!isSubHeap(e->type)) {
            if (const qlInternalStatus s = qlHeapPutRecord(heapBase, h, bigEndian, e))
                return s;
            ++e;
        } else if (present) {
            // Sets up the sub-heap as qlHeapBuildSubHeap does, but recurses with the matching
            // source level so that its unnamed records are carried along. A count of 0 is built
            // too, because measureLevel kept that entry.
            const uint16_t count = subHeapCount(e);
            const uint32_t dataSize = e->size;
            const uint64_t space = subHeapSpace(dataSize, count);
            uint16_t index = 0;
            qlHeapEntryInfo slot{};
            if (space > 0xFFFFFFFFull)
                return qlstatus::kNoRoom;
            if (const qlInternalStatus s = qlHeapDirAllocate(h, static_cast<uint32_t>(space), &index, &slot))
                return s;
            const qlHeapEntryInfo record{static_cast<uint16_t>(e->type & kIdMask), 0, slot.length, slot.offset};
            qlHeapDirSetEntry(h, index, &record);
            uint8_t* base = heapBase + slot.offset;
            qlStore32(base + space - 4, dataSize, bigEndian);
            qlHeapDirectory inner{};
            qlHeapDirInit(base + dataSize, count, dataSize, &inner);
            ++e;
            const Source innerSource{source.base + info.offset, info.length, true};
            if (const qlInternalStatus s = buildLevel(base, &inner, bigEndian, innerSource, &e))
                return s;
        } else if (subHeapCount(e) != 0) {
            if (const qlInternalStatus s = qlHeapBuildSubHeap(heapBase, h, bigEndian, &e))
                return s;
        } else {
            e = skipEntry(e);
        }
    }
    if (source.present)
        if (const qlInternalStatus s = carryOver(heapBase, h, source, directory, named))
            return s;
    qlHeapDirSetByteOrder(h, bigEndian ? 1 : 0);
    *list = e + 1;
    return 0;
}

}  // namespace

// Measures first, then allocates the image once and fills it, so the block never has to grow. A
// null source gives a little-endian heap made from the list alone.
PANOQUILT_EXPORT int32_t qlParseMergePropertiesIntoHeapObject(qlPropHeapObject* source, qlHeapRequest* mergeList,
                                                               qlPropHeapObject* out)
{
    if (!mergeList || !out)
        return qlstatus::kExportBadArgument;
    const bool bigEndian = source && source->byteOrder == 1;
    const Source root{source ? source->heapData : nullptr, source ? source->heapLength : 0, source != nullptr};
    if (source && !source->heapData)
        return qlstatus::kExportBadArgument;

    qlHeapRequest* e = mergeList;
    int64_t dataSize = 0;
    uint64_t count = 0;
    if (const qlInternalStatus s = measureLevel(root, bigEndian, &e, &dataSize, &count))
        return qlMapStatus(s);
    // The 32 is the 26-byte file header and the 6 bytes that close the root heap beyond its
    // 10-byte entries.
    const uint64_t total = uint64_t(dataSize) + 10 * count + 32;
    if (count > 0xFFFF || total > 0xFFFFFFFFull)
        return qlMapStatus(qlstatus::kNoRoom);
    auto* block = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(total)));
    if (!block)
        return qlMapStatus(qlstatus::kNoMemory);

    const uint32_t version = source ? source->version : kDefaultVersion;
    std::memcpy(block, bigEndian ? "MM" : "II", 2);
    qlStore32(block + 2, kHeaderSize, bigEndian);
    std::memcpy(block + 6, "HEAPJPGM", 8);
    qlStore32(block + 14, version, bigEndian);
    uint8_t* heapBase = block + kHeaderSize;
    const auto S = static_cast<uint32_t>(dataSize);
    const auto C = static_cast<uint16_t>(count);
    qlHeapDirectory h{};
    qlHeapDirInit(heapBase + S, C, S, &h);
    qlStore32(heapBase + S + qlHeapTableSize(C), S, bigEndian);

    *out = qlPropHeapObject{};
    // The descriptor is complete before the records go in, so it holds the block even when
    // buildLevel fails.
    out->image = block;
    out->headerLength = kHeaderSize;
    out->version = version;
    std::memcpy(out->heapType, "JPGM", 5);
    out->heapData = heapBase;
    out->heapLength = S + 10u * C + 6;
    out->byteOrder = bigEndian ? 1 : 0;

    // Measuring left e past the end of the list, so building starts again from its head.
    e = mergeList;
    return qlMapStatus(buildLevel(heapBase, &h, bigEndian, root, &e));
}
