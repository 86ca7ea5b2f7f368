// The heap-record locator of the property writer: like the heap reader, but it hands out where
// each record lives inside the heap instead of a copy, so that the writer can change it in place.
// The directory is read on a converted copy, so a failure leaves the heap image as it was.
#include "bundle/BundleExport.h"
#include "heap/HeapContainer.h"
#include "qlParse.h"

using namespace qlheap;

namespace {

qlInternalStatus locate(uint8_t* base, uint32_t length, bool bigEndian, qlHeapRequest** cursor)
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
            if (isSubHeap(r->type)) {
                r = qlSkipNestedRequests(r);
            } else {
                r->found = 0;
                ++r;
            }
            continue;
        }
        if (s != 0)
            return s;
        // Every record the directory names lies inside its heap (the copy was validated).
        if (isSubHeap(r->type)) {
            r->found = 1;
            *cursor = r + 1;
            if (const qlInternalStatus inner = locate(base + info.offset, info.length, bigEndian, cursor))
                return inner;
            r = *cursor;
            continue;
        }
        const bool wanted = r->found != 0;
        r->found = 0;
        if (wanted && info.length != 0) {
            r->destination = base + info.offset;
            r->size = info.length;
            r->found = 1;
        }
        ++r;
    }
    *cursor = r + 1;
    return 0;
}

}  // namespace

PANOQUILT_EXPORT uint16_t _GetHeapRecordEntryPtr(qlPropHeapObject heap, qlHeapRequest** cursor)
{
    if (!cursor || !*cursor || !heap.heapData)
        return qlstatus::kBadArgument;
    return locate(heap.heapData, heap.heapLength, heap.byteOrder == 1, cursor);
}
