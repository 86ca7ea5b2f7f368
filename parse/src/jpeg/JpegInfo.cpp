// The smaller walks: the first frame header, the JPEG information of the two exports, the frame
// header copy and the heap APP0 writer.
#include <cstring>
#include <vector>

#include "bytes/qlByteOrder.h"
#include "jpeg/JpegScanner.h"

using namespace qljpeg;

namespace {

// Running out of data during a walk is reported as a wrong format; other statuses pass through
// unchanged.
qlInternalStatus pastEndIsBadFormat(qlInternalStatus s)
{
    return s == qlstatus::kReaderPastEnd ? qlstatus::kBadFormat : s;
}

// Walks to the first segment whose marker `stop` accepts; the reader is left after its length
// field. Returns kNotFound at EOI.
template <typename Stop>
qlInternalStatus walkTo(qlBufReader* r, Stop stop, uint8_t* marker, uint32_t* pos, uint16_t* length)
{
    for (;;) {
        if (const qlInternalStatus s = qlNextJpegSegment(r, marker, pos, length))
            return pastEndIsBadFormat(s);
        if (*marker == kEoi)
            return qlstatus::kNotFound;
        if (stop(*marker, *length))
            return 0;
        // `pos` is where the length field starts and the length counts its own two bytes, so their
        // sum is the next marker: a field at 4 with length 16 leads to 20.
        if (qlBufReaderSeekTo(r, uint64_t(*pos) + *length) != 0)
            return qlstatus::kBadFormat;
    }
}

// Consumes the two bytes, so the walk that follows starts right behind them.
bool startsWithSoi(qlBufReader* r)
{
    uint8_t two[2];
    return qlBufReaderRead(r, 2, two) == 0 && two[0] == 0xFF && two[1] == kSoi;
}

// A length of at least 3 leaves a payload, so the L - 2 that qlFindJpegFrameHeader computes cannot
// wrap.
const auto kAnyFrameHeader = [](uint8_t m, uint16_t L) { return isFrameHeader(m) && L >= 3; };
// The two information exports accept 0xC0 alone; other frame headers are stepped over like
// ordinary segments.
const auto kBaseline = [](uint8_t m, uint16_t) { return m == kSof0; };

// The first bytes of the baseline frame header of a file that starts with SOI; its length in
// *length when that is given.
qlInternalStatus readBaselineFrame(qlBufReader* r, uint32_t count, uint8_t* bytes, uint16_t* length)
{
    if (!startsWithSoi(r))
        return qlstatus::kBadFormat;
    uint8_t m;
    uint32_t pos;
    uint16_t L;
    const qlInternalStatus s = walkTo(r, kBaseline, &m, &pos, &L);
    if (s != 0)
        return s == qlstatus::kNotFound ? qlstatus::kBadFormat : s;
    // Ten is the two length bytes plus the eight bytes up to the first component's sampling
    // factors, the largest `count` asked for here.
    if (L < 10 || qlBufReaderRead(r, count, bytes) != 0)
        return qlstatus::kBadFormat;
    if (length != nullptr)
        *length = L;
    return 0;
}

// The subsampling code of the first component's sampling factors; 0 for any other.
uint16_t subsamplingCode(uint8_t sampling)
{
    struct Code {
        uint8_t sampling;
        uint16_t code;
    };
    // The high half of the byte is the horizontal factor and the low half the vertical one: 0x21,
    // two across and one down, gives code 2, and 0x22 gives 4.
    static constexpr Code kCodes[] = {{0x11, 1}, {0x21, 2}, {0x41, 3}, {0x22, 4}, {0x12, 5}};
    for (const Code& k : kCodes)
        if (k.sampling == sampling)
            return k.code;
    return 0;
}

// Runs a walk over a buffered reader of the stream, which reads from offset 0.
template <class Walk>
qlInternalStatus overReader(qlParserStream* stream, Walk walk)
{
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return s;
    qlBufReaderScope scope(reader);
    return walk(&reader);
}

}  // namespace

// Success does not mean that a header was found. Reaching EOI first, or failing to read the
// header's fields, also returns 0 with `found` at 0, so callers must look at that field.
qlInternalStatus qlFindJpegFrameHeader(qlParserStream* stream, qlSofInfo* sof)
{
    std::memset(sof, 0, sizeof *sof);
    return overReader(stream, [sof](qlBufReader* r) -> qlInternalStatus {
        uint8_t m;
        uint32_t pos;
        uint16_t L;
        const qlInternalStatus s = walkTo(r, kAnyFrameHeader, &m, &pos, &L);
        if (s != 0)
            return s == qlstatus::kNotFound ? 0 : s;
        if (qlReadSofSegment(r, L - 2u, sof) == 0) {
            sof->position = pos;
            sof->length = L;
        } else {
            sof->found = 0;
        }
        return 0;
    });
}

qlInternalStatus qlGetJpegInfo(qlParserStream* stream, qlJpegInfo* info)
{
    std::memset(info, 0, sizeof *info);
    return overReader(stream, [info](qlBufReader* r) -> qlInternalStatus {
        uint8_t b[8];
        if (const qlInternalStatus s = readBaselineFrame(r, sizeof b, b, nullptr))
            return s;
        // Byte 0 is the precision, which this structure does not receive. Byte 6 is the first
        // component's identifier and byte 7 its sampling factors.
        info->height = qlLoadBE16(b + 1);
        info->width = qlLoadBE16(b + 3);
        info->components = b[5];
        info->sampling = b[7];
        info->found = 1;
        return 0;
    });
}

qlInternalStatus qlGetJpegInfoEx(qlParserStream* stream, qlJpegInfoEx* info)
{
    std::memset(info, 0, sizeof *info);
    return overReader(stream, [info](qlBufReader* r) -> qlInternalStatus {
        uint16_t L;
        uint8_t b[6];
        if (const qlInternalStatus s = readBaselineFrame(r, sizeof b, b, &L))
            return s;
        info->precision = b[0];
        info->height = qlLoadBE16(b + 1);
        info->width = qlLoadBE16(b + 3);
        info->components = b[5];
        // Images without exactly three components succeed with the subsampling left at 0.
        if (info->components != 3)
            return 0;
        uint8_t c[9];
        // Two length bytes, six fixed bytes and three bytes for each of three components make 17.
        // The reader already stands at the first component.
        if (L < 8u + 9u || qlBufReaderRead(r, 9, c) != 0)
            return qlstatus::kBadFormat;
        // A code is given only for components numbered 1, 2, 3 whose second and third are sampled
        // 1x1, since the code is derived from the first component's factors alone.
        if (c[0] == 1 && c[3] == 2 && c[6] == 3 && c[4] == 0x11 && c[7] == 0x11)
            info->subsampling = subsamplingCode(c[1]);
        return 0;
    });
}

// Copies the segment from its length field on, without the two marker bytes. The output is opened
// only after the whole segment has been read, so a damaged input leaves it unopened.
qlInternalStatus qlCopyJpegFrameHeader(qlParserStream* input, qlParserStream* output)
{
    if (!input || !output)
        return qlstatus::kBadArgument;
    // A stream without a frame header copies nothing and is no failure.
    return overReader(input, [output](qlBufReader* r) -> qlInternalStatus {
        uint8_t m;
        uint32_t pos;
        uint16_t L;
        if (const qlInternalStatus walked = walkTo(r, kAnyFrameHeader, &m, &pos, &L))
            return walked == qlstatus::kNotFound ? 0 : walked;
        std::vector<uint8_t> segment(L);
        // The walk stopped behind the length field, so the reader goes back to include it.
        if (qlBufReaderSeekTo(r, pos) != 0 || qlBufReaderRead(r, L, segment.data()) != 0)
            return qlstatus::kBadFormat;
        if (const qlInternalStatus open = qlParserStreamOpen(output, qlparser::kOpenReadWrite))
            return open;
        uint16_t err = 0;
        uint32_t written = L;
        output->write(output->context, segment.data(), &written, &err);
        // Closed before the results are judged, so the output is not left open on a failed write.
        // A write error comes first, then a short write, then the close status.
        const qlInternalStatus close = qlParserStreamClose(output);
        if (err)
            return err;
        if (written != L)
            return qlstatus::kNoRoom;
        return close;
    });
}

// Overwrites an existing APP0 in place. The heap image must fill the old segment exactly, because
// nothing behind it is moved.
qlInternalStatus qlWriteHeapApp0Segment(qlParserStream* output, const qlJfifInfo* segment, const void*,
                                        const qlPropHeapObject* heap)
{
    if (!output || !segment || !heap || !heap->image || segment->position < 2)
        return qlstatus::kBadArgument;
    const uint64_t imageLength = uint64_t(heap->headerLength) + heap->heapLength;
    // The length field counts itself: an image of 100 bytes fits only a segment of length 102,
    // written as 00 66.
    if (imageLength + 2 != segment->length)
        return qlstatus::kNoRoom;
    // `position` names the length field, and the marker lies two bytes before it. The check for at
    // least 2 above keeps this from wrapping.
    const uint64_t at = uint64_t(segment->position) - 2;
    if (at > 0x7FFFFFFF)
        return qlstatus::kBadArgument;
    uint16_t err = 0;
    qlParserStreamSeek(output, qlparser::kFromStart, static_cast<int32_t>(at), &err);
    if (err)
        return err;
    const auto L = static_cast<uint16_t>(imageLength + 2);
    const uint8_t head[4] = {0xFF, kApp0, static_cast<uint8_t>(L >> 8), static_cast<uint8_t>(L)};
    qlParserStreamWrite(output, head, 4, &err);
    if (err)
        return err;
    qlParserStreamWrite(output, heap->image, static_cast<uint32_t>(imageLength), &err);
    return err;
}
