/*
 * Finds and edits the metadata of a JPEG held in memory: its XMP packet, the rating inside that
 * packet and the Exif thumbnail. WalkJpeg comes first, and the layout it returns holds offsets
 * that XmpPacket, StorePacket and ExifThumbnail apply to the same bytes. RatingOf and WithRating
 * need only a packet and share one search, so both work on the same place in the text. A rating is
 * changed by taking the packet out, editing it and storing it back; after that the offsets may no
 * longer fit, and the file has to be walked again.
 */
#include "ProbeJpeg.h"
#include "bytes/qlByteOrder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace probe {

namespace {

// The length is given because the identifier ends in a NUL that belongs to it: 28 characters and
// the NUL make 29.
constexpr std::string_view kXmpIdentifier("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kExifIdentifier("Exif\0\0", 6);
constexpr std::string_view kXmpNamespace = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kTrailerStart = "<?xpacket end=";
// The 16-bit length field counts its own two bytes, which leaves 65533 for the payload.
constexpr size_t kLongestPayload = 0xFFFF - 2;
constexpr uint8_t kApp1 = 0xE1;

bool payloadStarts(const Bytes& file, const Segment& s, std::string_view identifier)
{
    const size_t payload = s.start + 4;
    // The segment's length includes the four bytes of marker and length field. Testing it first
    // keeps memcmp inside the segment.
    return s.length >= 4 + identifier.size() && std::memcmp(&file[payload], identifier.data(), identifier.size()) == 0;
}

// The first match wins. The pointer leads into layout.segments and lasts only as long as the
// layout does.
const Segment* findApp1(const Bytes& file, const JpegLayout& layout, std::string_view identifier)
{
    for (const Segment& s : layout.segments) {
        if (s.marker == kApp1 && payloadStarts(file, s, identifier))
            return &s;
    }
    return nullptr;
}

std::string_view view(const Bytes& b)
{
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

struct Span {
    size_t at;
    size_t length;
};

// Where the rating text stands: the element's content or the attribute's value.
std::optional<Span> ratingSpan(std::string_view packet)
{
    constexpr std::string_view open = "<xmp:Rating>";
    // The element form is tried first; without a following '<' the search falls through to the
    // attribute form.
    if (size_t at = packet.find(open); at != std::string_view::npos) {
        const size_t begin = at + open.size();
        const size_t end = packet.find('<', begin);
        if (end != std::string_view::npos)
            return Span{begin, end - begin};
    }
    constexpr std::string_view attribute = "xmp:Rating=";
    if (size_t at = packet.find(attribute); at != std::string_view::npos) {
        const size_t quote = at + attribute.size();
        if (quote < packet.size() && (packet[quote] == '"' || packet[quote] == '\'')) {
            // The value ends at the same kind of quote that opened it. For a rating of "4" the
            // span starts after the opening quote and has length 1.
            const size_t end = packet.find(packet[quote], quote + 1);
            if (end != std::string_view::npos)
                return Span{quote + 1, end - quote - 1};
        }
    }
    return std::nullopt;
}

uint32_t tiffValue(const Bytes& b, size_t at, int width, bool little)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Byte i of the result is taken from the front for little-endian and from the back for
        // big-endian: 01 02 gives 0x0201 or 0x0102. The caller must have checked the range.
        const uint32_t byte = b[at + (little ? i : width - 1 - i)];
        value |= byte << (8 * i);
    }
    return value;
}

}  // namespace

bool IsJpeg(const Bytes& file)
{
    return file.size() >= 4 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
}

bool IsTiff(const Bytes& file)
{
    // Eight bytes cover the byte-order mark, the 42 and the offset of the first directory, which
    // ExifThumbnail reads without another check.
    return file.size() >= 8 && ((file[0] == 'I' && file[1] == 'I' && file[2] == 42 && file[3] == 0) ||
                                (file[0] == 'M' && file[1] == 'M' && file[2] == 0 && file[3] == 42));
}

std::optional<JpegLayout> WalkJpeg(const Bytes& file)
{
    if (!IsJpeg(file))
        return std::nullopt;
    JpegLayout layout;
    size_t at = 2;
    while (at + 4 <= file.size()) {
        if (file[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = file[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // The walk ends at the scan, because the coded picture data after its header is not
        // divided into segments with lengths.
        if (marker == 0xDA) {
            layout.scanStart = at;
            return layout;
        }
        if (marker == 0xD9)
            return layout;
        // These markers stand alone, with no length field to read.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes, so less than 2 is malformed. A value of 16 makes a
        // segment of 18 bytes with its marker.
        const size_t length = qlLoadBE16(file.data() + at + 2);
        if (length < 2 || at + 2 + length > file.size())
            return std::nullopt;
        layout.segments.push_back({marker, at, 2 + length});
        at += 2 + length;
    }
    return layout;
}

std::optional<Bytes> XmpPacket(const Bytes& file, const JpegLayout& layout)
{
    const Segment* s = findApp1(file, layout, kXmpIdentifier);
    if (s == nullptr)
        return std::nullopt;
    const size_t begin = s->start + 4 + kXmpIdentifier.size();
    return Bytes(file.begin() + static_cast<ptrdiff_t>(begin), file.begin() + static_cast<ptrdiff_t>(s->start + s->length));
}

bool StorePacket(Bytes& file, const JpegLayout& layout, const Bytes& packet)
{
    const size_t payload = kXmpIdentifier.size() + packet.size();
    // Refused before the file is touched, so false leaves it as it was.
    if (payload > kLongestPayload)
        return false;
    // Sized once: marker, length, identifier and packet.
    Bytes segment(4 + payload);
    segment[0] = 0xFF;
    segment[1] = kApp1;
    qlStoreBE16(segment.data() + 2, static_cast<uint16_t>(payload + 2));
    std::copy(packet.begin(), packet.end(),
              std::copy(kXmpIdentifier.begin(), kXmpIdentifier.end(), segment.begin() + 4));
    // Without an XMP or Exif segment the new one goes right after the two-byte start marker, and
    // nothing is erased.
    size_t at = 2;
    size_t replaced = 0;
    if (const Segment* xmp = findApp1(file, layout, kXmpIdentifier)) {
        at = xmp->start;
        replaced = xmp->length;
    } else if (const Segment* exif = findApp1(file, layout, kExifIdentifier)) {
        // A first XMP segment goes behind Exif, so Exif keeps its place.
        at = exif->start + exif->length;
    }
    file.erase(file.begin() + static_cast<ptrdiff_t>(at), file.begin() + static_cast<ptrdiff_t>(at + replaced));
    file.insert(file.begin() + static_cast<ptrdiff_t>(at), segment.begin(), segment.end());
    return true;
}

std::optional<std::string> RatingOf(const Bytes& packet)
{
    const std::string_view text = view(packet);
    const std::optional<Span> span = ratingSpan(text);
    if (!span)
        return std::nullopt;
    std::string value(text.substr(span->at, span->length));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), blank));
    // base() of the reverse search points just past the last character that isn't blank. A rating
    // of blanks only gives an empty string, not nullopt.
    value.erase(std::find_if_not(value.rbegin(), value.rend(), blank).base(), value.end());
    return value;
}

std::optional<Bytes> WithRating(const Bytes& packet, const std::string& rating)
{
    std::string text(view(packet));
    if (const std::optional<Span> span = ratingSpan(text)) {
        text.replace(span->at, span->length, rating);
    } else {
        const size_t description = text.find("<rdf:Description");
        if (description == std::string::npos)
            return std::nullopt;
        std::string attribute = " xmp:Rating=\"" + rating + "\"";
        // The prefix is declared only when its namespace appears nowhere in the packet.
        if (text.find(kXmpNamespace) == std::string::npos)
            attribute = " xmlns:xmp=\"" + std::string(kXmpNamespace) + "\"" + attribute;
        text.insert(description + std::string_view("<rdf:Description").size(), attribute);
    }
    // The padding before the trailer gives or takes what the text gained or lost.
    const size_t trailer = text.rfind(kTrailerStart);
    if (trailer != std::string::npos) {
        // Keeps the packet's length where the padding allows. A text 14 characters longer takes 14
        // blanks from before the trailer; with only 5 there, it takes those and the packet grows
        // by 9.
        if (text.size() > packet.size()) {
            size_t excess = text.size() - packet.size();
            size_t padding = trailer;
            while (padding > 0 && (text[padding - 1] == ' ' || text[padding - 1] == '\n'))
                --padding;
            excess = std::min(excess, trailer - padding);
            text.erase(trailer - excess, excess);
        } else if (text.size() < packet.size()) {
            text.insert(trailer, packet.size() - text.size(), ' ');
        }
    }
    return Bytes(text.begin(), text.end());
}

std::optional<Bytes> ExifThumbnail(const Bytes& file, const JpegLayout& layout)
{
    const Segment* exif = findApp1(file, layout, kExifIdentifier);
    if (exif == nullptr)
        return std::nullopt;
    const size_t tiffStart = exif->start + 4 + kExifIdentifier.size();
    // Offsets in Exif count from the TIFF header, so the copy starts there and they index it
    // directly.
    const Bytes tiff(file.begin() + static_cast<ptrdiff_t>(tiffStart),
                     file.begin() + static_cast<ptrdiff_t>(exif->start + exif->length));
    if (!IsTiff(tiff))
        return std::nullopt;
    const bool little = tiff[0] == 'I';
    auto ifdEnd = [&](uint32_t ifd) -> std::optional<size_t> {
        if (uint64_t{ifd} + 2 > tiff.size())
            return std::nullopt;
        // Gives the end of a directory's 12-byte entries, where the link to the next directory
        // stands. Ten entries at offset 8 end at 130, and 134 bytes must exist. The 64-bit sums
        // can't wrap.
        const uint64_t end = uint64_t{ifd} + 2 + uint64_t{tiffValue(tiff, ifd, 2, little)} * 12;
        return end + 4 <= tiff.size() ? std::optional<size_t>(end) : std::nullopt;
    };
    const std::optional<size_t> first = ifdEnd(tiffValue(tiff, 4, 4, little));
    if (!first)
        return std::nullopt;
    const uint32_t second = tiffValue(tiff, *first, 4, little);
    // A zero link means there is no second directory, the one that describes the thumbnail. The
    // ifdEnd check also keeps the entry reads below in range.
    if (second == 0 || !ifdEnd(second))
        return std::nullopt;
    const uint32_t count = tiffValue(tiff, second, 2, little);
    uint32_t offset = 0, length = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = second + 2 + size_t{i} * 12;
        const uint16_t tag = static_cast<uint16_t>(tiffValue(tiff, entry, 2, little));
        if (tag == 0x0201)
            offset = tiffValue(tiff, entry + 8, 4, little);
        else if (tag == 0x0202)
            length = tiffValue(tiff, entry + 8, 4, little);
    }
    // A missing length tag leaves 0 here and counts as no thumbnail.
    if (length == 0 || uint64_t{offset} + length > tiff.size())
        return std::nullopt;
    return Bytes(tiff.begin() + offset, tiff.begin() + offset + length);
}

}  // namespace probe
