/*
 * Builds and edits an XMP packet that holds a single rating. A packet is a fixed header, the
 * rating as text, the closing tags, padding and a fixed trailer that ends exactly at the requested
 * size. WriteRatingPacket lays these parts out, and ReplacePacketRating recognises the same form
 * by its header and trailer and lets the padding absorb a change in the length of the text. Both
 * take the text from RatingText and the padding pattern from paddingByte, so changing a constant
 * here makes packets written earlier unrecognisable to the replacement.
 */
#include "ihlXmpPacket.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ihlImageHandling.h"

namespace ihl {

namespace {

// The XMP standard's packet wrapper around one rating element, without whitespace.
const std::string kHeader = std::string("<?xpacket begin='") + "\xEF\xBB\xBF" +
                            "' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                            "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                            "<xmp:Rating>";
constexpr std::string_view kClosing = "</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>";
constexpr std::string_view kTrailer = "<?xpacket end='w'?>";
constexpr uint32_t kLineLength = 101;

uint8_t paddingByte(size_t i)
{
    // Lines of 100 blanks and a newline: i = 0 to 99 are blanks and i = 100 is the first newline.
    return (i + 1) % kLineLength == 0 ? '\n' : ' ';
}

uint32_t fixedBytes()
{
    return static_cast<uint32_t>(kHeader.size() + kClosing.size() + kTrailer.size());
}

}  // namespace

std::string RatingText(double rating)
{
    // Adding or taking half and then truncating gives 3.5 as 4 and -1.2 as -1. The cast to int
    // prints the -0.5 that a rating of 0 becomes as "0". The rounded value must fit an int.
    const double rounded = rating > 0 ? rating + 0.5 : rating - 0.5;
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(std::trunc(rounded)));
    return text;
}

int32_t WriteRatingPacket(double rating, uint32_t size, uint8_t* buffer)
{
    if (buffer == nullptr)
        return IHL_ERR_NULL_POINTER;
    const std::string value = RatingText(rating);
    // Computed in 64 bits and compared before anything is written, so a buffer that is too small
    // stays untouched.
    const uint64_t needed = uint64_t{fixedBytes()} + value.size();
    if (size < needed)
        return IHL_ERR_BAD_ARGUMENT;
    uint8_t* at = buffer;
    for (std::string_view part : {std::string_view(kHeader), std::string_view(value), kClosing}) {
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    const size_t padding = size - needed;
    for (size_t i = 0; i < padding; ++i)
        *at++ = paddingByte(i);
    std::memcpy(at, kTrailer.data(), kTrailer.size());
    return 0;
}

std::vector<uint8_t> RatingPacket(double rating, uint32_t size)
{
    std::vector<uint8_t> packet(size);
    // An empty vector is the sign of failure, since the status is not passed on.
    if (WriteRatingPacket(rating, size, packet.data()) != 0)
        packet.clear();
    return packet;
}

int32_t ReplacePacketRating(uint8_t* packet, uint32_t size, double rating)
{
    const size_t header = kHeader.size();
    const size_t trailer = kTrailer.size();
    if (packet == nullptr || size < header + trailer || std::memcmp(packet, kHeader.data(), header) != 0 ||
        std::memcmp(packet + size - trailer, kTrailer.data(), trailer) != 0)
        return IHL_ERR_NOT_SUPPORTED;
    const size_t trailerAt = size - trailer;
    size_t textEnd = header;
    // The header ends with the opening rating tag, so the old text runs up to the next '<'.
    while (textEnd < trailerAt && packet[textEnd] != '<')
        ++textEnd;
    if (textEnd >= trailerAt)
        return IHL_ERR_NOT_SUPPORTED;
    const size_t oldLength = textEnd - header;
    const std::string value = RatingText(rating);
    if (value.size() == oldLength) {
        std::memcpy(packet + header, value.data(), value.size());
        return 0;
    }
    // The padding: the bytes between the last '>' before the trailer and the trailer.
    size_t lastClose = trailerAt;
    while (lastClose > textEnd && packet[lastClose - 1] != '>')
        --lastClose;
    const size_t padding = trailerAt - lastClose;
    // A copy is needed because the old and the new place of the tail overlap.
    std::vector<uint8_t> tail(packet + textEnd, packet + trailerAt);
    if (value.size() > oldLength) {
        const size_t grow = value.size() - oldLength;
        if (padding < grow)
            return IHL_ERR_NOT_SUPPORTED;
        std::memcpy(packet + header, value.data(), value.size());
        // The tail moves back and loses its last padding bytes: from "5" to "-1" everything after
        // the text moves by one and one padding byte goes. The trailer is not touched.
        std::memcpy(packet + header + value.size(), tail.data(), tail.size() - grow);
        return 0;
    }
    // From "-1" to "5" the tail moves forward by one, leaving one freed byte in front of the
    // trailer.
    const size_t shrink = oldLength - value.size();
    std::memcpy(packet + header, value.data(), value.size());
    std::memcpy(packet + header + value.size(), tail.data(), tail.size());
    // The padding now starts `shrink` bytes earlier: its first bytes follow the padding rule
    // again, and the freed bytes before the trailer keep padding (blanks where none stood).
    const size_t paddingAt = lastClose - shrink;
    for (size_t i = 0; i < padding; ++i)
        packet[paddingAt + i] = paddingByte(i);
    // With no padding at all, a freed byte still holds the end of the closing tags, which would
    // otherwise appear twice.
    for (size_t i = paddingAt + padding; i < trailerAt; ++i) {
        if (packet[i] != ' ' && packet[i] != '\n')
            packet[i] = ' ';
    }
    return 0;
}

uint32_t RatingPacketSize(uint8_t kind)
{
    switch (kind) {
    case IHL_KIND_JPEG:
    case IHL_KIND_TIFF:
    case IHL_KIND_CAMERA_JPEG:
    case IHL_KIND_CAMERA_TIFF:
    case IHL_KIND_TIFF_16:
        return 2560;
    case IHL_KIND_RAW_TIFF:
    case IHL_KIND_RAW_2:
        return 8192;
    case IHL_KIND_RAW:
        return 65502;
    default:
        return 0;
    }
}

}  // namespace ihl
