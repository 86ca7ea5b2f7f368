// Reading records out of a VKF heap by request lists, freeing heap images, and merging new
// records into a new "JPGM" heap.
#pragma once

#include <cstdint>

#include "heap/HeapDirectory.h"
#include "qlParseRecords.h"

namespace qlheap {
constexpr uint16_t kFormatMask = 0x3800;
constexpr uint16_t kFormatBytes = 0x0000;
constexpr uint16_t kFormatText = 0x0800;
constexpr uint16_t kFormatU16 = 0x1000;
constexpr uint16_t kFormatU32 = 0x1800;
constexpr uint16_t kFormatStruct = 0x2000;

inline bool isSubHeap(uint16_t type)
{
    const uint16_t f = type & kFormatMask;
    return f == 0x2800 || f == 0x3000;
}
}  // namespace qlheap

// Walks a request list against the heap at base (length N); advances *list past its 0 entry.
// The heap's directory is read on a converted copy, so the heap image is never changed.
qlInternalStatus qlWalkHeap(const uint8_t* base, uint32_t length, bool bigEndian, qlHeapRequest** list);

// Marks a sub-heap request and all its nested requests not found; returns the request after
// their matching 0 entry.
qlHeapRequest* qlSkipNestedRequests(qlHeapRequest* subHeapRequest);

// A converted, validated copy of the directory of the heap at base (length N).
struct qlHeapDirectoryCopy {
    uint8_t* table = nullptr;  // handle-memory block
    qlHeapDirectory handle{};
    uint32_t directoryOffset = 0;
    uint16_t count = 0;

    qlHeapDirectoryCopy() = default;
    qlHeapDirectoryCopy(const qlHeapDirectoryCopy&) = delete;
    qlHeapDirectoryCopy& operator=(const qlHeapDirectoryCopy&) = delete;
    ~qlHeapDirectoryCopy();
};
qlInternalStatus qlCopyHeapDirectory(const uint8_t* base, uint32_t length, bool bigEndian, qlHeapDirectoryCopy* out);

// Walks a request list against the heap at base (length N), handing each found record to
// leaf(request, record start, record length) and walking into sub-heaps; requests of records the
// heap lacks are marked not found. Advances *cursor past the list's 0 entry. Every record the
// directory names lies inside its heap: the directory copy was validated.
template <class Byte, class Leaf>
qlInternalStatus qlWalkHeapRecords(Byte* base, uint32_t length, bool bigEndian, qlHeapRequest** cursor, Leaf& leaf)
{
    qlHeapDirectoryCopy directory;
    if (const qlInternalStatus s = qlCopyHeapDirectory(base, length, bigEndian, &directory))
        return s;
    qlHeapRequest* r = *cursor;
    while (r->type != 0) {
        const uint16_t set[] = {1, r->type};
        uint16_t index = 0;
        qlHeapEntryInfo info{};
        const qlInternalStatus s = qlHeapDirFind(&directory.handle, 1, set, &index, &info);
        if (s == qlstatus::kNotFound) {
            if (qlheap::isSubHeap(r->type)) {
                r = qlSkipNestedRequests(r);
            } else {
                r->found = 0;
                ++r;
            }
            continue;
        }
        if (s != 0)
            return s;
        if (qlheap::isSubHeap(r->type)) {
            r->found = 1;
            *cursor = r + 1;
            if (const qlInternalStatus inner =
                    qlWalkHeapRecords(base + info.offset, info.length, bigEndian, cursor, leaf))
                return inner;
            r = *cursor;
            continue;
        }
        leaf(r, base + info.offset, info.length);
        ++r;
    }
    *cursor = r + 1;
    return 0;
}

extern "C" {
int32_t qlParseHeapObject(qlPropHeapObject heap, qlHeapRequest* list);
int32_t qlParseFreeHeapObject(qlPropHeapObject heap);
int32_t qlParseMergePropertiesIntoHeapObject(qlPropHeapObject* source, qlHeapRequest* mergeList,
                                             qlPropHeapObject* out);
}
