// Walking a JPEG's marker segments. A segment is 0xFF, its marker and, unless the marker
// stands alone, a big-endian length that counts itself but not the marker. Readers that scan
// a stream find the next marker past fill bytes (extra 0xFF) and stuffed zeros; readers of a
// buffer that must start with a segment read it where it stands.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    kQlJpegTem = 0x01,
    kQlJpegSof0 = 0xC0,
    kQlJpegRst0 = 0xD0,
    kQlJpegRst7 = 0xD7,
    kQlJpegSoi = 0xD8,
    kQlJpegEoi = 0xD9,
    kQlJpegSos = 0xDA,
    kQlJpegApp0 = 0xE0
};

// Markers with no length field after them (EOI ends the picture and is asked apart).
inline bool qlJpegMarkerStandsAlone(uint8_t marker)
{
    return marker == kQlJpegSoi || (marker >= kQlJpegRst0 && marker <= kQlJpegRst7) || marker == kQlJpegTem;
}

// The next marker from a byte source: bytes up to an 0xFF are passed over, then the fill bytes;
// an 0xFF followed by 0 is coded data. 0 once nextByte (bool(uint8_t&)) has no byte left.
template <class NextByte>
uint8_t qlFindJpegMarker(NextByte&& nextByte)
{
    uint8_t b = 0;
    for (;;) {
        do {
            if (!nextByte(b))
                return 0;
        } while (b != 0xFF);
        do {
            if (!nextByte(b))
                return 0;
        } while (b == 0xFF);
        if (b != 0)
            return b;
    }
}

// One segment of a JPEG held in memory.
struct qlJpegSegment {
    uint8_t marker = 0;
    size_t start = 0;   // where its 0xFF stands
    size_t next = 0;    // just past its length's bytes: start + 2 + length
};

enum class qlJpegSegmentRead {
    kSegment,    // a whole segment: marker and next are set
    kNoMarker,   // no 0xFF and marker at start (or the data ends there)
    kNoLength,   // marker set, but the data ends before its length field
    kTruncated   // marker and next set, but next lies past the data's end
};

// Reads the segment whose 0xFF stands at `at`, as a segment with a length whatever its marker
// (callers that meet standalone markers or the scan ask for the marker first).
qlJpegSegmentRead qlReadJpegSegment(const uint8_t* data, size_t size, size_t at, qlJpegSegment* segment);
