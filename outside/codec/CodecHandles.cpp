/*
 * Keeps pictures alive between calls and hands them out as integers. Opening a reader loads and
 * describes the file at once, but its pixels are decoded only when the first rows are asked for.
 * Opening a writer allocates the rows, transfers fill them from the top, and the close encodes
 * them into the stream. A process-wide set of live handles decides whether an integer is accepted.
 * The one-shot decode and encode functions need no handle but share the same choice of format.
 */
#include "CodecHandles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#include "CodecStreams.h"
#include "qlCodec.h"

namespace qlcodec {

namespace {

// The stream is borrowed, not owned. A reader is finished with it once the open returns; a writer
// first touches it in CloseHandle, so its stream must outlive the handle.
struct CodecHandle {
    uint16_t mode;
    qllStream* stream;
    ImageDescription description;
    std::vector<uint8_t> file;  // a reader's file, decoded when its rows are first asked for
    bool decoded = false;
    RgbRows rows;
    // First row not yet transferred. It never passes rows.height, so the subtraction in
    // TransferRows cannot wrap.
    uint32_t nextRow = 0;
    OutputFormat format = OutputFormat::Jpeg;
    int quality = 85;
    bool withTags = false;
    TiffTags tags{};
};

// Addresses from registration until close. The set does not own the handles: whoever erases one
// must also delete it.
std::unordered_set<CodecHandle*>& liveHandles()
{
    static std::unordered_set<CodecHandle*> handles;
    return handles;
}

// Looks the address up before anything dereferences it, so zero or an already closed handle gives
// null instead of a read of freed memory.
CodecHandle* handleOf(uintptr_t value)
{
    auto* handle = reinterpret_cast<CodecHandle*>(value);
    return value != 0 && liveHandles().count(handle) != 0 ? handle : nullptr;
}

int32_t describeFile(const std::vector<uint8_t>& file, ImageDescription& image)
{
    if (LooksLikeJpeg(file))
        return DescribeJpeg(file, image);
    if (LooksLikeTiff(file))
        return DescribeTiff(file, image);
    return QLCODE_UNSUPPORTED;
}

int32_t decodeFile(const std::vector<uint8_t>& file, RgbRows& rows)
{
    if (LooksLikeJpeg(file))
        return DecodeJpeg(file, rows);
    if (LooksLikeTiff(file))
        return DecodeTiff(file, rows);
    return QLCODE_UNSUPPORTED;
}

// Inserts before releasing: if the set cannot grow, the unique_ptr still owns the handle and frees
// it. The out value is written only on success.
int32_t registerHandle(std::unique_ptr<CodecHandle> handle, uintptr_t* out)
{
    try {
        liveHandles().insert(handle.get());
    } catch (const std::bad_alloc&) {
        return QLCODE_NO_MEMORY;
    }
    *out = reinterpret_cast<uintptr_t>(handle.release());
    return 0;
}

}  // namespace

// Kind 9 has no case of its own and would fall through to JPEG, so OpenTiffWriter passes kind 3
// for both sample depths.
OutputFormat FormatOfKind(uint8_t kind)
{
    switch (kind) {
    case 3:
    case 8:
        return OutputFormat::Tiff;
    case 13:
        return OutputFormat::BmpBottomUp;
    case 14:
        return OutputFormat::BmpTopDown;
    default:
        return OutputFormat::Jpeg;
    }
}

// A straight line through the bits per pixel, clamped: 2 bits give 40 + 30 = 70, while 4 bits give
// 100 and are held at 95. Zero, negative and non-finite factors take the default of 85.
int QualityOfFactor(float bitsPerPixel)
{
    if (!std::isfinite(bitsPerPixel) || bitsPerPixel <= 0)
        return 85;
    return static_cast<int>(std::lround(std::clamp(40.0f + 15.0f * bitsPerPixel, 30.0f, 95.0f)));
}

// The record is cleared first, so fields the codec has no value for read as zero.
void DescribeInto(const ImageDescription& image, qlBaseViewProperties* record)
{
    std::memset(record, 0, sizeof *record);
    record->imageKind = image.kind;
    record->bitsPerSample = image.bitsPerSample;
    // Computed in 32 bits and capped to fit the byte: 8 x 3 gives 24 and 16 x 3 gives 48, while a
    // product above 255 is stored as 255 instead of wrapping.
    record->bitsPerPixel = static_cast<uint8_t>(std::min<uint32_t>(255, uint32_t{image.bitsPerSample} * image.components));
    record->isColour = image.components >= 3 ? 1 : 0;
    record->width = static_cast<uint16_t>(image.width);
    record->height = static_cast<uint16_t>(image.height);
    record->aspectRatio = 1.0f;
    record->xResolution = image.xResolution;
    record->yResolution = image.yResolution;
}

// The record is filled only after the file has been read and described, so either failure leaves
// it untouched. The file's bytes stay in the handle for the later decode.
int32_t OpenReader(qllStream* stream, qlBaseViewProperties* record, uintptr_t* out)
{
    auto handle = std::make_unique<CodecHandle>();
    handle->mode = QLCODE_READ;
    handle->stream = stream;
    if (int32_t status = ReadWholeStream(stream, handle->file); status != 0)
        return status;
    if (int32_t status = describeFile(handle->file, handle->description); status != 0)
        return status;
    DescribeInto(handle->description, record);
    return registerHandle(std::move(handle), out);
}

// Does not touch the stream, so a stream that is null or refuses to open is reported only by
// CloseHandle.
int32_t OpenWriter(qllStream* stream, const qlBaseFullViewProperties* description, uintptr_t* out)
{
    const uint32_t width = description->view.width;
    const uint32_t height = description->view.height;
    if (width == 0 || height == 0)
        return QLCODE_BAD_ARGUMENT;
    // The rows are held whole until the close writes the file: a picture is written only as
    // large as one could be read.
    if (int32_t fits = CheckDecodedSize(width, height); fits != 0)
        return fits;
    auto handle = std::make_unique<CodecHandle>();
    handle->mode = QLCODE_WRITE;
    handle->stream = stream;
    handle->description.width = width;
    handle->description.height = height;
    handle->description.xResolution = description->view.xResolution;
    handle->description.yResolution = description->view.yResolution;
    handle->format = FormatOfKind(description->view.imageKind);
    handle->quality = QualityOfFactor(description->fileBitsPerPixel);
    handle->rows.width = width;
    handle->rows.height = height;
    try {
        // Zeroed, so rows that are never transferred come out black. A picture of 100 x 50 takes
        // 15000 bytes.
        handle->rows.rgb.assign(size_t{width} * height * 3, 0);
    } catch (const std::bad_alloc&) {
        return QLCODE_NO_MEMORY;
    }
    return registerHandle(std::move(handle), out);
}

int32_t OpenTiffWriter(qllStream* stream, uint32_t width, uint32_t height, uint16_t xResolution,
                       uint16_t yResolution, const TiffTags& tags, uint8_t bitsPerSample, uintptr_t* out)
{
    if (bitsPerSample != 8 && bitsPerSample != 16)
        return QLCODE_UNSUPPORTED;
    qlBaseFullViewProperties description{};
    // Must come before the narrowing below, which would turn a width of 65536 into 0.
    if (width > kLongestSide || height > kLongestSide)
        return QLCODE_TOO_LARGE;
    description.view.width = static_cast<uint16_t>(width);
    description.view.height = static_cast<uint16_t>(height);
    description.view.xResolution = xResolution;
    description.view.yResolution = yResolution;
    description.view.imageKind = 3;
    uintptr_t made = 0;
    if (int32_t status = OpenWriter(stream, &description, &made); status != 0)
        return status;
    CodecHandle* handle = handleOf(made);
    handle->withTags = true;
    handle->tags = tags;
    // OpenWriter has sized the buffer for 3 bytes a pixel; 16-bit samples need 6, so the limit is
    // asked again and the buffer replaced. At 4000 x 3000 it grows from 36,000,000 to 72,000,000
    // bytes.
    if (bitsPerSample == 16) {
        handle->rows.bitsPerSample = 16;
        int32_t status = CheckDecodedSize(width, height, 6);
        try {
            if (status == 0)
                handle->rows.rgb.assign(size_t{width} * height * 6, 0);
        } catch (const std::bad_alloc&) {
            status = QLCODE_NO_MEMORY;
        }
        if (status != 0) {
            // Dropped without closing, which would write a file.
            liveHandles().erase(handle);
            delete handle;
            return status;
        }
    }
    *out = made;
    return 0;
}

// Moves the next count rows, out of a reader or into a writer, and advances the position. Rows go
// strictly from top to bottom; there is no way back.
int32_t TransferRows(uintptr_t value, uint8_t* rows, uint32_t count)
{
    CodecHandle* handle = handleOf(value);
    if (handle == nullptr)
        return QLCODE_WRONG_HANDLE;
    if (rows == nullptr && count != 0)
        return QLCODE_NULL_POINTER;
    if (handle->mode == QLCODE_READ && !handle->decoded) {
        if (int32_t status = decodeFile(handle->file, handle->rows); status != 0)
            return status;
        // Set only after a successful decode, so a failed one is tried again at the next call. The
        // encoded bytes are then released, as only the rows are needed from here on.
        handle->decoded = true;
        handle->file.clear();
        handle->file.shrink_to_fit();
    }
    const size_t rowBytes = size_t{handle->rows.width} * 3 * (handle->rows.bitsPerSample == 16 ? 2 : 1);
    const uint32_t left = handle->rows.height - handle->nextRow;
    const uint32_t moved = std::min(count, left);
    uint8_t* inImage = handle->rows.rgb.data() + handle->nextRow * rowBytes;
    if (handle->mode == QLCODE_READ)
        std::memcpy(rows, inImage, moved * rowBytes);
    else
        std::memcpy(inImage, rows, moved * rowBytes);
    handle->nextRow += moved;
    // Asking for too many rows still moves those that are left. With 100 rows, 90 done and 16
    // asked for, 10 are copied and the call returns an error.
    return moved == count ? 0 : handle->mode == QLCODE_READ ? QLCODE_DAMAGED : QLCODE_BAD_ARGUMENT;
}

// The handle is gone whatever the result: it leaves the set first and is freed on every path, so a
// failed encode or write cannot be retried and a second close answers QLCODE_WRONG_HANDLE. A
// writer closed early still writes its full height.
int32_t CloseHandle(uintptr_t value)
{
    CodecHandle* handle = handleOf(value);
    if (handle == nullptr)
        return QLCODE_WRONG_HANDLE;
    liveHandles().erase(handle);
    std::unique_ptr<CodecHandle> owned(handle);
    if (handle->mode != QLCODE_WRITE)
        return 0;
    return EncodeToStream(handle->rows, handle->format, handle->quality, handle->description.xResolution,
                          handle->description.yResolution, handle->stream,
                          handle->withTags ? &handle->tags : nullptr);
}

int32_t DecodeStream(qllStream* stream, RgbRows& rows)
{
    std::vector<uint8_t> file;
    if (int32_t status = ReadWholeStream(stream, file); status != 0)
        return status;
    return decodeFile(file, rows);
}

// The stream is opened only after the encoding has succeeded, so a failed encode leaves the output
// untouched. Quality matters only to JPEG and tags only to TIFF; BMP takes neither, nor the
// resolution.
int32_t EncodeToStream(const RgbRows& rows, OutputFormat format, int quality, uint16_t xResolution,
                       uint16_t yResolution, qllStream* output, const TiffTags* tags)
{
    std::vector<uint8_t> file;
    int32_t status = 0;
    switch (format) {
    case OutputFormat::Jpeg:
        status = EncodeJpeg(rows, quality, xResolution, yResolution, file);
        break;
    case OutputFormat::Tiff:
        status = EncodeTiff(rows, xResolution, yResolution, file, tags);
        break;
    case OutputFormat::BmpBottomUp:
    case OutputFormat::BmpTopDown:
        status = EncodeBmp(rows, format == OutputFormat::BmpTopDown, file);
        break;
    }
    return status != 0 ? status : WriteWholeStream(output, file);
}

}  // namespace qlcodec
