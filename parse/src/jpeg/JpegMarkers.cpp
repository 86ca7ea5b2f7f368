/*
 * Finds JPEG markers and segments, decodes the frame header and JFIF payloads, and offers a block
 * of memory as a client stream. qlNextJpegSegment is the step on which the walks are built: it
 * leaves the reader behind a segment's length field, and the caller decides whether to read the
 * payload or seek past it. The two payload readers expect exactly that position and are told how
 * many bytes the segment holds.
 */
#include <cstring>

#include "jpeg/JpegScanner.h"

#include "bytes/qlJpegSegments.h"
#include "stream/ClientStream.h"
#include "bytes/qlByteOrder.h"

// The gaps matter: 0xC4 is a Huffman table, 0xC8 is reserved and 0xCC is arithmetic conditioning.
// The differential frames 0xC5 to 0xC7 and 0xCD to 0xCF are not accepted either.
bool qljpeg::isFrameHeader(uint8_t m)
{
    return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC3 || m == 0xC9 || m == 0xCA || m == 0xCB;
}

uint8_t qlNextJpegMarker(qlBufReader* reader)
{
    return qlFindJpegMarker([reader](uint8_t& b) { return qlBufReaderReadU8(reader, &b) == 0; });
}

uint8_t qlNextJpegMarkerOnClient(qllStream* stream)
{
    return qlFindJpegMarker([stream](uint8_t& b) {
        uint32_t err = 0;
        QllStream_ReadFull(stream, &b, 1, 0x04000000, &err);
        return err == 0;
    });
}

// *position is taken right after the marker, so it is the offset of the length field. Markers
// without a length are passed over, except EOI, which is returned with *length untouched.
qlInternalStatus qlNextJpegSegment(qlBufReader* reader, uint8_t* marker, uint32_t* position, uint16_t* length)
{
    for (;;) {
        *marker = qlNextJpegMarker(reader);
        if (*marker == 0)
            return qlstatus::kBadFormat;
        *position = qlBufReaderTell(reader);
        if (*marker == qljpeg::kEoi)
            return 0;
        if (!qlJpegMarkerStandsAlone(*marker))
            return qlBufReaderReadU16BE(reader, length);
    }
}

// `available` is the payload size without the length field; six bytes are needed. A failed read
// keeps the reader's own status, which callers translate. Fields are set only after the read
// succeeded.
qlInternalStatus qlReadSofSegment(qlBufReader* reader, uint32_t available, qlSofInfo* sof)
{
    if (available <= 5)
        return qlstatus::kBadFormat;
    uint8_t b[6];
    if (const qlInternalStatus s = qlBufReaderRead(reader, 6, b))
        return s;
    sof->height = qlLoadBE16(b + 1);
    sof->width = qlLoadBE16(b + 3);
    sof->components = b[5];
    sof->found = 1;
    return 0;
}

qlInternalStatus qlReadJfifSegment(qlBufReader* reader, uint32_t available, qlJfifInfo* jfif)
{
    if (available <= 11)
        return qlstatus::kBadFormat;
    uint8_t b[12];
    // Five bytes are compared so that the terminating zero counts as part of the identifier.
    if (qlBufReaderRead(reader, 12, b) != 0 || std::memcmp(b, "JFIF", 5) != 0)
        return qlstatus::kBadFormat;
    jfif->version = qlLoadBE16(b + 5);
    jfif->units = b[7];
    jfif->xDensity = qlLoadBE16(b + 8);
    jfif->yDensity = qlLoadBE16(b + 10);
    jfif->found = 1;
    return 0;
}

namespace {

qlMemoryRange* rangeOf(void* context)
{
    return static_cast<qlMemoryRange*>(context);
}

void memoryOpen(void* context, uint16_t, qllStatus* status)
{
    rangeOf(context)->position = 0;
    *status = 0;
}

void memoryClose(void*, qllStatus* status)
{
    *status = 0;
}

void memoryRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    qlMemoryRange* r = rangeOf(context);
    // A seek may have put the position beyond the end, where the plain subtraction would wrap.
    const uint32_t left = r->position < r->size ? r->size - r->position : 0;
    // A short read is no error: at position 90 of 100, a request for 20 returns 10 with status 0,
    // and the next one returns 0.
    const uint32_t n = *length < left ? *length : left;
    if (n)
        std::memcpy(buffer, r->data + r->position, n);
    r->position += n;
    *length = n;
    *status = 0;
}

void memoryWrite(void*, const void*, uint32_t* length, qllStatus* status)
{
    *length = 0;
    *status = 0;
}

void memorySeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    qlMemoryRange* r = rangeOf(context);
    int64_t target;
    if (origin == 1)
        target = offset;
    else if (origin == 2)
        target = int64_t(r->position) + offset;
    else if (origin == 3)
        target = int64_t(r->size) + offset;
    else
        target = -1;
    // Computed in 64 bits, so a negative result is seen before it is narrowed. Positions past the
    // end are allowed, and a refused seek leaves the old position.
    if (target < 0 || target > 0xFFFFFFFFll) {
        *status = 1;
        return;
    }
    r->position = static_cast<uint32_t>(target);
    *status = 0;
}

uint32_t memoryTell(void* context, qllStatus* status)
{
    *status = 0;
    return rangeOf(context)->position;
}

}  // namespace

void qlMakeMemoryJpegStream(qlMemoryJpegStream* stream, const uint8_t* data, uint32_t size)
{
    std::memset(stream, 0, sizeof *stream);
    stream->range = qlMemoryRange{data, 0, size};
    // The context points into the structure itself, so the structure must stay where it is while
    // the stream is used. The data is borrowed and must outlive it too.
    stream->record.context = &stream->range;
    stream->record.reserved2 = 2;
    stream->record.progressMode = 1;
    stream->record.open = memoryOpen;
    stream->record.close = memoryClose;
    stream->record.read = memoryRead;
    stream->record.write = memoryWrite;
    stream->record.seek = memorySeek;
    stream->record.tell = memoryTell;
}
