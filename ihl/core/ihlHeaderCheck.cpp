// Files that neither line's parse library recognises are still images when their first bytes say
// so: then only their kind and size are known.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "ihlImageHandling.h"
#include "ihlLineTables.h"
#include "ihlParseSteps.h"
#include "ihlPropertyRecord.h"
#include "ihlStreamAccess.h"
#include "bytes/qlByteOrder.h"

namespace ihl {

namespace {

constexpr uint32_t kHeaderBytes = 128;

struct Header {
    uint8_t bytes[kHeaderBytes];
    uint32_t length;

    bool StartsWith(const uint8_t* signature, uint32_t size) const
    {
        return length >= size && std::memcmp(bytes, signature, size) == 0;
    }
};

struct Recognised {
    uint8_t kind;
    uint32_t width;
    uint32_t height;
};

// Only uncompressed 24-bit BMPs with a real width and height; the little-endian fields are read
// only when the header holds them.
int32_t checkBmp(const Header& header, Recognised& out)
{
    // The last field read is the four-byte compression at offset 30, so the header must hold at
    // least 34 bytes.
    constexpr uint32_t kFieldsEnd = 34;
    if (header.length < kFieldsEnd)
        return IHL_ERR_NOT_SUPPORTED;
    auto le16 = [&](uint32_t at) { return qlLoadLE16(header.bytes + at); };
    auto le32 = [&](uint32_t at) { return qlLoadLE32(header.bytes + at); };
    const auto width = static_cast<int32_t>(le32(18));
    const auto height = static_cast<int32_t>(le32(22));
    // A negative height marks rows stored top-down and is accepted: -480 is reported as 480. The
    // smallest int32_t is refused first, because std::abs has no positive result for it.
    if (le16(28) != 24 || le32(30) != 0 || width <= 0 || height == 0 ||
        height == std::numeric_limits<int32_t>::min())
        return IHL_ERR_NOT_SUPPORTED;
    out = {IHL_KIND_BMP, static_cast<uint32_t>(width), static_cast<uint32_t>(std::abs(height))};
    return 0;
}

int32_t checkJpeg(qllStream* stream, Recognised& out)
{
    // The first line's library alone answers here; while it is not bound, a JPEG ends with an
    // error, not as an unsupported file.
    auto info = SlotOf<ParseGetJPEGInfoFn>(Line::First, kSlotParseGetJPEGInfo);
    if (info == nullptr)
        return IHL_ERR_NOT_BOUND;
    qlJpegBasicInfo record{};
    if (int32_t status = info(stream, &record); status != 0)
        return status;
    out = {IHL_KIND_JPEG, record.width, record.height};
    return 0;
}

int32_t checkTiff(qllStream* stream, Recognised& out)
{
    // The codec is opened just long enough to fill the description; the pixels are not decoded
    // here.
    qlBaseFullViewProperties description{};
    if (int32_t status = DescribeWithCodec(stream, description); status != 0)
        return status;
    out = {IHL_KIND_TIFF, description.view.width, description.view.height};
    return 0;
}

}  // namespace

int32_t HeaderCheck(ImageObject& object, qllStream* stream)
{
    Header header{};
    if (qllStatus status = StreamOpen(stream, QLL_OPEN_READ); status != 0)
        return status;
    qllStatus status = StreamRead(stream, header.bytes, kHeaderBytes, &header.length);
    // Closed before the status is looked at, so a failed read leaves no open stream, and before
    // the checks below hand the same stream to a library.
    StreamClose(stream);
    if (status != 0)
        return status;

    // BMP starts with "BM", JPEG with its SOI marker and the 0xFF of the next one. TIFF starts
    // with "II" or "MM" and the number 42 in the byte order those letters announce.
    static const uint8_t kBmp[] = {0x42, 0x4D};
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const uint8_t kTiffIntel[] = {0x49, 0x49, 0x2A, 0x00};
    static const uint8_t kTiffMotorola[] = {0x4D, 0x4D, 0x00, 0x2A};
    Recognised found{};
    int32_t result = IHL_ERR_NOT_SUPPORTED;
    if (header.StartsWith(kBmp, sizeof kBmp))
        result = checkBmp(header, found);
    else if (header.StartsWith(kJpeg, sizeof kJpeg))
        result = checkJpeg(stream, found);
    else if (header.StartsWith(kTiffIntel, sizeof kTiffIntel) || header.StartsWith(kTiffMotorola, sizeof kTiffMotorola))
        result = checkTiff(stream, found);
    if (result != 0)
        return result;
    // Reached after a successful check only, so a failed one leaves the object's cached kind and
    // size as they were.
    SetCachedValue(object, IHL_PROP_IMAGE_KIND, &found.kind, sizeof found.kind);
    const uint32_t size[2] = {found.width, found.height};
    SetCachedValue(object, IHL_PROP_IMAGE_SIZE, size, sizeof size);
    return 0;
}

}  // namespace ihl
