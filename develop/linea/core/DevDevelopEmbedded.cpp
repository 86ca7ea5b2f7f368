// The embedded road: the JPEG preview or thumbnail that the camera stored in the RAW file is
// copied out of the file and handed to the output as it is, decoded into lines, or written as a
// BMP, without decoding the sensor data.
#include <utility>

#include "DevBinding.h"
#include "DevBmpStages.h"
#include "DevCodecReduction.h"
#include "DevDevelop.h"
#include "DevStageChain.h"
#include "streams/qlStreams.h"

namespace devlib {

namespace {

using ParseJpegDataFn = int32_t (*)(qllStream*, uint8_t, qllStream*);
using ParseLcdDataFn = int32_t (*)(qllStream*, int16_t*, int16_t*, qllStream*);
using ParseThumbnailFn = int32_t (*)(qllStream*, uint32_t, qlBaseViewProperties*, qlBaseFullViewProperties*,
                                     qlBaseMovieProperties*, qlBasePictureProperties*, qlBaseShootingProperties*,
                                     qllStream*, qllStream*, qllStream*, qllStream*);
using CodeOpenFn = int32_t (*)(qllStream*, uint16_t, qlBaseFullViewProperties*, uint32_t, uint32_t, uint32_t,
                               uintptr_t*);
using CodeCloseFn = int32_t (*)(uintptr_t);
using DecodeViewFn = int32_t (*)(qllStream*, qllStream*, uint32_t, uint32_t, uint32_t);

constexpr uint32_t kEmbeddedBufferSize = 0x100000;
constexpr uint32_t kReducedBufferSize = 57600;
constexpr uint32_t kCopyChunk = 0x80000;
constexpr uint8_t kKindVk2 = 15;
constexpr uint8_t kKindJpeg = 2;
constexpr uint8_t kLines8 = 4;
constexpr int32_t kNoStage = 2;

// Owns a memory stream for the length of one call.
struct MemImage {
    qllStream* stream = nullptr;
    ~MemImage() { qlDisposeMemStream(stream, 1); }
};

int32_t Extract(qlDevT_RAWObject& object, uint8_t which, qllStream* into)
{
    qllStream* source = object.source;
    if (object.info.fullView.view.imageKind == kKindVk2) {
        if (which == kEmbeddedPreview) {
            auto lcd = ParseFunction<ParseLcdDataFn>(kParseGetLCDDataFromTiffRAW);
            int16_t width = 0, height = 0;
            return lcd == nullptr ? kMissing : lcd(source, &width, &height, into);
        }
        auto thumbnail = ParseFunction<ParseThumbnailFn>(kParseThumbnailFileStreamEx2);
        return thumbnail == nullptr ? kMissing
                                    : thumbnail(source, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, into);
    }
    auto jpeg = ParseFunction<ParseJpegDataFn>(kParseGetJpegDataFromQlRAW);
    return jpeg == nullptr ? kMissing : jpeg(source, which, into);
}

// The oldest cameras store no thumbnail of their own: it is made from the 640 x 480 preview.
int32_t ReduceToThumbnail(MemImage& jpeg)
{
    MemImage reduced;
    reduced.stream = qlCreateStepMemStream(kReducedBufferSize, QLL_PROGRESS_NONE, nullptr, nullptr);
    if (reduced.stream == nullptr)
        return kNoMemory;
    qlBaseViewProperties from{};
    from.imageKind = kKindJpeg;
    from.width = 640;
    from.height = 480;
    qlBaseViewProperties to = from;
    to.width = kThumbnailWidth;
    to.height = kThumbnailHeight;
    if (int32_t status = qlDevReduceWithCodec(jpeg.stream, from, reduced.stream, to); status != 0)
        return status;
    std::swap(jpeg.stream, reduced.stream);
    return 0;
}

// The JPEG's own description, and the stream back at its start for the decoder.
int32_t DescribeJpeg(qllStream* jpeg, qlBaseFullViewProperties& description)
{
    auto open = CodecFunction<CodeOpenFn>(kCodeOpen);
    auto close = CodecFunction<CodeCloseFn>(kCodeClose);
    if (open == nullptr || close == nullptr)
        return kMissing;
    description = {};
    uintptr_t handle = 0;
    if (int32_t status = open(jpeg, 1, &description, 0, 0, 0, &handle); status != 0)
        return status;
    qllStatus sought = 0;
    jpeg->seek(jpeg->context, QLL_SEEK_START, 0, &sought);
    const int32_t closed = close(handle);
    return sought != 0 ? sought : closed;
}

// The decoded picture, held in memory: the decoder writes in chunks of its own size, while the
// stages behind (halving, the codec stage) take a line a write.
struct DecodedLines {
    qlBaseFullViewProperties description{};
    MemImage lines;
    uint32_t lineBytes = 0;
};

int32_t Decode(qllStream* jpeg, DecodeViewFn decode, DecodedLines& out)
{
    if (decode == nullptr)
        return kMissing;
    if (int32_t status = DescribeJpeg(jpeg, out.description); status != 0)
        return status;
    out.lineBytes = uint32_t{out.description.view.width} * 3;
    const uint64_t bytes = uint64_t{out.lineBytes} * out.description.view.height;
    if (bytes == 0 || bytes > 0x7FFFFFFFu)
        return kBadValue;
    out.lines.stream = qlCreateStepMemStream(static_cast<uint32_t>(bytes), QLL_PROGRESS_NONE, nullptr, nullptr);
    if (out.lines.stream == nullptr)
        return kNoMemory;
    if (int32_t status = decode(jpeg, out.lines.stream, 0, 0, 0); status != 0)
        return status;
    return qlGetMemStreamLength(out.lines.stream) < bytes ? kBadValue : 0;
}

// Opens the receiver for writing, writes the lines one a call, closes it.
int32_t WriteLines(const DecodedLines& decoded, qllStream* receiver)
{
    const auto* data = static_cast<const uint8_t*>(qlGetMemStreamBuffer(decoded.lines.stream));
    qllStatus status = 0;
    receiver->open(receiver->context, QLL_OPEN_WRITE, &status);
    if (status != 0)
        return status;
    for (uint32_t y = 0; y < decoded.description.view.height && status == 0; ++y) {
        uint32_t length = decoded.lineBytes;
        receiver->write(receiver->context, data + uint64_t{y} * decoded.lineBytes, &length, &status);
        if (status == 0 && length != decoded.lineBytes)
            status = kBadValue;
    }
    qllStatus closed = 0;
    receiver->close(receiver->context, &closed);
    return status != 0 ? status : closed;
}

int32_t DecodeIntoBmp(const DecodedLines& decoded, uint8_t format, qllStream* output)
{
    int32_t status = 0;
    qllStream* bmp =
        qlDevCreateBmpWriterStage(output, &decoded.description.view, format == 14 ? 1 : 0, &status, 1);
    if (bmp == nullptr)
        return status;
    status = WriteLines(decoded, bmp);
    qlDevDisposeBmpWriterStage(bmp);
    return status;
}

// TIFF and 16-bit lines are what the client asked for: the lines go through an output chain
// rather than reaching the client as JPEG bytes.
int32_t DecodeIntoChain(const DecodedLines& decoded, uint8_t format, qllStream* output)
{
    qlBaseFullViewProperties description = decoded.description;
    description.view.imageKind = format;
    description.view.bitsPerSample = 8;
    description.view.bitsPerPixel = 24;
    description.view.isColour = 1;
    qllStream* chain = qlDevCreateStageChain(output, kChainOutput, &description, kLines8);
    if (chain == nullptr)
        return kNoStage;
    const int32_t status = WriteLines(decoded, chain);
    const int32_t disposed = qlDevDisposeStageChain(chain);
    return status != 0 ? status : disposed;
}

}  // namespace

int32_t qlDevDevelopEmbedded(qlDevT_RAWObject& object, uint8_t which, uint8_t format, qllStream* output)
{
    if (object.source == nullptr)
        return kMissing;
    MemImage jpeg;
    jpeg.stream = qlCreateStepMemStream(kEmbeddedBufferSize, QLL_PROGRESS_NONE, nullptr, nullptr);
    if (jpeg.stream == nullptr)
        return kNoMemory;
    const uint32_t model = object.info.modelId;
    const bool previewOnly = model == kModelEC404 || model == kModelEC301;
    const uint8_t read = previewOnly ? uint8_t{kEmbeddedPreview} : which;
    if (int32_t status = Extract(object, read, jpeg.stream); status != 0)
        return status;
    if (which == kEmbeddedThumbnail && read == kEmbeddedPreview) {
        if (int32_t status = ReduceToThumbnail(jpeg); status != 0)
            return status;
    }
    if (format != 4 && format != 3 && format != 7 && format != 13 && format != 14)
        return qlCopyStream(output, jpeg.stream, kCopyChunk);
    DecodedLines decoded;
    if (int32_t status = Decode(jpeg.stream, CodecFunction<DecodeViewFn>(kCodeDecodeView), decoded); status != 0)
        return status;
    switch (format) {
    case 4:
        return WriteLines(decoded, output);
    case 13:
    case 14:
        return DecodeIntoBmp(decoded, format, output);
    default:
        return DecodeIntoChain(decoded, format, output);
    }
}

}  // namespace devlib
