/*
 * Runs one ordered list of requests over the linked IFDs of Exif or TIFF data, leaving access to
 * the bytes to the space it is given. The walk keeps a cursor into the list and a current IFD;
 * next-IFD rows replace that IFD, and sub-IFD rows recurse with the same cursor, so the order of
 * the list decides which IFD a tag is looked up in. A shared flag carries the end of the list out
 * through the nested levels. A separate check decides whether a maker note's values need another
 * byte order and an offset shift.
 */
#include "exif/ExifWalk.h"

#include <cstring>

#include "memory/qlHandleMemory.h"
#include "tiff/TiffAccess.h"

void qlExifSpace::closeIfd(qlIfdView* ifd)
{
    qlFreeMem(ifd->block);
    ifd->block = nullptr;
}

uint64_t qlExifValueSize(uint16_t type, uint32_t count)
{
    switch (type) {
    case qltiff::kByte:
    case qltiff::kAscii:
    case qltiff::kUndefined:
        return count;
    case qltiff::kShort:
        return 2ull * count;
    case qltiff::kLong:
    case qltiff::kSLong:
        return 4ull * count;
    case qltiff::kRational:
    case qltiff::kSRational:
        return 8ull * count;
    default:
        return 0;
    }
}

namespace {

// Owns one open IFD and closes it through the space on each way out of a walk, error returns
// included; copying is barred because two holders would close the same block.
class IfdHolder {
public:
    IfdHolder(qlExifSpace& space, qlIfdView ifd) : space_(space), ifd_(ifd) {}
    ~IfdHolder() { space_.closeIfd(&ifd_); }
    IfdHolder(const IfdHolder&) = delete;
    IfdHolder& operator=(const IfdHolder&) = delete;
    qlIfdView& get() { return ifd_; }
    void replace(qlIfdView ifd)
    {
        space_.closeIfd(&ifd_);
        ifd_ = ifd;
    }

private:
    qlExifSpace& space_;
    qlIfdView ifd_;
};

// Requests after the point where a walk ended are not reached; a reused list must not keep
// the flags of an earlier walk.
void clearRest(qlExifPropRequest* r)
{
    for (; r->kind != QL_EXIF_END; ++r)
        r->found = 0;
    r->found = 0;
}

// Skips to the request after the kind 5 that matches the kind 4 at r.
qlInternalStatus skipSubIfd(qlExifPropRequest** list)
{
    // Starts at depth 1 for the row being skipped, and nested pairs must balance: enter, enter,
    // leave, leave counts 1, 2, 1, 0 and stops at the last. Skipped rows lose their found flags on
    // the way.
    qlExifPropRequest* r = *list + 1;
    int depth = 1;
    for (;; ++r) {
        if (r->kind == QL_EXIF_END || r->kind == QL_EXIF_NEXT_IFD)
            return qlstatus::kBadArgument;
        r->found = 0;
        if (r->kind == QL_EXIF_ENTER_SUB_IFD)
            ++depth;
        else if (r->kind == QL_EXIF_LEAVE_SUB_IFD && --depth == 0)
            break;
    }
    *list = r + 1;
    return 0;
}

const uint8_t* findEntry(const qlIfdView& ifd, uint16_t tag, uint8_t order, uint16_t* index)
{
    const uint8_t* e = qlFindIfdEntry(tag, ifd.entries, ifd.count, order);
    if (e)
        *index = static_cast<uint16_t>((e - ifd.entries) / qltiff::kEntrySize);
    return e;
}

qlInternalStatus walk(qlExifSpace& space, IfdHolder& ifd, qlExifPropRequest** list, bool nested, bool* ended)
{
    qlExifPropRequest* r = *list;
    for (;;) {
        r->found = 0;
        uint16_t index = 0;
        switch (r->kind) {
        case QL_EXIF_END:
            *ended = true;
            *list = r;
            return 0;
        case QL_EXIF_READ:
            if (const uint8_t* e = findEntry(ifd.get(), r->tag, space.order, &index))
                space.readValue(r, e, ifd.get(), index);
            ++r;
            break;
        case QL_EXIF_LOCATE:
            if (const uint8_t* e = findEntry(ifd.get(), r->tag, space.order, &index))
                space.locateEntry(r, e);
            ++r;
            break;
        case QL_EXIF_NEXT_IFD: {
            const uint8_t* link = ifd.get().next;
            const uint32_t next = link ? qlTiffGet32(link, space.order) : 0;
            qlIfdView view;
            const qlInternalStatus s = next ? space.openIfd(next, &view) : qlstatus::kNotFound;
            if (s == qlstatus::kNotFound) {
                // Having no further IFD is a normal end, not an error: the remaining rows are
                // marked not found and the walk succeeds.
                clearRest(r);
                *ended = true;
                *list = r;
                return 0;
            }
            if (s != 0)
                return s;
            ifd.replace(view);
            r->found = 1;
            ++r;
            break;
        }
        case QL_EXIF_ENTER_SUB_IFD: {
            const uint8_t* e = findEntry(ifd.get(), r->tag, space.order, &index);
            qlIfdView view;
            qlInternalStatus s = qlstatus::kNotFound;
            // An absent tag, a refused pointer and an IFD the space cannot find all leave
            // kNotFound here, and the walk then resumes in the current IFD after the matching
            // leave row.
            if (e && space.mayEnter(qlIfdEntryValue(e, space.order)))
                s = space.openIfd(qlIfdEntryValue(e, space.order), &view);
            if (s == qlstatus::kNotFound) {
                if (const qlInternalStatus skip = skipSubIfd(&r))
                    return skip;
                break;
            }
            if (s != 0)
                return s;
            r->type = qlTiffGet16(e + 2, space.order);
            r->found = 1;
            ++r;
            IfdHolder sub(space, view);
            // The nested walk moves r past the leave row, while ifd still holds the parent, so the
            // rows that follow are looked up in the parent again.
            if (const qlInternalStatus inner = walk(space, sub, &r, true, ended))
                return inner;
            if (*ended) {
                *list = r;
                return 0;
            }
            break;
        }
        case QL_EXIF_LEAVE_SUB_IFD:
            r->found = 1;
            ++r;
            if (!nested)
                *ended = true;
            *list = r;
            return 0;
        default:
            return qlstatus::kBadArgument;
        }
    }
}

}  // namespace

qlInternalStatus qlWalkExifRequestsFrom(qlExifSpace& space, qlIfdView ifd, qlExifPropRequest* list)
{
    // The holder takes over the view, so it is closed here whatever the walk returns and the
    // caller must not close it again.
    IfdHolder holder(space, ifd);
    bool ended = false;
    qlExifPropRequest* r = list;
    return walk(space, holder, &r, false, &ended);
}

qlInternalStatus qlWalkExifRequests(qlExifSpace& space, uint32_t offset, qlExifPropRequest* list)
{
    qlIfdView ifd;
    if (const qlInternalStatus s = space.openIfd(offset, &ifd))
        return s;
    return qlWalkExifRequestsFrom(space, ifd, list);
}

qlInternalStatus qlCheckMakerNoteFooter(qlExifSpace& space, uint32_t makerNoteOffset, uint32_t makerNoteLength,
                                        qlMakerNoteFooter* footer)
{
    *footer = qlMakerNoteFooter{};
    const uint64_t end = uint64_t(makerNoteOffset) + makerNoteLength;
    uint8_t bytes[8];
    // For a note at 1000 of length 508 the footer is the bytes 1500 to 1507; a note too short, or
    // one ending beyond 32-bit offsets, just leaves applies false.
    if (makerNoteLength < 8 || end > 0xFFFFFFFFull || !space.readBytes(static_cast<uint32_t>(end - 8), bytes, 8))
        return 0;
    uint8_t order;
    if (qlCheckTiffHeader(bytes, &order) != 0)
        return 0;
    const uint32_t original = qlTiffGet32(bytes + 4, order);
    // Tag 0x0019 is read from the note's IFD by hand: a locating space would hand out where the
    // value lies instead of the value, and the rule must hold for locating walks too.
    uint8_t countBytes[2];
    if (!space.readBytes(makerNoteOffset, countBytes, 2))
        return qlstatus::kNotFound;
    const uint16_t count = qlTiffGet16(countBytes, order);
    const uint32_t entriesLength = qltiff::kEntrySize * count;
    auto* entries = static_cast<uint8_t*>(qlAllocBlock(entriesLength ? entriesLength : 1));
    if (!entries)
        return qlstatus::kNoMemory;
    const bool read = space.readBytes(makerNoteOffset + 2, entries, entriesLength);
    const uint8_t* e = read ? qlFindIfdEntry(0x0019, entries, count, order) : nullptr;
    uint16_t relocated = 0;
    bool found = false;
    if (e && qlTiffGet16(e + 2, order) == qltiff::kShort && qlTiffGet32(e + 4, order) != 0) {
        // Two shorts fit in the entry's own 4-byte value field; from three on the field holds an
        // offset to them, and only the first short is fetched.
        if (qlTiffGet32(e + 4, order) <= 2) {
            relocated = qlTiffGet16(e + 8, order);
            found = true;
        } else {
            uint8_t value[2];
            found = space.readBytes(qlTiffGet32(e + 8, order), value, 2);
            relocated = qlTiffGet16(value, order);
        }
    }
    qlFreeMem(entries);
    if (!read)
        return qlstatus::kNotFound;
    if (found && relocated == 1) {
        footer->applies = true;
        footer->order = order;
        // With an original offset of 2000 and the note now at 1500 the shift is 500, so a stored
        // offset of 2100 is read at 1600. A note that moved to a higher offset gives a negative
        // shift.
        footer->shift = int64_t(original) - int64_t(makerNoteOffset);
    }
    return 0;
}
