/*
 * Answers request lists from a heap: the directory is copied into handle memory, turned
 * little-endian and validated, and the walker in the header looks up each request in that copy.
 * Found records go to a leaf callback, which copies or measures them. A list ends with a type 0
 * entry, and a sub-heap request is followed directly by its own nested list with its own 0 entry.
 * Numeric records are converted in the caller's buffer, not in the heap.
 */
#include "heap/HeapContainer.h"

#include <cstring>

#include "bundle/BundleExport.h"
#include "heap/ByteAccess.h"
#include "memory/qlHandleMemory.h"

using namespace qlheap;

qlHeapDirectoryCopy::~qlHeapDirectoryCopy()
{
    qlFreeMem(table);
}

qlInternalStatus qlCopyHeapDirectory(const uint8_t* base, uint32_t length, bool bigEndian, qlHeapDirectoryCopy* out)
{
    if (!base || length < 6)
        return qlstatus::kBadDirectory;
    const uint32_t directoryOffset = qlLoad32(base + length - 4, bigEndian);
    // The last 6 bytes must hold at least a 2-byte count and the 4-byte offset word; the length
    // check above keeps this subtraction from wrapping.
    if (directoryOffset > length - 6)
        return qlstatus::kBadDirectory;
    const uint16_t count = qlLoad16(base + directoryOffset, bigEndian);
    const uint32_t tableSize = qlHeapTableSize(count);
    // The sum is 64-bit so a huge offset cannot wrap. Two entries make a 22-byte table; at offset
    // 10, with the trailing word, the heap must be at least 36 bytes long.
    if (uint64_t(tableSize) + directoryOffset + 4 > length)
        return qlstatus::kBadDirectory;
    out->table = static_cast<uint8_t*>(qlAllocBlock(tableSize));
    if (!out->table)
        return qlstatus::kNoMemory;
    std::memcpy(out->table, base + directoryOffset, tableSize);
    out->handle = qlHeapDirectory{out->table, directoryOffset, 0};
    out->directoryOffset = directoryOffset;
    out->count = count;
    // The block already belongs to out, so its destructor frees it on this failure too.
    if (const qlInternalStatus s = qlHeapDirAttach(&out->handle, bigEndian ? 1 : 0, 0, tableSize))
        return s;
    return qlHeapDirValidate(&out->handle, directoryOffset);
}

qlHeapRequest* qlSkipNestedRequests(qlHeapRequest* r)
{
    // Depth counts the lists still open. For sub-heap, A, sub-heap, B, 0, C, 0 it goes 1, 2 at the
    // inner sub-heap, 1 after B's 0, and 0 after C's, so the entry behind that is returned.
    r->found = 0;
    int depth = 1;
    ++r;
    while (depth > 0) {
        if (r->type == 0) {
            --depth;
        } else {
            r->found = 0;
            if (isSubHeap(r->type))
                ++depth;
        }
        ++r;
    }
    return r;
}

namespace {

void convertElements(uint16_t type, uint8_t* data, uint32_t length, bool bigEndian)
{
    const uint16_t format = type & kFormatMask;
    if (format == kFormatU16)
        qlSwapElements(data, length, 2, bigEndian);
    else if (format == kFormatU32)
        qlSwapElements(data, length, 4, bigEndian);
}

// On entry size is the capacity, on return a byte count. A zero size with a destination means the
// destination is a pointer that receives a new block the caller must free.
void deliver(qlHeapRequest* r, const uint8_t* data, uint32_t length, bool bigEndian)
{
    const uint16_t format = r->type & kFormatMask;
    if (r->size != 0 && r->destination) {
        // Size later reports the copied bytes, not the record's full length. A 20-byte text in a
        // 10-byte buffer keeps 6 characters, then three dots and the terminator.
        const uint32_t copied = length < r->size ? length : r->size;
        auto* destination = static_cast<uint8_t*>(r->destination);
        std::memcpy(destination, data, copied);
        convertElements(r->type, destination, copied, bigEndian);
        // A text cut short says so.
        if (format == kFormatText && r->size < length && r->size > 3)
            std::memcpy(destination + r->size - 4, "...", 4);
        r->size = copied;
    } else if (r->size == 0 && r->destination) {
        const bool copyable = format == kFormatBytes || format == kFormatText || format == kFormatU16 ||
                              format == kFormatU32;
        // When no block is made, the caller's pointer stays untouched although found and size are
        // still set.
        if (copyable && length <= 0xFFFF && length > 0) {
            if (auto* block = static_cast<uint8_t*>(qlAllocMem(length))) {
                std::memcpy(block, data, length);
                convertElements(r->type, block, length, bigEndian);
                *static_cast<void**>(r->destination) = block;
            }
        }
        r->size = length;
    } else {
        r->size = length;
    }
    r->found = 1;
}

}  // namespace

qlInternalStatus qlWalkHeap(const uint8_t* base, uint32_t length, bool bigEndian, qlHeapRequest** list)
{
    auto copyOut = [bigEndian](qlHeapRequest* r, const uint8_t* data, uint32_t size) {
        deliver(r, data, size, bigEndian);
    };
    return qlWalkHeapRecords(base, length, bigEndian, list, copyOut);
}

PANOQUILT_EXPORT int32_t qlParseHeapObject(qlPropHeapObject heap, qlHeapRequest* list)
{
    if (!list || !heap.heapData)
        return qlstatus::kExportBadArgument;
    qlHeapRequest* position = list;
    return qlMapStatus(qlWalkHeap(heap.heapData, heap.heapLength, heap.byteOrder == 1, &position));
}

PANOQUILT_EXPORT int32_t qlParseFreeHeapObject(qlPropHeapObject heap)
{
    // The descriptor is passed by value, so the caller's copy keeps its old pointers and must not
    // be used or freed again.
    if (heap.image)
        qlFreeMem(heap.image);
    return 0;
}
