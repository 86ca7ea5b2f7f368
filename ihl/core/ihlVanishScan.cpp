/*
 * Walks the marker segments of a JPEG stream and collects flags for the embedded data that a
 * rewrite would drop. Segments from 0xFFE0 upwards are read and classified by their leading bytes,
 * and the resulting code is looked up in the rule table of the rewrite kind. The flags found are
 * ORed into the caller's value, which is not cleared first. A per-scan array remembers which codes
 * were met, because a rotation treats the first Exif segment differently from later ones.
 */
#include "ihlVanishScan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ihlImageHandling.h"
#include "ihlStreamAccess.h"
#include "bytes/qlByteOrder.h"

namespace ihl {

namespace {

constexpr int kAny = -1;
constexpr uint16_t kEndMarker = 0xFFFF;

enum class Seen : uint8_t { None, First, Later };

// One row of a rule table. The rows are tried from the top and the first match wins, so specific
// rows must stand before those with kAny; the row with kEndMarker closes the table and supplies
// the result for everything unmatched.
struct Rule {
    uint16_t marker;
    int code;
    int makerFlag;
    Seen seen;
    uint32_t result;
};

// A lossless rotation keeps the first Exif segment (it is rewritten for the maker's own files)
// and loses the multi-picture index.
const Rule kRotationRules[] = {
    {0xFFE1, 1, 0, Seen::First, 0}, {0xFFE1, 1, 1, Seen::First, 8},   {0xFFE1, 1, 0, Seen::Later, 1},
    {0xFFE1, 1, 1, Seen::Later, 1}, {0xFFE1, 2, kAny, Seen::None, 0}, {0xFFE2, 3, kAny, Seen::None, 2},
    {0xFFE2, kAny, kAny, Seen::None, 0}, {0xFFED, kAny, kAny, Seen::None, 0}, {kEndMarker, kAny, kAny, Seen::None, 1},
};

const Rule kRewriteRules[] = {
    {0xFFE1, 1, 0, Seen::None, 0},       {0xFFE1, 1, 1, Seen::None, 8},       {0xFFE1, 2, kAny, Seen::None, 4},
    {0xFFE1, kAny, kAny, Seen::None, 1}, {0xFFE2, 4, kAny, Seen::None, 0},    {0xFFE2, 3, kAny, Seen::None, 2},
    {0xFFE2, kAny, kAny, Seen::None, 1}, {0xFFED, kAny, kAny, Seen::None, 16}, {kEndMarker, kAny, kAny, Seen::None, 1},
};

struct Signature {
    int code;
    const char* bytes;
    uint32_t length;
};

// The lengths are spelled out because the signatures contain zero bytes, at which a string length
// would stop.
const Signature kSignatures[] = {
    {1, "Exif\0", 5},
    {2, "http://ns.adobe.com/xap/1.0/", 28},
    {3, "MPF\0", 4},
    {4, "ICC_PROFILE\0", 12},
    {5, "Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0", 24},
};

uint16_t be16(const uint8_t* bytes)
{
    return qlLoadBE16(bytes);
}

}  // namespace

int SegmentCode(const uint8_t* data, uint32_t length)
{
    for (const Signature& signature : kSignatures) {
        if (length >= signature.length && std::memcmp(data, signature.bytes, signature.length) == 0)
            return signature.code;
    }
    return 0;
}

// With a rotation and makerFlag 1, the first Exif segment skips the row for flag 0, matches the
// second row and gives 8. The next one finds seen[1] set, passes over the "First" rows and gives
// 1.
uint32_t SegmentFlags(RewriteKind kind, uint16_t marker, int code, int makerFlag, bool seen[6])
{
    const Rule* rule = kind == RewriteKind::Rotation ? kRotationRules : kRewriteRules;
    for (;; ++rule) {
        if (rule->marker == kEndMarker)
            return rule->result;
        if (rule->marker != marker || (rule->code != kAny && rule->code != code))
            continue;
        if (rule->code != kAny && rule->makerFlag != kAny && rule->makerFlag != makerFlag)
            continue;
        if (rule->seen != Seen::None) {
            const bool already = seen[code];
            // Skips a First row once the code was met, and a Later row while it was not.
            if ((rule->seen == Seen::First) == already)
                continue;
            seen[code] = true;
        }
        return rule->result;
    }
}

int32_t ScanVanishingSegments(qllStream* stream, RewriteKind kind, int makerFlag, uint32_t* flags)
{
    if (qllStatus status = StreamOpen(stream, QLL_OPEN_READ); status != 0)
        return status;
    uint32_t end = 0;
    qllStatus status = StreamEnd(stream, &end);
    // The segments begin after the two-byte start-of-image marker.
    if (status == 0)
        status = StreamSeek(stream, QLL_SEEK_START, 2);
    int64_t left = int64_t{end} - 2;
    bool seen[6] = {};
    std::vector<uint8_t> data;
    while (status == 0 && left > 3) {
        uint8_t header[4];
        if ((status = StreamReadExact(stream, header, sizeof header)) != 0)
            break;
        const uint16_t marker = be16(header);
        // Compressed image data follows the start of scan, so no further segment headers can be
        // read in sequence.
        if (marker == 0xFFDA)
            break;
        // The length field counts its own two bytes: 16 means 14 bytes of data. A field below 2
        // gives 0, and a segment cut off by the end of the file is limited to what is left.
        const int64_t size = std::max<int64_t>(0, std::min<int64_t>(left - 4, int64_t{be16(header + 2)} - 2));
        if (size > 0) {
            // Lower markers, such as tables and frame headers, are skipped unread. A comment
            // segment (0xFFFE) does get here and takes the result of the end row.
            if (marker >= 0xFFE0) {
                try {
                    data.resize(static_cast<size_t>(size));
                } catch (const std::bad_alloc&) {
                    status = IHL_ERR_NO_MEMORY;
                    break;
                }
                if ((status = StreamReadExact(stream, data.data(), static_cast<uint32_t>(size))) != 0)
                    break;
                const int code = SegmentCode(data.data(), static_cast<uint32_t>(size));
                *flags |= SegmentFlags(kind, marker, code, makerFlag, seen);
            } else if ((status = StreamSeek(stream, QLL_SEEK_CURRENT, static_cast<int32_t>(size))) != 0) {
                break;
            }
        }
        left -= size + 4;
    }
    // Reached on failure too; the status of the close is dropped in favour of the scan's.
    StreamClose(stream);
    return status;
}

}  // namespace ihl
