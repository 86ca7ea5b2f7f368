// The JPEG file structure the XMP component works on: the segment walk up to the scan, the XMP
// packet in its APP1 segment, the rating inside a packet (as element or attribute), and the
// thumbnail of the Exif block. Every read stays within the bytes given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace probe {

using Bytes = std::vector<uint8_t>;

struct Segment {
    uint8_t marker;
    size_t start;   // the 0xFF of the marker
    size_t length;  // the whole segment: marker, length field and payload
};

struct JpegLayout {
    std::vector<Segment> segments;   // from the one after SOI up to the scan
    std::optional<size_t> scanStart;  // the 0xFF of the SOS marker
};

bool IsJpeg(const Bytes& file);
bool IsTiff(const Bytes& file);
// Nothing when the segments before the scan are damaged.
std::optional<JpegLayout> WalkJpeg(const Bytes& file);

// The packet of the first XMP APP1 segment.
std::optional<Bytes> XmpPacket(const Bytes& file, const JpegLayout& layout);
// Puts the packet into the file: the XMP segment's payload is replaced, or a new segment goes
// after the Exif APP1 (after SOI without one). False when the packet is too long for a segment.
bool StorePacket(Bytes& file, const JpegLayout& layout, const Bytes& packet);

// The rating text of a packet, as element content or attribute value.
std::optional<std::string> RatingOf(const Bytes& packet);
// The packet with the rating text replaced (or added to the description), its padding adjusted
// so that the packet keeps its size when the padding allows.
std::optional<Bytes> WithRating(const Bytes& packet, const std::string& rating);

// The JPEG thumbnail of the Exif block's second IFD.
std::optional<Bytes> ExifThumbnail(const Bytes& file, const JpegLayout& layout);

}  // namespace probe
