/*
 * Serves reads at a logical position from one heap buffer, refilling it from the parser stream
 * when a request runs past the bytes held. Opening records the stream length once, and later
 * bounds checks rely on that value. Each refill seeks to an absolute position first, so the reader
 * does not depend on where the stream was left. A reader must be opened before use and closed
 * afterwards to free its buffer.
 */
#include "stream/BufReader.h"

#include <algorithm>
#include <cstring>

#include "memory/qlHandleMemory.h"
#include "bytes/qlByteOrder.h"

qlInternalStatus qlBufReaderOpen(const qlParserStream* stream, uint32_t capacity, qlBufReader* reader)
{
    // Clearing everything first leaves buffer null if the open fails later, so a close is then a
    // no-op. It also sets valid to 0, which makes the first read fill the buffer.
    std::memset(reader, 0, sizeof *reader);
    reader->stream = *stream;
    uint16_t err = 0;
    reader->streamLength = reader->stream.length(reader->stream.context, &err);
    if (err)
        return err;
    reader->buffer = static_cast<uint8_t*>(qlAllocBlock(capacity));
    if (!reader->buffer)
        return qlstatus::kReaderNoMemory;
    reader->capacity = capacity;
    return 0;
}

// Fills [0, n) of destination from position pos; a stream that delivers less than it holds is
// a short read, so no unfilled bytes are ever handed on.
static qlInternalStatus readAt(qlBufReader* r, uint32_t pos, void* destination, uint32_t n)
{
    uint16_t err = 0;
    qlParserStreamSeek(&r->stream, qlparser::kFromStart, static_cast<int32_t>(pos), &err);
    if (err)
        return err;
    const uint32_t got = qlParserStreamReadAll(&r->stream, destination, n, &err);
    if (err)
        return err;
    return got == n ? 0 : qlstatus::kReaderPastEnd;
}

qlInternalStatus qlBufReaderRead(qlBufReader* r, uint32_t length, void* destination)
{
    const uint32_t pos = r->bufferPos + r->cursor;
    // The sum is taken in 64 bits so that a huge length cannot wrap round and pass. A refused read
    // does not move the position.
    if (uint64_t(pos) + length > r->streamLength)
        return qlstatus::kReaderPastEnd;
    if (length > r->capacity) {
        // The bytes go straight to the destination, so on failure the buffer and position still
        // match and stay in use.
        if (const qlInternalStatus s = readAt(r, pos, destination, length))
            return s;
        r->bufferPos = pos + length;
        r->cursor = r->valid = 0;
        return 0;
    }
    // With capacity 1024, cursor 1000 and valid 1024, a 100-byte read refills from the current
    // position and fetches the 24 leftover bytes again. The earlier checks ensure that the refill
    // covers length.
    if (uint64_t(r->cursor) + length > r->valid) {
        const uint32_t n = std::min(r->capacity, r->streamLength - pos);
        if (n > 0) {
            if (const qlInternalStatus s = readAt(r, pos, r->buffer, n)) {
                // The buffer's old contents are gone; keep the position, hold nothing.
                r->bufferPos = pos;
                r->cursor = r->valid = 0;
                return s;
            }
        }
        r->bufferPos = pos;
        r->cursor = 0;
        r->valid = n;
    }
    std::memcpy(destination, r->buffer + r->cursor, length);
    r->cursor += length;
    return 0;
}

qlInternalStatus qlBufReaderSeek(qlBufReader* r, int32_t offset, uint16_t origin)
{
    int64_t target;
    if (origin == 0) {
        target = offset;
    } else if (origin == 1) {
        // A relative seek to before the start is clamped to 0, whereas a negative absolute offset
        // is refused below.
        target = int64_t(offset) + r->bufferPos + r->cursor;
        if (target < 0)
            target = 0;
    } else {
        return qlstatus::kReaderBadOrigin;
    }
    if (target < 0 || target > 0xFFFFFFFFll)
        return qlstatus::kReaderBadOrigin;
    // With bufferPos 2048 and valid 1024, target 3000 just sets cursor to 952, while 3072 lies one
    // past the held bytes and goes to the stream.
    if (target >= r->bufferPos && target < int64_t(r->bufferPos) + r->valid) {
        r->cursor = static_cast<uint32_t>(target - r->bufferPos);
        return 0;
    }
    uint16_t err = 0;
    qlParserStreamSeek(&r->stream, qlparser::kFromStart, static_cast<int32_t>(target), &err);
    if (err)
        return err;
    r->bufferPos = static_cast<uint32_t>(target);
    r->cursor = r->valid = 0;
    return 0;
}

uint32_t qlBufReaderTell(const qlBufReader* r)
{
    return r->bufferPos + r->cursor;
}

uint32_t qlBufReaderLength(const qlBufReader* r)
{
    return r->streamLength;
}

void qlBufReaderClose(qlBufReader* r)
{
    if (r->buffer) {
        qlFreeMem(r->buffer);
        // Nulling the pointer makes a second close do nothing.
        r->buffer = nullptr;
    }
}

qlInternalStatus qlBufReaderReadU8(qlBufReader* reader, uint8_t* value)
{
    return qlBufReaderRead(reader, 1, value);
}

qlInternalStatus qlBufReaderReadU16BE(qlBufReader* reader, uint16_t* value)
{
    uint8_t b[2];
    // On failure value keeps its old contents.
    if (const qlInternalStatus s = qlBufReaderRead(reader, 2, b))
        return s;
    *value = qlLoadBE16(b);
    return 0;
}

qlInternalStatus qlBufReaderSeekTo(qlBufReader* reader, uint64_t position)
{
    // The 64-bit parameter lets an oversized sum be refused here rather than be cut to 32 bits.
    // The plain seek does not compare its target with the stream length.
    if (position > reader->streamLength)
        return qlstatus::kReaderPastEnd;
    // Positions past 2 GB do not fit the stream's signed offset; files that large are not ours.
    if (position > 0x7FFFFFFF)
        return qlstatus::kReaderPastEnd;
    return qlBufReaderSeek(reader, static_cast<int32_t>(position), 0);
}
