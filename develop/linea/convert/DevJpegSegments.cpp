// Moving a JPEG's body behind a header stage, and walking a JPEG's segments for the ones a
// conversion carries over.
#include <cstring>

#include "DevDcf.h"
#include "bytes/qlByteOrder.h"
#include "bytes/qlJpegSegments.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

// Two separate routines work on JPEG streams, and each opens and closes the streams it is given.
// The copy reads its source from the current position in chunks and writes them to a header stage,
// with 18 extra bytes in front of the first chunk. The segment reader handles one segment per
// call: it loads the bytes at an offset, checks them, sorts them by identifier and gives the
// offset of the next segment. A caller walks a file by passing that offset back until a nonzero
// status comes.
constexpr uint32_t kCopyChunk = 524288;
constexpr uint32_t kLeadingZeros = 18;
constexpr int32_t kNoSegment = 44;

// The size from the current position to the end; the position is kept.
int32_t RemainingSize(qllStream* s, uint32_t& size)
{
    int32_t status = 0;
    const uint32_t here = StreamTell(s, status);
    if (status != 0 || (status = StreamSeek(s, QLL_SEEK_END, 0)) != 0)
        return status;
    const uint32_t end = StreamTell(s, status);
    if (status != 0)
        return status;
    // A position at or past the end gives 0, and the copy then reports no percentages.
    size = end > here ? end - here : 0;
    return StreamSeek(s, QLL_SEEK_START, static_cast<int32_t>(here));
}

uint32_t ReadSome(qllStream* s, uint8_t* buffer, uint32_t wanted, int32_t& status)
{
    // The count goes in as the request and comes back as the bytes read; it is capped so that the
    // copy cannot pass on more than its buffer holds.
    uint32_t got = wanted;
    status = StreamRead(s, buffer, got);
    return got > wanted ? wanted : got;
}

// Despite the name this is no prefix test: strncmp also compares the terminator, so the data must
// hold the text followed by a zero byte.
bool StartsWith(const uint8_t* data, const char* text)
{
    return std::strncmp(reinterpret_cast<const char*>(data), text, 128) == 0;
}

}  // namespace

// With 1,000,000 bytes left, the first read takes 524,270 and writes 524,288 with the lead; the
// second gets 475,730, falls short of its request and ends the loop. Reported progress is 52, then
// 100.
int32_t qlDevCopyJpegBody(qllStream* source, qllStream* header)
{
    if (source == nullptr || header == nullptr)
        return kBadArgument;
    int32_t status = StreamOpen(source, QLL_OPEN_READ);
    if (status != 0)
        return status;
    uint32_t size = 0;
    if ((status = RemainingSize(source, size)) != 0 || (status = StreamOpen(header, QLL_OPEN_WRITE)) != 0) {
        StreamClose(source);
        return status;
    }
    auto* buffer = static_cast<uint8_t*>(qlAllocMem(kCopyChunk));
    if (buffer == nullptr)
        status = kNoMemory;
    uint64_t copied = 0;
    bool first = true;
    while (status == 0) {
        const uint32_t lead = first ? kLeadingZeros : 0;
        const uint32_t wanted = kCopyChunk - lead;
        const uint32_t got = ReadSome(source, buffer + lead, wanted, status);
        // An empty source still gets its first write, so the header stage receives the 18 leading
        // bytes.
        if (status != 0 || (got == 0 && !first))
            break;
        if ((status = StreamWriteFull(header, buffer, got + lead)) != 0)
            break;
        copied += got;
        first = false;
        // The 64-bit count keeps the multiplication by 100 from overflowing on files above about
        // 42 MB.
        if (size != 0 && header->progressMode == QLL_PROGRESS_EVERY_STEP)
            status = qllReportProgress(header, static_cast<uint16_t>(copied * 100 / size > 100 ? 100 : copied * 100 / size));
        if (got < wanted)
            break;
    }
    if (status == 0 && header->progressMode == QLL_PROGRESS_FINAL_ONLY)
        status = qllReportCompletion(header);
    qlFreeMem(buffer);
    const int32_t closedHeader = StreamClose(header);
    const int32_t closedSource = StreamClose(source);
    // An earlier failure wins over a failed close, and the header's close over the source's.
    if (status == 0)
        status = closedHeader != 0 ? closedHeader : closedSource;
    return status;
}

int32_t qlDevReadAppSegment(qllStream* stream, uint32_t offset, qlDevAppSegment* segment)
{
    if (stream == nullptr || segment == nullptr)
        return kBadArgument;
    std::memset(segment, 0, sizeof *segment);
    int32_t status = StreamOpen(stream, QLL_OPEN_READ);
    if (status != 0)
        return status;
    uint32_t length = 0;
    if ((status = StreamSeek(stream, QLL_SEEK_END, 0)) == 0)
        length = StreamTell(stream, status);
    if (status == 0 && (status = StreamSeek(stream, QLL_SEEK_START, static_cast<int32_t>(offset))) == 0) {
        uint32_t got = sizeof *segment;
        status = StreamRead(stream, segment, got);
        // A read that ends at the stream's end is not a failure; the rest stays zero.
        if (got < sizeof *segment)
            std::memset(reinterpret_cast<uint8_t*>(segment) + got, 0, sizeof *segment - got);
    }
    StreamClose(stream);
    if (status != 0)
        return status;
    if (segment->ff != 0xFF || segment->marker == 0xFF)
        return kNoSegment;
    // The terminator bounds the text comparisons below, whatever the file holds.
    segment->data[sizeof segment->data - 1] = 0;
    segment->start = offset;
    uint32_t total = 2;
    if (segment->marker == kQlJpegSoi) {
        segment->length = 0;
    } else {
        segment->length = qlLoadBE16(reinterpret_cast<const uint8_t*>(&segment->length));
        // The length counts its own two bytes, so a smaller value cannot be valid.
        if (segment->length < 2)
            return kNoSegment;
        // The marker's two bytes are added: a stored length of 16 at offset 2 gives a total of 18
        // and a next offset of 20.
        total = uint32_t{segment->length} + 2;
    }
    // The 16-bit field cannot hold the largest segment; the next offset always can.
    segment->totalSize = static_cast<uint16_t>(total);
    const uint64_t next = uint64_t{offset} + total;
    // A segment that reaches the end of the stream also answers 44, so success means that next
    // lies inside the file.
    if (next >= length)
        return kNoSegment;
    segment->next = static_cast<uint32_t>(next);
    static constexpr char kXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";
    if (segment->marker == 0xE1 && StartsWith(segment->data, kXmpIdentifier))
        segment->segmentClass = kSegmentXmp;
    else if (segment->marker == 0xE2 && StartsWith(segment->data, "MPF"))
        segment->segmentClass = kSegmentMpf;
    else if (segment->marker == 0xE2 && StartsWith(segment->data, "ICC_PROFILE"))
        segment->segmentClass = kSegmentIcc;
    else if (segment->marker == 0xED && StartsWith(segment->data, "Photoshop 3.0"))
        segment->segmentClass = kSegmentPhotoshop;
    return 0;
}

}  // namespace devlib
