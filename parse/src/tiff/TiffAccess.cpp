/*
 * Reads TIFF headers, directories and entries from memory or through a buffered reader, converting
 * each field from the file's byte order as it is fetched. A header function yields the byte order
 * and the place of IFD0, a bounds check yields the entries and their count, and the lookup and
 * decoder then work on those. The byte order found first has to be handed to every later step.
 * Functions that get a pointer without a length leave the range check to their caller.
 */
#include "tiff/TiffAccess.h"

#include <cstring>

#include "heap/ByteAccess.h"

uint32_t qltiff::elementSize(uint16_t type)
{
    switch (type) {
    case kByte:
    case kAscii:
    case kUndefined:
        return 1;
    case kShort:
        return 2;
    case kLong:
        return 4;
    case kRational:
        return 8;
    // The signed types 9 and 10 also land here, so qlDecodeTiffEntry refuses them with kBadFormat.
    default:
        return 0;
    }
}

uint16_t qlTiffGet16(const uint8_t* p, uint8_t order)
{
    return qlLoad16(p, order == 1);
}

uint32_t qlTiffGet32(const uint8_t* p, uint8_t order)
{
    return qlLoad32(p, order == 1);
}

// Looks only at the two letters, not at the number 42 behind them; qlCheckTiffHeader tests both.
// order is untouched on failure.
static bool byteOrderOf(const uint8_t* header, uint8_t* order)
{
    if (header[0] == 'I' && header[1] == 'I')
        *order = 0;
    else if (header[0] == 'M' && header[1] == 'M')
        *order = 1;
    else
        return false;
    return true;
}

qlInternalStatus qlTiffHeaderAt8(const uint8_t* header, const uint8_t** entries, uint16_t* count, uint8_t* order)
{
    if (!byteOrderOf(header, order))
        return qlstatus::kBadFormat;
    // order is already stored when this fails, and readIfd0Window relies on it to read the real
    // offset.
    if (qlTiffGet32(header + 4, *order) != 8)
        return qlstatus::kIfd0NotAt8;
    *count = qlTiffGet16(header + 8, *order);
    *entries = header + 10;
    return 0;
}

qlInternalStatus qlTiffHeaderIfd0(const uint8_t* header, uint32_t* ifd0Offset, uint8_t* order)
{
    if (!byteOrderOf(header, order))
        return qlstatus::kBadFormat;
    *ifd0Offset = qlTiffGet32(header + 4, *order);
    return 0;
}

qlInternalStatus qlCheckTiffHeader(const uint8_t* header, uint8_t* order)
{
    if (header[0] == 'I' && header[1] == 'I' && header[2] == 0x2A && header[3] == 0) {
        *order = 0;
        return 0;
    }
    if (header[0] == 'M' && header[1] == 'M' && header[2] == 0 && header[3] == 0x2A) {
        *order = 1;
        return 0;
    }
    return qlstatus::kBadFormat;
}

const uint8_t* qlLocateIfd(const uint8_t* block, uint32_t blockLength, uint8_t order, uint32_t ifdOffset,
                           uint16_t* count)
{
    // The 64-bit sum keeps an offset near 4 GiB from wrapping to a small number.
    if (!block || uint64_t(ifdOffset) + 2 > blockLength)
        return nullptr;
    const uint16_t n = qlTiffGet16(block + ifdOffset, order);
    // With ifdOffset 8 and 3 entries the directory ends at 8 + 36 + 2 = 46, so a block of 46 bytes
    // passes and one of 45 does not. The next-IFD offset behind the entries is not covered.
    if (uint64_t(ifdOffset) + qltiff::kEntrySize * n + 2 > blockLength)
        return nullptr;
    *count = n;
    return block + ifdOffset + 2;
}

const uint8_t* qlFindIfdEntry(uint16_t tag, const uint8_t* entries, uint16_t count, uint8_t order)
{
    uint8_t stored[2];
    // Converting the tag once lets the loop compare stored bytes: 34665 is 0x8769, kept as 69 87
    // in an II file and 87 69 in an MM file.
    qlStore16(stored, tag, order == 1);
    // Does not rely on the entries being sorted; of duplicate tags the first wins.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + qltiff::kEntrySize * i;
        if (e[0] == stored[0] && e[1] == stored[1])
            return e;
    }
    return nullptr;
}

// Takes all 4 bytes as one number whatever the type. A single short 5 in an MM file therefore
// reads as 0x00050000; inlineValue from qlDecodeTiffEntry gives 5.
uint32_t qlIfdEntryValue(const uint8_t* entry, uint8_t order)
{
    return qlTiffGet32(entry + 8, order);
}

uint16_t qlIfdEntryCount(const uint8_t* entry, uint8_t order)
{
    return static_cast<uint16_t>(qlTiffGet32(entry + 4, order));
}

qlInternalStatus qlDecodeTiffEntry(const uint8_t* e, uint8_t order, qlTiffEntryInfo* info)
{
    info->tag = qlTiffGet16(e, order);
    info->type = qlTiffGet16(e + 2, order);
    const uint32_t size = qltiff::elementSize(info->type);
    const uint64_t byteLength = uint64_t(qlTiffGet32(e + 4, order)) * size;
    // The 64-bit product shows overflow: 0x20000000 rationals of 8 bytes make 0x100000000, which
    // would be 0 in 32 bits.
    if (size == 0 || byteLength > 0xFFFFFFFFull)
        return qlstatus::kBadFormat;
    info->byteLength = static_cast<uint32_t>(byteLength);
    info->offset = qlTiffGet32(e + 8, order);
    // Kept in file order so that values of up to 4 bytes can be copied out as stored.
    std::memcpy(&info->rawValue, e + 8, 4);
    // The first short goes to the low half and the second to the high half in either byte order.
    if (info->type == qltiff::kShort)
        info->inlineValue = uint32_t(qlTiffGet16(e + 8, order)) | uint32_t(qlTiffGet16(e + 10, order)) << 16;
    else if (size == 1)
        info->inlineValue = info->rawValue;
    else
        info->inlineValue = info->offset;
    return 0;
}

qlInternalStatus qlFindTiffEntry(uint16_t tag, uint16_t count, uint8_t order, const uint8_t* entries,
                                 qlTiffEntryInfo* info)
{
    const uint8_t* e = qlFindIfdEntry(tag, entries, count, order);
    if (!e)
        return qlstatus::kNotFound;
    return qlDecodeTiffEntry(e, order, info);
}

const uint8_t* qlExifIfd0(qlExifPropBuffer* buffer, uint16_t* count)
{
    if (!buffer || !buffer->tiff)
        return nullptr;
    // An offset of 0 means the header has not been read yet; order and offset are then kept in the
    // buffer for later calls.
    if (buffer->ifd0Offset == 0) {
        if (buffer->tiffLength < 8)
            return nullptr;
        uint8_t order = 0;
        if (!byteOrderOf(buffer->tiff, &order))
            return nullptr;
        buffer->byteOrder = order;
        buffer->ifd0Offset = qlTiffGet32(buffer->tiff + 4, order);
    }
    return qlLocateIfd(buffer->tiff, buffer->tiffLength, buffer->byteOrder, buffer->ifd0Offset, count);
}

// Reads from the reader's current position, so the reader must stand at the start of the header.
qlInternalStatus qlReadTiffHeader(qlBufReader* reader, uint8_t* order, uint32_t* ifd0Offset)
{
    uint8_t header[8];
    if (const qlInternalStatus s = qlBufReaderRead(reader, 8, header))
        return s == qlstatus::kReaderPastEnd ? qlstatus::kBadFormat : s;
    if (!byteOrderOf(header, order))
        return qlstatus::kBadFormat;
    *ifd0Offset = qlTiffGet32(header + 4, *order);
    return 0;
}

// Returns the stream position of the entry and leaves its 12 bytes in scratch; with entries at 10
// the third one gives 10 + 24 = 34. A result of 0 means either no such tag or a failed seek or
// read.
uint32_t qlFindIfdEntryInStream(uint16_t tag, qlBufReader* reader, uint32_t entriesPosition, uint16_t count,
                                uint8_t order, uint8_t scratch[12])
{
    if (qlBufReaderSeekTo(reader, entriesPosition) != 0)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (qlBufReaderRead(reader, qltiff::kEntrySize, scratch) != 0)
            return 0;
        if (qlTiffGet16(scratch, order) == tag)
            return entriesPosition + qltiff::kEntrySize * i;
    }
    return 0;
}

qlInternalStatus qlReadNextIfdOffset(const qlParserStream* stream, uint32_t ifdPosition, uint8_t order,
                                     uint32_t* offset)
{
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return s;
    qlBufReaderScope scope(reader);
    if (const qlInternalStatus s = qlBufReaderSeekTo(&reader, ifdPosition))
        return s;
    uint8_t word[4];
    if (const qlInternalStatus s = qlBufReaderRead(&reader, 2, word))
        return s;
    // The next offset lies right behind the entries: an IFD at 8 with 3 entries has it at 8 + 2 +
    // 36 = 46.
    const uint64_t next = uint64_t(ifdPosition) + 2 + qltiff::kEntrySize * qlTiffGet16(word, order);
    if (const qlInternalStatus s = qlBufReaderSeekTo(&reader, next))
        return s;
    if (const qlInternalStatus s = qlBufReaderRead(&reader, 4, word))
        return s;
    *offset = qlTiffGet32(word, order);
    return 0;
}
