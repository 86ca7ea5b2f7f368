/*
 * Turns a flat list of request items into an Exif block in two passes that must agree byte for
 * byte. qlCreateExifBuffer sizes the chained IFDs with qlSizeIfdItems, allocates once, and lets
 * qlWriteIfdItems fill the block. The writer sizes each IFD again before placing it, because the
 * entry table comes before the out-of-line data and its length depends on the entry count. Both
 * passes recurse into sub-IFDs and leave the cursor on the item that ended the IFD. Writing also
 * changes the caller's reserve and sub-IFD items.
 */
#include "exif/ExifSerializer.h"

#include <cstring>

#include "memory/qlHandleMemory.h"
#include "bundle/BundleExport.h"
#include "bytes/qlByteOrder.h"

using namespace qlexifitem;

namespace {

// An entry is tag (2), type (2), count (4) and, at byte 8, a 4-byte field with the value itself or
// its offset.
constexpr uint32_t kEntrySize = 12;
constexpr uint32_t kIfdOverhead = 6;  // the count word and the next-IFD offset
constexpr uint32_t kHeaderSize = 14;  // identifier (6) and TIFF header (8)
// Sizes are kept well inside 32 bits so that offsets in the block never wrap.
constexpr uint64_t kMaxBlock = 0x7FFFFFFF;

// Bytes per element, or 0 for a type the serializer does not write.
uint32_t unitOf(uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 7:
        return 1;
    case 3:
        return 2;
    case 4:
    case 9:
        return 4;
    case 5:
    case 10:
        return 8;
    default:
        return 0;
    }
}

// Rounds the capacity down to whole elements: a SHORT item of 5 bytes gives 4 and is written with
// a count of 2. The type must be one unitOf knows, or the remainder divides by zero; the size pass
// rejects other types first.
uint32_t valueSize(const qlExifPropRequest& item)
{
    const uint32_t unit = unitOf(item.type);
    return item.capacity - item.capacity % unit;
}

// The value's bytes from host order into the block's order.
void putValue(uint8_t order, const qlExifPropRequest& item, uint32_t size, uint8_t* p)
{
    const auto* src = static_cast<const uint8_t*>(item.data);
    const uint32_t unit = unitOf(item.type);
    if (size == 0)
        return;
    if (unit == 1) {
        std::memcpy(p, src, size);
        return;
    }
    // A rational has a unit of 8 but is two 32-bit numbers, so it is stored word by word;
    // reversing all 8 bytes would exchange numerator and denominator.
    const uint32_t word = unit == 2 ? 2 : 4;
    for (uint32_t i = 0; i < size; i += word) {
        if (word == 2) {
            uint16_t v;
            std::memcpy(&v, src + i, 2);
            qlStore16(p + i, v, order != 0);
        } else {
            uint32_t v;
            std::memcpy(&v, src + i, 4);
            qlStore32(p + i, v, order != 0);
        }
    }
}

// Fills the first 8 bytes only; the caller stores the value or its offset at byte 8.
void putEntry(uint8_t order, uint8_t* p, uint16_t tag, uint16_t type, uint32_t count)
{
    qlStore16(p, tag, order != 0);
    qlStore16(p + 2, type, order != 0);
    qlStore32(p + 4, count, order != 0);
}

// Copies an end item's trailer and marks it with the IFD's own offset: the maker-note footer.
void putTrailer(uint8_t order, const qlExifPropRequest& end, uint32_t ifdOffset, uint8_t* p)
{
    // An end item without data still takes its capacity in the layout, since both passes count it.
    if (!end.data || end.capacity == 0)
        return;
    std::memcpy(p, end.data, end.capacity);
    if (end.capacity >= 8)
        qlStore32(p + 4, ifdOffset, order != 0);
}

uint32_t ifdSize(uint32_t n, uint32_t data)
{
    return kEntrySize * n + kIfdOverhead + data;
}

}  // namespace

// Sums are kept in 64 bits and checked against kMaxBlock as they grow, so the narrowing at the end
// loses nothing. The count and size are set only on success.
qlInternalStatus qlSizeIfdItems(const qlExifPropRequest** cursor, uint32_t* entryCount, uint32_t* dataSize)
{
    uint64_t n = 0;
    uint64_t S = 0;
    for (const qlExifPropRequest* item = *cursor;; ++item) {
        switch (item->kind) {
        case kValue: {
            // A value item with tag 0 is left out; the writer repeats this test, which keeps the
            // two passes equal.
            if (item->tag == 0)
                break;
            if (unitOf(item->type) == 0 || (!item->data && item->capacity))
                return qlstatus::kBadArgument;
            const uint32_t size = valueSize(*item);
            ++n;
            // Values of up to 4 bytes sit in the entry itself: two SHORTs add no data, three add 6
            // bytes.
            if (size > 4)
                S += size;
            break;
        }
        case kReserve:
            ++n;
            // For a reserve item, data is not a pointer but the number of bytes to set aside.
            S += reinterpret_cast<uintptr_t>(item->data);
            break;
        case kSubIfd: {
            ++n;
            const qlExifPropRequest* sub = item + 1;
            uint32_t subN = 0;
            uint32_t subData = 0;
            if (const qlInternalStatus s = qlSizeIfdItems(&sub, &subN, &subData))
                return s;
            // A sub-IFD must close with its own end kind; a chained IFD or the end of the list
            // inside it is refused.
            if (sub->kind != kEndSubIfd)
                return qlstatus::kBadArgument;
            S += uint64_t(ifdSize(subN, subData));
            item = sub;
            break;
        }
        case kEnd:
        case kEndSubIfd:
            S += item->capacity;
            *cursor = item;
            // The count is stored as a 16-bit word, which limits n; the second test bounds the
            // whole IFD, 6 + 12n + S.
            if (n > 0xFFFF || ifdSize(0, 0) + kEntrySize * n + S > kMaxBlock)
                return qlstatus::kBadArgument;
            *entryCount = static_cast<uint32_t>(n);
            *dataSize = static_cast<uint32_t>(S);
            return 0;
        case kNextIfd:
            // One pad byte makes the data even before the trailer is added. The writer pads by the
            // parity of the file offset instead, which gives the same result when the IFD starts
            // at an even offset.
            S += (S & 1) + item->capacity;
            *cursor = item;
            if (n > 0xFFFF || ifdSize(0, 0) + kEntrySize * n + S > kMaxBlock)
                return qlstatus::kBadArgument;
            *entryCount = static_cast<uint32_t>(n);
            *dataSize = static_cast<uint32_t>(S);
            return 0;
        case kSkip:
            break;
        default:
            return qlstatus::kBadArgument;
        }
        if (S > kMaxBlock)
            return qlstatus::kBadArgument;
    }
}

qlInternalStatus qlWriteIfdItems(uint8_t order, qlExifPropRequest** cursor, uint32_t offset, uint8_t* out,
                                 uint32_t* written)
{
    uint32_t total = 0;
    for (;;) {
        const qlExifPropRequest* sizing = *cursor;
        uint32_t n = 0;
        uint32_t S = 0;
        // Sizing uses a copy of the cursor and has to come before the items are written: a reserve
        // item's data is still a size here and becomes an offset below.
        if (const qlInternalStatus s = qlSizeIfdItems(&sizing, &n, &S))
            return s;
        const uint32_t size = ifdSize(n, S);
        qlStore16(out, static_cast<uint16_t>(n), order != 0);
        uint8_t* entry = out + 2;
        uint8_t* data = out + kEntrySize * n + kIfdOverhead;
        uint32_t DO = offset + kEntrySize * n + kIfdOverhead;
        qlExifPropRequest* item = *cursor;
        bool chained = false;
        for (;; ++item) {
            if (item->kind == kValue) {
                if (item->tag == 0)
                    continue;
                const uint32_t vs = valueSize(*item);
                putEntry(order, entry, item->tag, item->type, vs / unitOf(item->type));
                if (vs > 4) {
                    putValue(order, *item, vs, data);
                    qlStore32(entry + 8, DO, order != 0);
                    data += vs;
                    DO += vs;
                } else {
                    putValue(order, *item, vs, entry + 8);
                }
                entry += kEntrySize;
            } else if (item->kind == kReserve) {
                const auto reserve = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item->data));
                putEntry(order, entry, item->tag, item->type, item->capacity);
                qlStore32(entry + 8, DO, order != 0);
                // Hands the caller the offset of the reserved area, counted from the TIFF header.
                // The size is gone after this, so the same list cannot be serialized again unless
                // it is reset.
                item->data = reinterpret_cast<void*>(static_cast<uintptr_t>(DO));
                entry += kEntrySize;
                data += reserve;
                DO += reserve;
            } else if (item->kind == kSubIfd) {
                qlExifPropRequest* sub = item + 1;
                uint32_t subSize = 0;
                // DO and data name the same byte, one as an offset and one as an address, so the
                // nested IFD starts right where the parent's data has got to.
                if (const qlInternalStatus s = qlWriteIfdItems(order, &sub, DO, data, &subSize))
                    return s;
                // Without a count from the caller, the entry's count becomes the byte size of the
                // sub-IFD.
                if (item->capacity == 0)
                    item->capacity = subSize;
                putEntry(order, entry, item->tag, item->type, item->capacity);
                qlStore32(entry + 8, DO, order != 0);
                entry += kEntrySize;
                data += subSize;
                DO += subSize;
                item = sub;
            } else if (item->kind == kNextIfd) {
                if (DO & 1) {
                    ++data;
                    ++DO;
                }
                // All n entries are written, so entry now points at the next-IFD field. With one
                // 5-byte value at offset 8 and no trailer, DO goes from 26 to 31, is padded to 32,
                // and 32 is stored here.
                qlStore32(entry, DO + item->capacity, order != 0);
                chained = true;
                break;
            } else if (item->kind == kEnd || item->kind == kEndSubIfd) {
                break;
            }
        }
        putTrailer(order, *item, offset, data);
        DO += item->capacity;
        // Catches any difference between the two passes before the cursor moves on.
        if (DO != offset + size)
            return qlstatus::kInconsistent;
        total += size;
        *cursor = item;
        if (!chained) {
            *written = total;
            return 0;
        }
        ++*cursor;
        out += size;
        offset += size;
    }
}

int32_t qlCreateExifBuffer(qlExifPropRequest* items, qlExifPropBuffer* out, uint16_t identifierKind, uint8_t order)
{
    if (!items || !out)
        return qlstatus::kExportBadArgument;
    uint64_t total = 0;
    // Each sizing stops on the item that ended its IFD, so the loop step moves to the first item
    // of the next one.
    for (const qlExifPropRequest* cursor = items;; ++cursor) {
        uint32_t n = 0;
        uint32_t S = 0;
        if (const qlInternalStatus s = qlSizeIfdItems(&cursor, &n, &S))
            return qlMapStatus(s);
        total += ifdSize(n, S);
        if (total + kHeaderSize > kMaxBlock)
            return qlstatus::kExportBadArgument;
        if (cursor->kind != kNextIfd)
            break;
    }
    // From here on a failure leaves the output zeroed; the argument errors above leave it
    // untouched.
    std::memset(out, 0, sizeof *out);
    auto* block = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(total + kHeaderSize)));
    if (!block)
        return qlstatus::kExportNoMemory;
    std::memcpy(block, identifierKind == 1 ? "LoLe" : "Exif", 4);
    uint8_t* tiff = block + 6;
    tiff[0] = tiff[1] = order ? 'M' : 'I';
    qlStore16(tiff + 2, 42, order != 0);
    qlStore32(tiff + 4, 8, order != 0);
    const uint8_t byteOrder = order ? 1 : 0;
    qlExifPropRequest* cursor = items;
    uint32_t written = 0;
    qlInternalStatus s = qlWriteIfdItems(byteOrder, &cursor, 8, tiff + 8, &written);
    if (s == 0 && written != total)
        s = qlstatus::kInconsistent;
    if (s != 0) {
        qlFreeMem(block);
        return qlMapStatus(s);
    }
    out->data = block;
    out->markerPosition = 0;
    out->tiff = tiff;
    out->tiffLength = static_cast<uint32_t>(total + 8);
    out->byteOrder = byteOrder;
    out->ifd0Offset = 8;
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseCreateExifProperty(qlExifPropRequest* items, qlExifPropBuffer* out,
                                                   uint16_t identifierKind)
{
    return qlCreateExifBuffer(items, out, identifierKind, 0);
}
