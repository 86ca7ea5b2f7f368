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

int32_t DecodeIntoBmp(qllStream* jpeg, uint8_t format, qllStream* output, DecodeViewFn decode)
{
    qlBaseFullViewProperties description{};
    if (int32_t status = DescribeJpeg(jpeg, description); status != 0)
        return status;
    int32_t status = 0;
    qllStream* bmp = qlDevCreateBmpWriterStage(output, &description.view, format == 14 ? 1 : 0, &status, 1);
    if (bmp == nullptr)
        return status;
    status = decode(jpeg, bmp, 0, 0, 0);
    qlDevDisposeBmpWriterStage(bmp);
    return status;
}

// TIFF and 16-bit lines are what the client asked for: the JPEG is decoded in memory and its
// lines go through an output chain, a line a write, since the codec stage passes whole lines
// only and the decoder writes in chunks of its own size.
int32_t DecodeIntoChain(qllStream* jpeg, uint8_t format, qllStream* output, DecodeViewFn decode)
{
    qlBaseFullViewProperties description{};
    if (int32_t status = DescribeJpeg(jpeg, description); status != 0)
        return status;
    const uint32_t lineBytes = uint32_t{description.view.width} * 3;
    const uint64_t bytes = uint64_t{lineBytes} * description.view.height;
    if (bytes == 0 || bytes > 0x7FFFFFFFu)
        return kBadValue;
    MemImage lines;
    lines.stream = qlCreateStepMemStream(static_cast<uint32_t>(bytes), QLL_PROGRESS_NONE, nullptr, nullptr);
    if (lines.stream == nullptr)
        return kNoMemory;
    if (int32_t status = decode(jpeg, lines.stream, 0, 0, 0); status != 0)
        return status;
    if (qlGetMemStreamLength(lines.stream) < bytes)
        return kBadValue;
    description.view.imageKind = format;
    description.view.bitsPerSample = 8;
    description.view.bitsPerPixel = 24;
    description.view.isColour = 1;
    qllStream* chain = qlDevCreateStageChain(output, kChainOutput, &description, kLines8);
    if (chain == nullptr)
        return kNoStage;
    const auto* data = static_cast<const uint8_t*>(qlGetMemStreamBuffer(lines.stream));
    qllStatus status = 0;
    chain->open(chain->context, QLL_OPEN_WRITE, &status);
    for (uint32_t y = 0; y < description.view.height && status == 0; ++y) {
        uint32_t length = lineBytes;
        chain->write(chain->context, data + uint64_t{y} * lineBytes, &length, &status);
    }
    qllStatus closed = 0;
    chain->close(chain->context, &closed);
    const int32_t disposed = qlDevDisposeStageChain(chain);
    return status != 0 ? status : closed != 0 ? closed : disposed;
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
    auto decode = CodecFunction<DecodeViewFn>(kCodeDecodeView);
    switch (format) {
    case 4:
        return decode == nullptr ? kMissing : decode(jpeg.stream, output, 0, 0, 0);
    case 13:
    case 14:
        return decode == nullptr ? kMissing : DecodeIntoBmp(jpeg.stream, format, output, decode);
    case 3:
    case 7:
        return decode == nullptr ? kMissing : DecodeIntoChain(jpeg.stream, format, output, decode);
    default:
        return qlCopyStream(output, jpeg.stream, kCopyChunk);
    }
}

}  // namespace devlib
