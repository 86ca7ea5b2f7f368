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
    auto pointAt = [](qlHeapRequest* r, uint8_t* record, uint32_t size) {
        const bool wanted = r->found != 0;
        r->found = 0;
        if (wanted && size != 0) {
            r->destination = record;
            r->size = size;
            r->found = 1;
        }
    };
    return qlWalkHeapRecords(base, length, bigEndian, cursor, pointAt);
}

}  // namespace

PANOQUILT_EXPORT uint16_t _GetHeapRecordEntryPtr(qlPropHeapObject heap, qlHeapRequest** cursor)
{
    if (!cursor || !*cursor || !heap.heapData)
        return qlstatus::kBadArgument;
    return locate(heap.heapData, heap.heapLength, heap.byteOrder == 1, cursor);
}
