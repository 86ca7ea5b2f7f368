/*
 * Builds a JPEG with metadata by joining segments made by the first line's parse library to a
 * freshly encoded plain JPEG. The writer emits SOI, the Exif segment and the other application
 * segments straight to the output, then encodes the pixels into a private stream and copies over
 * its frames, tables and scan. The plain JPEG's own SOI and its APP0, APP1, APP2 and APP13 are
 * left behind, so they do not follow the ones already written. A shared segment walker serves both
 * this copy and the separate removal of APP0 from a JPEG in memory. Status 0 means success
 * throughout, and the first failure stops the remaining steps.
 */
#include "ihlExifJpeg.h"

#include <cstring>

#include "bytes/qlByteOrder.h"
#include "bytes/qlJpegSegments.h"

#include "ihlConvert.h"
#include "ihlImageHandling.h"
#include "ihlLineTables.h"
#include "ihlPropertyRecord.h"
#include "ihlStreamAccess.h"
#include "ihlStreams.h"

namespace ihl {

namespace {

constexpr int32_t kMalformedJpeg = IHL_ERR_MALFORMED;
constexpr uint16_t kQualityId = 331;
constexpr uint32_t kPlainJpegSize = 0x600000;
constexpr uint32_t kLongestSegment = 0xFFFF;  // the 16-bit length counts itself, not the marker
// Written in this order. 0xE1 is here as well as in writeExifSegment, so the output can hold a
// second APP1 after the Exif one.
constexpr uint8_t kMarkers[] = {0xE1, 0xE2, 0xED};
// Indexed by level minus 1: level 1 gives 80, level 5 gives 95 and level 10 gives 100.
constexpr int32_t kQualities[] = {80, 86, 92, 93, 95, 96, 97, 98, 99, 100};

bool isSkippedApp(uint8_t marker)
{
    return marker == 0xE0 || marker == 0xE1 || marker == 0xE2 || marker == 0xED;
}

int32_t writeExifSegment(ParseRecords& records, RecordList& list, qllStream* out)
{
    auto create = SlotOf<ParseCreateExifPropBufferFn>(Line::First, kSlotParseCreateExifPropBufferEx);
    if (create == nullptr)
        return IHL_ERR_NOT_BOUND;
    ExifPropBuffer buffer{};
    if (int32_t status = create(&records.fullView, &records.picture, &records.shooting, list.Terminated(), &buffer);
        status != 0)
        return status;
    int32_t status = 0;
    if (buffer.data != nullptr && buffer.tiffLength != 0) {
        // The segment length covers its own 2 bytes, 6 bytes ahead of the TIFF block, and the
        // block itself. The sum is made in 64 bits so that a huge tiffLength cannot wrap round and
        // pass the check. The largest block that fits is 65527 bytes.
        const uint64_t segmentLength = uint64_t{buffer.tiffLength} + 8;
        // An Exif block the 16-bit length cannot describe would corrupt every segment after it.
        if (segmentLength > kLongestSegment) {
            status = IHL_ERR_BAD_ARGUMENT;
        } else {
            // For a tiffLength of 1000 the length is 1008, or 0x03F0, so the head is FF E1 03 F0
            // and 1006 bytes of data follow.
            const uint8_t head[4] = {0xFF, 0xE1, static_cast<uint8_t>(segmentLength >> 8),
                                     static_cast<uint8_t>(segmentLength)};
            status = StreamWrite(out, head, sizeof head);
            if (status == 0)
                status = StreamWrite(out, buffer.data, buffer.tiffLength + 6);
        }
    }
    // Reached on the refused and failed-write paths too, so a created buffer is handed back in
    // those cases as well.
    if (auto release = SlotOf<ParseFreeExifBufferFn>(Line::First, kSlotParseFreeExifBuffer))
        release(&buffer);
    return status;
}

int32_t writeAppSegments(RecordList& list, qllStream* out)
{
    auto create = SlotOf<ParseCreateAppMarkerDataFn>(Line::First, kSlotParseCreateAppMarkerData);
    auto release = SlotOf<ParseFreeAppMarkerDataFn>(Line::First, kSlotParseFreeAppMarkerData);
    // Both slots are required before the first create, so no record is made that could not be
    // released.
    if (create == nullptr || release == nullptr)
        return IHL_ERR_NOT_BOUND;
    for (uint8_t marker : kMarkers) {
        AppMarkerRecord record{0xFF, marker, 0, nullptr};
        create(nullptr, 0, 0, 0, list.Terminated(), &record);
        int32_t status = 0;
        // A marker without a segment is passed over without an error. At least 4 bytes are needed
        // because the marker and the length field are read below.
        if (record.segment != nullptr && record.length >= 4) {
            if (marker == 0xED) {
                const std::vector<uint8_t> padded = PaddedApp13(record.segment, record.length);
                // PaddedApp13 signals a segment too long to pad by returning no bytes.
                status = padded.empty() ? IHL_ERR_BAD_ARGUMENT
                                        : StreamWrite(out, padded.data(), static_cast<uint32_t>(padded.size()));
            } else if (qlLoadBE16(record.segment + 2) + 2u != record.length) {
                // The stored length leaves out the 2 marker bytes. A record of 20 bytes must hold
                // 18 in bytes 2 and 3; otherwise a reader would look for the next marker in the
                // wrong place.
                status = IHL_ERR_BAD_ARGUMENT;
            } else {
                status = StreamWrite(out, record.segment, record.length);
            }
        }
        // Must come after the write, which reads from record.segment, and before the early return,
        // so that a failure does not leak the record.
        release(&record);
        if (status != 0)
            return status;
    }
    return 0;
}

// Walks the segments after SOI: each one (marker, bytes, size) goes to onSegment, then the scan
// from its marker to the end goes to onScan. 2 for a stream that is not such a JPEG.
template <class OnSegment, class OnScan>
int32_t walkSegments(const uint8_t* jpeg, uint32_t length, OnSegment onSegment, OnScan onScan)
{
    if (length < 2 || jpeg[0] != 0xFF || jpeg[1] != kQlJpegSoi)
        return kMalformedJpeg;
    size_t at = 2;
    while (true) {
        qlJpegSegment segment;
        const qlJpegSegmentRead read = qlReadJpegSegment(jpeg, length, at, &segment);
        if (read == qlJpegSegmentRead::kNoMarker)
            return kMalformedJpeg;
        // Tested before the check for a complete segment, because the walk ends at SOS whatever
        // the reader made of it. The scan runs to the end of the buffer, so whatever follows the
        // entropy-coded data goes along.
        if (segment.marker == kQlJpegSos)
            return onScan(jpeg + at, length - static_cast<uint32_t>(at));
        if (read != qlJpegSegmentRead::kSegment)
            return kMalformedJpeg;
        if (int32_t status = onSegment(segment.marker, jpeg + at, static_cast<uint32_t>(segment.next - at));
            status != 0)
            return status;
        // The next marker is looked for exactly where this segment ended.
        at = segment.next;
    }
}

int32_t writeFramesAndScan(const uint8_t* jpeg, uint32_t length, qllStream* out)
{
    return walkSegments(
        jpeg, length,
        [&](uint8_t marker, const uint8_t* bytes, uint32_t size) {
            return isSkippedApp(marker) ? 0 : StreamWrite(out, bytes, size);
        },
        [&](const uint8_t* scan, uint32_t size) { return size == 0 ? kMalformedJpeg : StreamWrite(out, scan, size); });
}

}  // namespace

// Returns 0 for a level outside 1 to 10, which the caller treats as a bad argument.
int32_t JpegQualityOfLevel(uint16_t level)
{
    return level >= 1 && level <= 10 ? kQualities[level - 1] : 0;
}

// Takes a whole segment, marker included, of at least 2 bytes, and returns a copy lengthened with
// zeros and with its length field rewritten. The result is empty when the new length would not fit
// in 16 bits.
std::vector<uint8_t> PaddedApp13(const uint8_t* segment, uint32_t length)
{
    const uint32_t segmentLength = length - 2;
    // Rounds down to a multiple of 4 and adds 4, so 1 to 4 zero bytes are always added. A 30-byte
    // segment has length 28, which becomes 32 and gives 34 bytes; a 29-byte one has 27, which
    // becomes 28 and gives 30 bytes. Lengths from 65532 up are refused.
    const uint32_t padded = (segmentLength & ~3u) + 4;
    if (padded > kLongestSegment)
        return {};
    std::vector<uint8_t> bytes(size_t{padded} + 2, 0);
    std::memcpy(bytes.data(), segment, std::min<size_t>(length, bytes.size()));
    bytes[2] = static_cast<uint8_t>(padded >> 8);
    bytes[3] = static_cast<uint8_t>(padded);
    return bytes;
}

int32_t JpegWithoutApp0(const uint8_t* jpeg, uint32_t length, std::vector<uint8_t>& out)
{
    // The walker starts after SOI and does not pass it on, so it is put back here.
    out = {0xFF, 0xD8};
    const int32_t status = walkSegments(
        jpeg, length,
        [&](uint8_t marker, const uint8_t* bytes, uint32_t size) {
            if (marker != 0xE0)
                out.insert(out.end(), bytes, bytes + size);
            return 0;
        },
        [&](const uint8_t* scan, uint32_t size) {
            out.insert(out.end(), scan, scan + size);
            return 0;
        });
    // A malformed input may already have added segments; clearing keeps a partial JPEG from
    // reaching the caller.
    if (status != 0)
        out.clear();
    return status;
}

int32_t ihl_WriteExifJpeg(qllStream* mainPixels, ParseRecords& records, RecordList& list, qllStream* output)
{
    // The only early return. Once the output is open, each failure is carried in status down to
    // the close at the end.
    if (qllStatus status = StreamOpen(output, QLL_OPEN_WRITE); status != 0)
        return status;
    PrivateStream plain;
    int32_t status = 0;
    const qlRuntimeTypeProperty* quality = list.First(kQualityId);
    if (quality == nullptr)
        status = IHL_ERR_BAD_ARGUMENT;
    else if (SlotOf<ParseCreateAppMarkerDataFn>(Line::First, kSlotParseCreateAppMarkerData) == nullptr)
        status = IHL_ERR_NOT_BOUND;
    if (status == 0) {
        const uint8_t soi[2] = {0xFF, 0xD8};
        status = StreamWrite(output, soi, sizeof soi);
    }
    if (status == 0)
        status = writeExifSegment(records, list, output);
    if (status == 0)
        status = writeAppSegments(list, output);
    int32_t jpegQuality = 0;
    if (status == 0) {
        // A quality record shorter than 2 bytes counts as level 0, which has no quality and is
        // refused.
        const uint16_t level = quality->length >= 2 ? LoadValue<uint16_t>(quality->data) : 0;
        jpegQuality = JpegQualityOfLevel(level);
        if (jpegQuality == 0)
            status = IHL_ERR_BAD_ARGUMENT;
    }
    if (status == 0)
        status = plain.Create(kPlainJpegSize, kPlainJpegSize);
    if (status == 0)
        status = EncodePlainJpeg(mainPixels, records.fullView.storedWidth, records.fullView.storedHeight, jpegQuality,
                                 plain.get());
    if (status == 0) {
        // The pointer belongs to the private stream, so the copy has to finish while `plain` is in
        // scope.
        const auto* jpeg = static_cast<const uint8_t*>(ihl_GetBufferData(plain.get()));
        const uint32_t length = ihl_GetBufferLength(plain.get());
        status = jpeg != nullptr ? writeFramesAndScan(jpeg, length, output) : kMalformedJpeg;
    }
    StreamClose(output);
    return status;
}

}  // namespace ihl
