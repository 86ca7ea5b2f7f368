// The TIFF file tests of the detector, the heap rewrite of TIFF-based RAW files and the Make and
// Model lookup. Every offset and length taken from the file is checked against the stream's
// length before anything is read or allocated.
#include <cstring>
#include <initializer_list>

#include "heap/HeapHeader.h"
#include "memory/qlHandleMemory.h"
#include "tiff/TiffAccess.h"

namespace {

// The RAW test reads IFD0 through a fixed window of 398 bytes, which holds 32 entries.
constexpr uint32_t kWindow = 398;
// With IFD0 at 8 the entries start at byte 10 and 32 of them end at 10 + 384 = 394, still inside
// the window. Callers must refuse a larger count before searching the entries.
constexpr uint16_t kWindowEntries = 32;

// entries points into bytes of the same object, so a copy would still refer to the first window.
// count is the number stored in the file and may exceed what the window holds.
struct Ifd0Window {
    uint8_t bytes[kWindow];
    const uint8_t* entries;
    uint16_t count;
    uint8_t order;
};

// Reads the first window and, when IFD0 lies elsewhere, the window at IFD0. `outside` is the
// status for an IFD0 that the stream cannot hold.
qlInternalStatus readIfd0Window(qlBufReader* reader, Ifd0Window* w, qlInternalStatus outside)
{
    // A stream shorter than the window is turned away however small its directory is.
    const uint32_t length = qlBufReaderLength(reader);
    if (length < kWindow)
        return qlstatus::kNotFound;
    if (const qlInternalStatus s = qlBufReaderRead(reader, kWindow, w->bytes))
        return s;
    const qlInternalStatus s = qlTiffHeaderAt8(w->bytes, &w->entries, &w->count, &w->order);
    if (s == 0)
        return 0;
    if (s != qlstatus::kIfd0NotAt8)
        return s;
    // The first window still holds the header, and qlTiffHeaderAt8 has set the byte order before
    // reporting that IFD0 is elsewhere.
    const uint32_t ifd0 = qlTiffGet32(w->bytes + 4, w->order);
    // A full window must fit at IFD0, not just its entries: in a stream of 1000 bytes an offset of
    // 602 passes and 603 does not.
    if (uint64_t(ifd0) + kWindow > length)
        return outside;
    if (const qlInternalStatus r = qlBufReaderSeekTo(reader, ifd0))
        return r;
    uint8_t count[2];
    if (const qlInternalStatus r = qlBufReaderRead(reader, 2, count))
        return r;
    // Reading the count moved the reader on by 2, so it goes back to let the window begin at the
    // IFD itself.
    if (const qlInternalStatus r = qlBufReaderSeekTo(reader, ifd0))
        return r;
    if (const qlInternalStatus r = qlBufReaderRead(reader, kWindow, w->bytes))
        return r;
    w->count = qlTiffGet16(count, w->order);
    // This window starts with the entry count instead of the header, hence 2 and not 10.
    w->entries = w->bytes + 2;
    return 0;
}

// The data of an entry, into a new handle-memory block: values of up to 4 bytes come from the
// entry itself, longer ones from the file once their range is known to lie inside it.
qlInternalStatus readEntryData(qlBufReader* reader, const qlTiffEntryInfo& info, uint8_t** block)
{
    if (info.byteLength > qlBufReaderLength(reader))
        return qlstatus::kBadFormat;
    if (info.byteLength > 4 && uint64_t(info.offset) + info.byteLength > qlBufReaderLength(reader))
        return qlstatus::kBadFormat;
    *block = static_cast<uint8_t*>(qlAllocBlock(info.byteLength));
    if (!*block)
        return qlstatus::kNoMemory;
    if (info.byteLength <= 4) {
        // The bytes come out as stored in the file; no value is converted to the machine's order.
        std::memcpy(*block, &info.rawValue, info.byteLength);
        return 0;
    }
    qlInternalStatus s = qlBufReaderSeekTo(reader, info.offset);
    if (s == 0)
        s = qlBufReaderRead(reader, info.byteLength, *block);
    if (s != 0) {
        // The pointer is cleared as well, so clearRawTest does not free the same block again.
        qlFreeMem(*block);
        *block = nullptr;
    }
    return s;
}

// Undoes a failed test. The blocks have to be freed before the structures are wiped, as those hold
// the pointers. The heap block comes separately because the test may fail before heap->image is
// set.
void clearRawTest(qlPropHeapObject* heap, qlTiffRawInfo* raw, qlOutputInfo* payloads, uint8_t* heapBlock)
{
    qlFreeMem(heapBlock);
    qlFreeMem(payloads->iccProfile);
    qlFreeMem(payloads->iimBlock);
    std::memset(heap, 0, sizeof *heap);
    std::memset(payloads, 0, sizeof *payloads);
    std::memset(raw, 0, sizeof *raw);
}

// Checks the directory in order: dimensions, photometric value, optional payloads, then the
// property heap. Blocks are handed out through payloads and heapBlock as soon as they exist, so an
// early return needs no cleanup of its own; qlCheckTiffRaw does it.
qlInternalStatus rawTestBody(qlBufReader* reader, qlPropHeapObject* heap, qlTiffRawInfo* raw,
                             qlOutputInfo* payloads, uint8_t** heapBlock)
{
    Ifd0Window w;
    if (const qlInternalStatus s = readIfd0Window(reader, &w, qlstatus::kBadFormat))
        return s == qlstatus::kReaderPastEnd ? qlstatus::kBadFormat : s;
    if (w.count > kWindowEntries)
        return qlstatus::kNotFound;

    qlTiffEntryInfo info{};
    // Width and height may be missing and then stay 0, but one of a type other than short or long
    // fails the test.
    for (uint16_t tag : {uint16_t(256), uint16_t(257)}) {
        const qlInternalStatus s = qlFindTiffEntry(tag, w.count, w.order, w.entries, &info);
        if (s == qlstatus::kNotFound)
            continue;
        if (s != 0 || (info.type != qltiff::kShort && info.type != qltiff::kLong))
            return qlstatus::kBadFormat;
        // A short is in the low half of inlineValue for both byte orders; a long is the offset
        // field itself.
        const auto value = static_cast<uint16_t>(info.type == qltiff::kShort ? info.inlineValue : info.offset);
        (tag == 256 ? raw->width : raw->height) = value;
    }
    // This entry is required: without it the test ends with kNotFound.
    if (const qlInternalStatus s = qlFindTiffEntry(262, w.count, w.order, w.entries, &info))
        return s;
    const uint32_t photometric = info.type == qltiff::kShort ? (info.inlineValue & 0xFFFF) : info.offset;
    // In TIFF 2 means RGB and 1 means grey with black as zero. For 1, isRgb keeps the 0 set by
    // qlCheckTiffRaw.
    if (photometric == 2) {
        raw->photometricKnown = 1;
        raw->isRgb = 1;
    } else if (photometric == 1) {
        raw->photometricKnown = 1;
    } else {
        return qlstatus::kBadFormat;
    }

    struct Payload {
        uint16_t tag;
        uint8_t** block;
        uint32_t* length;
    };
    const Payload optional[] = {{2245, &payloads->iccProfile, &payloads->iccLength},
                                {33723, &payloads->iimBlock, &payloads->iimLength}};
    // A missing payload is skipped, but one that is present and cannot be decoded or read fails
    // the whole test.
    for (const Payload& p : optional) {
        const qlInternalStatus s = qlFindTiffEntry(p.tag, w.count, w.order, w.entries, &info);
        if (s == qlstatus::kNotFound)
            continue;
        if (s != 0)
            return s;
        if (const qlInternalStatus r = readEntryData(reader, info, p.block))
            return r;
        *p.length = info.byteLength;
    }

    if (const qlInternalStatus s = qlFindTiffEntry(qltiff::kTagPropertyHeap, w.count, w.order, w.entries, &info))
        return s;
    // Stricter than the check in readEntryData: a heap as long as the whole file would leave no
    // room for the header and directory.
    if (info.byteLength >= qlBufReaderLength(reader))
        return qlstatus::kBadFormat;
    if (const qlInternalStatus s = readEntryData(reader, info, heapBlock))
        return s;
    // On success the caller gets the block through heap->image; heapBlock serves only to free it
    // after a failure.
    heap->image = *heapBlock;
    return qlCheckHeapHeader(heap, "TIFP");
}

}  // namespace

qlInternalStatus qlCheckExifTiff(qlParserStream* stream, qlExifPropBuffer* exif)
{
    if (!exif)
        return qlstatus::kBadArgument;
    // Any failure leaves the result zeroed. Success sets only the byte order and IFD0 offset, so
    // qlExifIfd0 returns null until tiff is set too.
    std::memset(exif, 0, sizeof *exif);
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return s;
    qlBufReaderScope scope(reader);
    uint8_t order = 0;
    uint32_t ifd0 = 0;
    if (const qlInternalStatus s = qlReadTiffHeader(&reader, &order, &ifd0))
        return s;
    const uint32_t length = qlBufReaderLength(&reader);
    uint8_t countBytes[2];
    if (uint64_t(ifd0) + 2 > length || qlBufReaderSeekTo(&reader, ifd0) != 0 ||
        qlBufReaderRead(&reader, 2, countBytes) != 0)
        return qlstatus::kBadFormat;
    const uint16_t count = qlTiffGet16(countBytes, order);
    // At most 12 * 65535 = 786420, so 32 bits are enough.
    const uint32_t entriesLength = qltiff::kEntrySize * count;
    if (uint64_t(ifd0) + 2 + entriesLength > length)
        return qlstatus::kBadFormat;
    if (count == 0)
        return qlstatus::kNotFound;
    auto* entries = static_cast<uint8_t*>(qlAllocBlock(entriesLength));
    if (!entries)
        return qlstatus::kNoMemory;
    // The reader stands right behind the count, where the entries begin, so no seek is needed.
    qlInternalStatus status = qlBufReaderRead(&reader, entriesLength, entries);
    // Only the presence of the Exif entry is tested; its offset is not followed.
    if (status == 0)
        status = qlFindIfdEntry(qltiff::kTagExifIfd, entries, count, order) ? 0 : qlstatus::kNotFound;
    // Freed before the status is looked at, so both outcomes release the block.
    qlFreeMem(entries);
    if (status != 0)
        return status;
    exif->byteOrder = order;
    exif->ifd0Offset = ifd0;
    return 0;
}

qlInternalStatus qlCheckTiffRaw(qlParserStream* stream, qlPropHeapObject* heap, qlTiffRawInfo* raw,
                                qlOutputInfo* payloads)
{
    // Only raw is cleared here. The block pointers in payloads must come in null or point to
    // blocks that may be freed, because a failure frees what they hold.
    std::memset(raw, 0, sizeof *raw);
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1536, &reader))
        return s;
    qlBufReaderScope scope(reader);
    uint8_t* heapBlock = nullptr;
    const qlInternalStatus s = rawTestBody(&reader, heap, raw, payloads, &heapBlock);
    if (s != 0)
        clearRawTest(heap, raw, payloads, heapBlock);
    return s;
}

// Finds the heap's entry again and writes the image at its offset. The entry itself is not
// changed, so after a shorter image the stored length stays and the old bytes behind the image
// remain.
qlInternalStatus qlRewriteTiffRawHeap(qlParserStream* stream, const qlPropHeapObject* heap)
{
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1536, &reader))
        return s;
    qlBufReaderScope scope(reader);
    Ifd0Window w;
    if (const qlInternalStatus s = readIfd0Window(&reader, &w, qlstatus::kInconsistent))
        return s;
    if (w.count > kWindowEntries)
        return qlstatus::kNotFound;
    qlTiffEntryInfo info{};
    if (const qlInternalStatus s = qlFindTiffEntry(qltiff::kTagPropertyHeap, w.count, w.order, w.entries, &info))
        return s;
    const uint64_t imageLength = uint64_t(heap->headerLength) + heap->heapLength;
    // The heap is rewritten in place: a longer image would run over whatever follows it.
    if (imageLength > info.byteLength || !heap->image)
        return qlstatus::kNoRoom;
    // The seek takes a signed 32-bit offset, so a heap starting above 0x7FFFFFFF cannot be
    // reached.
    if (uint64_t(info.offset) + imageLength > qlBufReaderLength(&reader) || info.offset > 0x7FFFFFFF)
        return qlstatus::kInconsistent;
    uint16_t err = 0;
    // The write goes to the stream itself and not through the reader, so the position has to be
    // set here.
    qlParserStreamSeek(stream, qlparser::kFromStart, static_cast<int32_t>(info.offset), &err);
    if (err)
        return err;
    uint32_t written = static_cast<uint32_t>(imageLength);
    // Called through the table because qlParserStreamWrite does not hand back the count, which is
    // needed to notice a short write.
    stream->write(stream->context, heap->image, &written, &err);
    if (err)
        return err;
    return written == imageLength ? 0 : qlstatus::kNoRoom;
}

namespace {

// An ASCII value into a fixed buffer: cut to capacity - 1 bytes and terminated.
qlInternalStatus copyAsciiValue(qlBufReader* reader, const qlTiffEntryInfo& info, char* buffer, uint32_t capacity)
{
    // Another type leaves the buffer untouched and still counts as success, so the caller should
    // fill it beforehand. Refusing capacity 0 also keeps capacity - 1 from wrapping.
    if (info.type != qltiff::kAscii || capacity == 0)
        return 0;
    std::memset(buffer, 0, capacity);
    // With a capacity of 32 a value of 40 bytes is cut to 31, leaving the last byte for the
    // terminator.
    const uint32_t wanted = info.byteLength < capacity - 1 ? info.byteLength : capacity - 1;
    if (info.byteLength <= 4) {
        std::memcpy(buffer, &info.rawValue, wanted);
        return 0;
    }
    // Only the part that will be copied has to lie inside the file, not the whole value.
    if (uint64_t(info.offset) + wanted > qlBufReaderLength(reader))
        return qlstatus::kBadFormat;
    if (const qlInternalStatus s = qlBufReaderSeekTo(reader, info.offset))
        return s;
    const qlInternalStatus s = qlBufReaderRead(reader, wanted, buffer);
    buffer[capacity - 1] = '\0';
    return s;
}

}  // namespace

qlInternalStatus qlReadTiffMakeModel(qlParserStream* stream, char* model, uint32_t modelCapacity, char* maker,
                                     uint32_t makerCapacity)
{
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1536, &reader))
        return s;
    qlBufReaderScope scope(reader);
    Ifd0Window w;
    if (const qlInternalStatus s = readIfd0Window(&reader, &w, qlstatus::kInconsistent))
        return s;
    if (w.count > kWindowEntries)
        return qlstatus::kNotFound;
    qlInternalStatus status = 0;
    qlTiffEntryInfo info{};
    qlInternalStatus s = qlFindTiffEntry(272, w.count, w.order, w.entries, &info);
    // A failure here does not stop the lookup of tag 271, so a file without a model can still
    // yield its maker. The model's status is returned first if both fail.
    status = s != 0 ? s : copyAsciiValue(&reader, info, model, modelCapacity);
    s = qlFindTiffEntry(271, w.count, w.order, w.entries, &info);
    s = s != 0 ? s : copyAsciiValue(&reader, info, maker, makerCapacity);
    return status != 0 ? status : s;
}
