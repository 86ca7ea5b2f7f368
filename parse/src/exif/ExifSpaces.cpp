/*
 * Carries out single requests against one IFD entry, either in a memory block or through a
 * buffered reader. openIfd supplies the entry table, and readValue or locateEntry then fills a
 * request from one of its entries. Reading forms copy values out in host order through
 * qlDeliverExifValue, while locating forms give the value's bytes in file order. A request that
 * cannot be met is reported by no status: the methods return early and leave its found field as it
 * was.
 */
#include "exif/ExifSpaces.h"

#include <cstring>

#include "heap/ByteAccess.h"
#include "memory/qlHandleMemory.h"
#include "tiff/TiffAccess.h"

namespace {

// unit is the width that gets byte-swapped, elements the number of such units, and bytes the full
// size in 64 bits, so that a huge count cannot wrap it past the range checks. Three rationals give
// 4, 6 and 24.
struct ValueShape {
    uint32_t unit;
    uint32_t elements;
    uint64_t bytes;
};

// How kind 1 reads a type: bytes, SHORT elements or 32-bit words (a rational is two words).
bool shapeOf(uint16_t type, uint32_t count, ValueShape* shape)
{
    switch (type) {
    case qltiff::kByte:
    case qltiff::kAscii:
    case qltiff::kUndefined:
        *shape = {1, count, count};
        return true;
    case qltiff::kShort:
        *shape = {2, count, 2ull * count};
        return true;
    case qltiff::kLong:
    case qltiff::kSLong:
        *shape = {4, count, 4ull * count};
        return true;
    case qltiff::kRational:
    case qltiff::kSRational:
        *shape = {4, 2 * count, 8ull * count};
        return true;
    default:
        return false;
    }
}

// A request is met only by an entry of exactly its own type, so a tag that may be SHORT or LONG
// needs a request for each.
bool typeMatches(const qlExifPropRequest* r, const uint8_t* entry, uint8_t order)
{
    return qlTiffGet16(entry + 2, order) == r->type;
}

// The number of units kind 1 copies: the capacity's worth, or all of them into a new block.
uint32_t unitsWanted(const qlExifPropRequest* r, const ValueShape& shape)
{
    if (r->capacity == 0)
        return shape.elements;
    const uint32_t fit = r->capacity / shape.unit;
    return fit < shape.elements ? fit : shape.elements;
}

}  // namespace

// With capacity 0, data is the address of a pointer that receives a new block; otherwise it is the
// destination buffer itself. Afterwards capacity holds the bytes delivered, so a request needs its
// original capacity back before it is used again.
void qlDeliverExifValue(qlExifPropRequest* r, uint16_t entryType, const uint8_t* value, uint32_t unit,
                        uint32_t elements, uint8_t order)
{
    if (!r->data)
        return;
    const ValueShape shape{unit, elements, uint64_t(unit) * elements};
    const uint32_t units = unitsWanted(r, shape);
    const uint32_t bytes = units * unit;
    if (bytes == 0)
        return;
    uint8_t* destination;
    if (r->capacity == 0) {
        destination = static_cast<uint8_t*>(qlAllocMem(bytes));
        if (!destination)
            return;
        *static_cast<void**>(r->data) = destination;
    } else {
        destination = static_cast<uint8_t*>(r->data);
    }
    std::memcpy(destination, value, bytes);
    // The swap is done on the copy, so the source bytes stay in file order.
    qlSwapElements(destination, bytes, unit, order == 1);
    r->found = 1;
    r->capacity = bytes;
    r->type = entryType;
}

// --- memory -------------------------------------------------------------------------------

qlInternalStatus qlMemoryExifSpace::openIfd(uint32_t offset, qlIfdView* ifd)
{
    uint16_t count = 0;
    const uint8_t* entries = qlLocateIfd(tiff_, length_, order, offset, &count);
    if (!entries)
        return qlstatus::kNotFound;
    *ifd = qlIfdView{};
    ifd->entries = entries;
    ifd->count = count;
    ifd->offset = offset;
    const uint64_t nextAt = uint64_t(offset) + 2 + qltiff::kEntrySize * count;
    // The next-IFD field follows the entries: for 3 entries at offset 8 it starts at 46 and needs
    // a block of at least 50 bytes. Without room for it, next stays null.
    ifd->next = nextAt + 4 <= length_ ? tiff_ + nextAt : nullptr;
    return 0;
}

bool qlMemoryExifSpace::readBytes(uint32_t offset, void* destination, uint32_t length)
{
    if (uint64_t(offset) + length > length_)
        return false;
    std::memcpy(destination, tiff_ + offset, length);
    return true;
}

const uint8_t* qlMemoryExifSpace::valueAt(const uint8_t* entry, uint64_t size) const
{
    if (size <= 4)
        return entry + 8;
    // shift is taken off the stored offset in signed 64-bit arithmetic, so a result below zero is
    // caught instead of wrapping.
    const int64_t offset = int64_t(qlIfdEntryValue(entry, order)) - shift;
    if (offset < 0 || uint64_t(offset) >= length_ || size > length_ || uint64_t(offset) + size > length_)
        return nullptr;
    return tiff_ + offset;
}

// Reports the entry's raw fields: capacity receives the element count, and data the value field as
// a number, not a pointer.
void qlMemoryExifSpace::locateEntry(qlExifPropRequest* r, const uint8_t* entry)
{
    const uint32_t value = qlIfdEntryValue(entry, order);
    const uint32_t count = qlTiffGet32(entry + 4, order);
    if (value > length_ || count > length_ || uint64_t(value) + count > length_)
        return;
    r->type = qlTiffGet16(entry + 2, order);
    r->capacity = count;
    r->data = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    r->found = 1;
}

void qlMemoryReadSpace::readValue(qlExifPropRequest* r, const uint8_t* entry, const qlIfdView&, uint16_t)
{
    if (!typeMatches(r, entry, order))
        return;
    ValueShape shape{};
    if (!shapeOf(r->type, qlIfdEntryCount(entry, order), &shape))
        return;
    // The whole value must lie in the block, even when the request's capacity takes only part of
    // it.
    if (const uint8_t* value = valueAt(entry, shape.bytes))
        qlDeliverExifValue(r, r->type, value, shape.unit, shape.elements, order);
}

void qlMemoryLocateSpace::readValue(qlExifPropRequest* r, const uint8_t* entry, const qlIfdView&, uint16_t)
{
    if (!typeMatches(r, entry, order))
        return;
    const uint64_t size = qlExifValueSize(r->type, qlIfdEntryCount(entry, order));
    if (size == 0 || size > 0xFFFFFFFFull)
        return;
    const uint8_t* value = valueAt(entry, size);
    if (!value)
        return;
    // The result points into the block and is not swapped, so it must not be freed or used after
    // the block is gone.
    r->data = const_cast<uint8_t*>(value);
    r->capacity = static_cast<uint32_t>(size);
    r->found = 1;
}

// --- stream -------------------------------------------------------------------------------

bool qlStreamExifSpace::readAt(uint64_t position, void* destination, uint32_t length)
{
    if (position + length > qlBufReaderLength(reader_))
        return false;
    return qlBufReaderSeekTo(reader_, position) == 0 && qlBufReaderRead(reader_, length, destination) == 0;
}

bool qlStreamExifSpace::readBytes(uint32_t offset, void* destination, uint32_t length)
{
    return readAt(uint64_t(base_) + offset, destination, length);
}

qlInternalStatus qlStreamExifSpace::openIfd(uint32_t offset, qlIfdView* ifd)
{
    const uint64_t position = uint64_t(base_) + offset;
    uint8_t countBytes[2];
    if (!readAt(position, countBytes, 2))
        return qlstatus::kNotFound;
    const uint16_t count = qlTiffGet16(countBytes, order);
    // Only the locating form sets this flag; the reading form accepts an IFD without entries.
    if (count == 0 && refuseEmptyIfd_)
        return qlstatus::kBadArgument;
    const uint32_t entriesLength = qltiff::kEntrySize * count;
    if (position + 2 + entriesLength > qlBufReaderLength(reader_))
        return qlstatus::kNotFound;
    // Four extra bytes hold the next-IFD offset behind the entries, 40 bytes in all for 3 entries.
    // Once the view is filled the block belongs to it; the failed read below frees it here.
    auto* block = static_cast<uint8_t*>(qlAllocBlock(entriesLength + 4));
    if (!block)
        return qlstatus::kNoMemory;
    if (!readAt(position + 2, block, entriesLength)) {
        qlFreeMem(block);
        return qlstatus::kNotFound;
    }
    *ifd = qlIfdView{};
    ifd->block = block;
    ifd->entries = block;
    ifd->count = count;
    ifd->offset = offset;
    // A file may end right after the entries; then there is no next IFD.
    if (readAt(position + 2 + entriesLength, block + entriesLength, 4))
        ifd->next = block + entriesLength;
    return 0;
}

void qlStreamReadSpace::readValue(qlExifPropRequest* r, const uint8_t* entry, const qlIfdView&, uint16_t)
{
    if (!typeMatches(r, entry, order))
        return;
    ValueShape shape{};
    if (!shapeOf(r->type, qlIfdEntryCount(entry, order), &shape))
        return;
    if (shape.bytes <= 4) {
        qlDeliverExifValue(r, r->type, entry + 8, shape.unit, shape.elements, order);
        return;
    }
    const int64_t offset = int64_t(qlIfdEntryValue(entry, order)) - shift;
    if (offset < 0)
        return;
    const uint32_t units = unitsWanted(r, shape);
    const uint32_t bytes = units * shape.unit;
    // Checks the full value before allocating, though only the requested part is read.
    if (bytes == 0 || uint64_t(base_) + uint64_t(offset) + shape.bytes > qlBufReaderLength(reader_))
        return;
    auto* temporary = static_cast<uint8_t*>(qlAllocBlock(bytes));
    if (!temporary)
        return;
    // Passes units, not shape.elements, because the temporary holds no more than that.
    if (readAt(uint64_t(base_) + uint64_t(offset), temporary, bytes))
        qlDeliverExifValue(r, r->type, temporary, shape.unit, units, order);
    qlFreeMem(temporary);
}

void qlStreamReadSpace::locateEntry(qlExifPropRequest* r, const uint8_t* entry)
{
    r->type = qlTiffGet16(entry + 2, order);
    r->capacity = qlTiffGet32(entry + 4, order);
    r->data = reinterpret_cast<void*>(static_cast<uintptr_t>(qlIfdEntryValue(entry, order)));
    r->found = 1;
}

void qlStreamLocateSpace::readValue(qlExifPropRequest* r, const uint8_t* entry, const qlIfdView& ifd, uint16_t i)
{
    if (!typeMatches(r, entry, order))
        return;
    const uint64_t size = qlExifValueSize(r->type, qlIfdEntryCount(entry, order));
    if (size == 0 || size > 0xFFFFFFFFull)
        return;
    int64_t offset;
    if (size > 4)
        offset = int64_t(qlIfdEntryValue(entry, order)) - shift;
    else
        offset = int64_t(ifd.offset) + 2 + qltiff::kEntrySize * i + 8;
    const uint64_t U = qlBufReaderLength(reader_);
    if (offset < 0 || uint64_t(offset) >= U || size >= U)
        return;
    const uint64_t end = uint64_t(offset) + size + base_;
    const bool bytesType = r->type == qltiff::kByte || r->type == qltiff::kAscii || r->type == qltiff::kUndefined;
    // Byte types may end exactly at the end of the file; other types must end before it. With a
    // length of 100, an end of 100 passes for ASCII but not for SHORT.
    if (bytesType ? end > U : end >= U)
        return;
    // A caller's buffer limits the copy to its capacity; without one, the whole value goes into a
    // new block.
    const uint32_t length = r->data ? (r->capacity < size ? r->capacity : static_cast<uint32_t>(size))
                                    : static_cast<uint32_t>(size);
    uint8_t* destination = static_cast<uint8_t*>(r->data);
    bool fresh = false;
    if (!destination) {
        destination = static_cast<uint8_t*>(qlAllocMem(length));
        if (!destination)
            return;
        fresh = true;
    }
    if (!readAt(uint64_t(base_) + uint64_t(offset), destination, length)) {
        // Frees only a block allocated here, never the caller's buffer.
        if (fresh)
            qlFreeMem(destination);
        return;
    }
    // Here data becomes the block's own address, unlike in qlDeliverExifValue, and a block
    // allocated here passes to the caller. The offset in reserved counts from the TIFF header.
    r->data = destination;
    r->capacity = length;
    r->reserved = static_cast<uint32_t>(offset);
    r->found = 1;
}

void qlStreamLocateSpace::locateEntry(qlExifPropRequest* r, const uint8_t* entry)
{
    const uint32_t value = qlIfdEntryValue(entry, order);
    const uint32_t count = qlTiffGet32(entry + 4, order);
    const uint64_t U = qlBufReaderLength(reader_);
    if (value > U || count > U || uint64_t(value) + count > U)
        return;
    r->type = qlTiffGet16(entry + 2, order);
    r->capacity = count;
    r->data = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    // data keeps the stored value, while reserved holds it relative to the TIFF header's position.
    r->reserved = value - base_;
    r->found = 1;
}
