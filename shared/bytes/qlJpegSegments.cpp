/*
 * Reads one segment's marker and length, checking the bounds before each access.
 */
#include "bytes/qlJpegSegments.h"

#include "bytes/qlByteOrder.h"

qlJpegSegmentRead qlReadJpegSegment(const uint8_t* data, size_t size, size_t at, qlJpegSegment* segment)
{
    segment->start = at;
    // Testing at against size first keeps the unsigned subtraction from wrapping.
    if (at > size || size - at < 2 || data[at] != 0xFF)
        return qlJpegSegmentRead::kNoMarker;
    segment->marker = data[at + 1];
    if (size - at < 4)
        return qlJpegSegmentRead::kNoLength;
    segment->next = at + 2 + qlLoadBE16(data + at + 2);
    return segment->next > size ? qlJpegSegmentRead::kTruncated : qlJpegSegmentRead::kSegment;
}
