/*
 * Keeps a heap's record table in a buffer the caller owns: it converts the byte order, finds and
 * rewrites entries, checks the layout and hands out space. The order flag in the handle must match
 * the bytes, since it decides whether a conversion runs. Id 1 marks free space and id 0 an unused
 * slot; splitting free space consumes an unused slot for the remainder. Entries with the in-entry
 * bit hold 8 bytes of data where the others hold length and offset, so most steps test that bit
 * before using those words.
 */
#include "heap/HeapDirectory.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "heap/ByteAccess.h"

using namespace qlheap;

namespace {

uint8_t* entryAt(uint8_t* directory, uint16_t i)
{
    // Indexes start at 1: entry 1 lies at byte 2 and entry 3 at byte 22. Index 0 is not valid.
    return directory + 2 + kEntrySize * (i - 1u);
}

void toLittle(qlHeapDirectory* h)
{
    qlHeapDirSetByteOrder(h, 0);
}

}  // namespace

uint32_t qlHeapTableSize(uint16_t n)
{
    // The product is 32-bit, so the largest count, 65535, gives 655352 without wrapping.
    return kEntrySize * n + 2;
}

uint16_t qlHeapDirCount(const qlHeapDirectory* h)
{
    return qlLoad16(h->directory, h->order != 0);
}

void qlHeapDirReadEntry(const uint8_t* directory, uint16_t i, uint16_t* tag, uint32_t* length, uint32_t* offset)
{
    // No order is passed, so the table must already be little-endian. For an in-entry tag the
    // returned length and offset are merely its data bytes.
    const uint8_t* e = directory + 2 + kEntrySize * (i - 1u);
    *tag = qlLoad16(e, false);
    *length = qlLoad32(e + 2, false);
    *offset = qlLoad32(e + 6, false);
}

void qlHeapDirWriteEntry(uint8_t* directory, uint16_t i, uint16_t tag, uint32_t length, uint32_t offset, uint8_t order)
{
    uint8_t* e = entryAt(directory, i);
    qlStore16(e, tag, order != 0);
    // For an in-entry tag the 8 data bytes are left for the caller to fill.
    if (!isInEntry(tag)) {
        qlStore32(e + 2, length, order != 0);
        qlStore32(e + 6, offset, order != 0);
    }
}

void qlHeapDirSetByteOrder(qlHeapDirectory* h, uint8_t order)
{
    order &= 1;
    if ((h->order & 1) == order)
        return;
    const bool fromBig = (h->order & 1) != 0;
    // The count must be read in the old order before it is overwritten, as it bounds the loop.
    const uint16_t n = qlLoad16(h->directory, fromBig);
    qlStore16(h->directory, n, !fromBig);
    // With 65535 entries the 16-bit index wraps to 0 and would stay within n forever; the second
    // test ends the loop.
    for (uint16_t i = 1; i <= n && i != 0; ++i) {
        uint8_t* e = entryAt(h->directory, i);
        const uint16_t tag = qlLoad16(e, fromBig);
        qlStore16(e, tag, !fromBig);
        // In-entry data is the record's own bytes, never a pair of words.
        if (!isInEntry(tag)) {
            qlStore32(e + 2, qlLoad32(e + 2, fromBig), !fromBig);
            qlStore32(e + 6, qlLoad32(e + 6, fromBig), !fromBig);
        }
    }
    h->order = order;
}

qlInternalStatus qlHeapDirAttach(qlHeapDirectory* h, uint8_t currentOrder, uint8_t wantedOrder, uint32_t expectedSize)
{
    // The order is set first because the count is read through it. The size is compared before
    // converting, since a wrong count would make the conversion run past the buffer.
    h->order = currentOrder & 1;
    if (expectedSize != qlHeapTableSize(qlHeapDirCount(h)))
        return qlstatus::kBadDirectory;
    qlHeapDirSetByteOrder(h, wantedOrder);
    return 0;
}

void qlHeapDirInit(uint8_t* directory, uint16_t n, uint32_t dataLength, qlHeapDirectory* h)
{
    // Zeroed entries are empty slots. With n 3 and 100 data bytes, entry 1 becomes free space of
    // length 100 at offset 0, and entries 2 and 3 stay empty.
    std::fill(directory, directory + qlHeapTableSize(n), 0);
    qlStore16(directory, n, false);
    if (n > 0)
        qlHeapDirWriteEntry(directory, 1, dataLength ? kFreeId : kEmptyId, dataLength, 0, 0);
    h->directory = directory;
    h->dataLength = dataLength;
    h->order = 0;
}

void qlHeapDirGetEntry(qlHeapDirectory* h, uint16_t i, qlHeapEntryInfo* d)
{
    toLittle(h);
    uint16_t tag;
    qlHeapDirReadEntry(h->directory, i, &tag, &d->length, &d->offset);
    d->id = tag & kIdMask;
    d->storage = tag & kStorageMask;
    if (isInEntry(tag)) {
        d->length = 8;
        // The data starts behind the 2-byte tag inside the directory. With a data length of 100,
        // entry 2 starts at 112 and its data at 100 + 20 - 6 = 114.
        d->offset = h->dataLength + kEntrySize * i - 6;
    }
}

qlInternalStatus qlHeapDirFind(qlHeapDirectory* h, uint16_t firstIndex, const uint16_t* tagSet, uint16_t* foundIndex,
                               qlHeapEntryInfo* d)
{
    toLittle(h);
    const uint16_t n = qlHeapDirCount(h);
    const uint16_t m = tagSet[0];
    // The 32-bit counter cannot wrap at 65535 entries. The first entry in directory order that
    // matches any listed id wins, so a caller can continue a search from the found index plus one.
    for (uint32_t i = firstIndex ? firstIndex : 1; i <= n; ++i) {
        uint16_t tag;
        uint32_t length, offset;
        qlHeapDirReadEntry(h->directory, static_cast<uint16_t>(i), &tag, &length, &offset);
        for (uint16_t k = 1; k <= m; ++k) {
            if ((tag & kIdMask) == (tagSet[k] & kIdMask)) {
                *foundIndex = static_cast<uint16_t>(i);
                qlHeapDirGetEntry(h, static_cast<uint16_t>(i), d);
                return 0;
            }
        }
    }
    return qlstatus::kNotFound;
}

void qlHeapDirSetEntry(qlHeapDirectory* h, uint16_t i, const qlHeapEntryInfo* d)
{
    toLittle(h);
    uint8_t* e = entryAt(h->directory, i);
    const uint16_t id = d->id & kIdMask;
    uint16_t tag = static_cast<uint16_t>(d->storage | id);
    // For an ordinary in-entry record the descriptor's length and offset are ignored and the 8
    // data bytes stay as they are.
    if (!isInEntry(d->storage)) {
        qlStore32(e + 2, d->length, false);
        qlStore32(e + 6, d->offset, false);
    } else if (id <= kFreeId) {
        // An in-entry slot cannot be free space or empty: the slot is cleared instead.
        tag = 0;
        qlStore32(e + 2, 0, false);
        qlStore32(e + 6, 0, false);
    }
    // Free-space records and empty slots never carry storage bits.
    if ((tag & kIdMask) == kFreeId)
        tag = kFreeId;
    else if ((tag & kIdMask) == kEmptyId)
        tag = kEmptyId;
    qlStore16(e, tag, false);
}

// Records outside the entries, free space included, must cover the data area from 0 to its end
// without gap or overlap. For 30 bytes, (0, 10) and (10, 20) pass, while (0, 10) and (12, 18) fail
// because 12 is not 10.
qlInternalStatus qlHeapDirValidate(qlHeapDirectory* h, uint32_t dataLength)
{
    toLittle(h);
    const uint16_t n = qlHeapDirCount(h);
    if (n == 0)
        return dataLength == 0 ? 0 : qlstatus::kBadDirectory;
    struct Span {
        uint32_t offset;
        uint32_t length;
        bool inEntry;
    };
    std::vector<Span> spans;
    // The allocation failure becomes a status, so this exception does not reach the callers.
    try {
        spans.reserve(n);
    } catch (const std::bad_alloc&) {
        return qlstatus::kNoMemory;
    }
    for (uint16_t i = 1; i <= n && i != 0; ++i) {
        uint16_t tag;
        uint32_t length, offset;
        qlHeapDirReadEntry(h->directory, i, &tag, &length, &offset);
        spans.push_back(isInEntry(tag) ? Span{0, 0, true} : Span{offset, length, false});
    }
    // Records with equal offsets cannot both hold data, so the order among ties does not matter.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
    // 64 bits keep the sum of end and a length from wrapping before it is compared.
    uint64_t end = 0;
    for (const Span& s : spans) {
        // Zero-length records occupy nothing, so their offsets are not checked.
        if (s.inEntry || s.length == 0)
            continue;
        if (s.offset != end || end + s.length > dataLength)
            return qlstatus::kBadDirectory;
        end += s.length;
    }
    // Catches a tail of the data area that no record covers.
    return end == dataLength ? 0 : qlstatus::kBadDirectory;
}

qlInternalStatus qlHeapDirFindLargestFree(qlHeapDirectory* h, uint16_t* foundIndex, qlHeapEntryInfo* d)
{
    toLittle(h);
    const uint16_t n = qlHeapDirCount(h);
    bool found = false;
    uint32_t best = 0;
    for (uint16_t i = 1; i <= n && i != 0; ++i) {
        uint16_t tag;
        uint32_t length, offset;
        qlHeapDirReadEntry(h->directory, i, &tag, &length, &offset);
        if ((tag & kIdMask) != kFreeId || isInEntry(tag))
            continue;
        // On equal lengths the later entry wins: with 40, 100 and 100 at entries 2, 5 and 7, entry
        // 7 is chosen.
        if (!found || length >= best) {
            found = true;
            best = length;
            *foundIndex = i;
        }
    }
    if (!found)
        return qlstatus::kNotFound;
    qlHeapDirGetEntry(h, *foundIndex, d);
    return 0;
}

static const uint16_t kEmptySet[] = {1, kEmptyId};

// The returned entry still carries the free id. The caller has to set its own id before allocating
// again, or the same space may be handed out twice.
qlInternalStatus qlHeapDirAllocate(qlHeapDirectory* h, uint32_t length, uint16_t* foundIndex, qlHeapEntryInfo* d)
{
    qlHeapEntryInfo free{};
    uint16_t freeIndex = 0;
    const qlInternalStatus s = qlHeapDirFindLargestFree(h, &freeIndex, &free);
    if (s != 0) {
        // A zero-length request needs no space, so an empty slot can be turned into a zero-length
        // free record for it.
        if (length != 0)
            return s;
        uint16_t slot = 0;
        qlHeapEntryInfo empty{};
        if (qlHeapDirFind(h, 1, kEmptySet, &slot, &empty) != 0)
            return qlstatus::kNotFound;
        qlHeapEntryInfo made{kFreeId, 0, 0, 0};
        qlHeapDirSetEntry(h, slot, &made);
        *foundIndex = slot;
        qlHeapDirGetEntry(h, slot, d);
        return 0;
    }
    // If the largest free record is too small, no other one fits; neighbouring free records are
    // not joined.
    if (free.length < length)
        return qlstatus::kNotFound;
    if (free.length > length) {
        uint16_t slot = 0;
        qlHeapEntryInfo empty{};
        // The slot for the remainder is found before anything is rewritten, so lack of room leaves
        // the entries unchanged.
        if (qlHeapDirFind(h, 1, kEmptySet, &slot, &empty) != 0)
            return qlstatus::kNoRoom;
        // Taking 30 bytes from 100 free at offset 200 leaves 70 free at 230, and the taken part
        // keeps offset 200.
        qlHeapEntryInfo rest{kFreeId, 0, free.length - length, free.offset + length};
        qlHeapDirSetEntry(h, slot, &rest);
        qlHeapEntryInfo taken{kFreeId, 0, length, free.offset};
        qlHeapDirSetEntry(h, freeIndex, &taken);
    }
    *foundIndex = freeIndex;
    qlHeapDirGetEntry(h, freeIndex, d);
    return 0;
}

qlInternalStatus qlHeapDirAllocateInEntry(qlHeapDirectory* h, uint32_t length, uint16_t* foundIndex,
                                          qlHeapEntryInfo* d)
{
    // The descriptor is also an input: its storage bits must already ask for in-entry data.
    if (!isInEntry(d->storage))
        return qlstatus::kInconsistent;
    if (length > 8)
        return qlstatus::kNoRoom;
    const uint16_t storage = d->storage;
    uint16_t emptyIndex = 0, freeIndex = 0;
    qlHeapEntryInfo empty{}, free{};
    const bool hasEmpty = qlHeapDirFind(h, 1, kEmptySet, &emptyIndex, &empty) == 0;
    const bool hasFree = qlHeapDirFindLargestFree(h, &freeIndex, &free) == 0;
    uint16_t chosen;
    if (!hasEmpty) {
        // Only a zero-length free record may be consumed here. Overwriting a longer one would lose
        // track of its space, and validation would then find a gap.
        if (!hasFree || free.length != 0)
            return qlstatus::kNotFound;
        chosen = freeIndex;
    } else if (!hasFree) {
        chosen = emptyIndex;
    } else {
        // The free record moves to the empty slot, so its space stays known.
        qlHeapDirSetEntry(h, emptyIndex, &free);
        chosen = freeIndex;
    }
    uint8_t* e = entryAt(h->directory, chosen);
    // Id 2 is a placeholder that keeps the slot from being taken for empty or free. The 8 data
    // bytes are not cleared, so the caller must fill them.
    qlStore16(e, static_cast<uint16_t>(storage | 2), false);
    *foundIndex = chosen;
    qlHeapDirGetEntry(h, chosen, d);
    return 0;
}
