/*
 * Fetches the thumbnail of a camera file straight from its stream. The file is parsed first, and
 * the image kind found there picks the road: RAW kinds go through a temporary RAW object and the
 * develop dispatch, JPEG kinds through the parse library, with the codec added when the output is
 * not to be JPEG. The parse and codec functions come from the binding tables, so those must be
 * bound beforehand or the answer is kMissing. Size and area are reported only after the thumbnail
 * has been written.
 */
#include "DevCaptureThumbnail.h"

#include "DevBinding.h"
#include "DevDevelop.h"
#include "DevPropertyStream.h"
#include "DevRawObject.h"
#include "DevStage.h"
#include "DevStageChain.h"
#include "DevStatus.h"
#include "streams/qlStreams.h"

namespace devlib {

namespace {

using ParseThumbnailFn = int32_t (*)(qllStream*, uint32_t, qlBaseViewProperties*, qlBaseFullViewProperties*,
                                     qlBaseMovieProperties*, qlBasePictureProperties*, qlBaseShootingProperties*,
                                     qllStream*, qllStream*, qllStream*, qllStream*);
using ParseDcfThumbnailFn = int32_t (*)(qllStream*, qllStream*);
using DecodeViewFn = int32_t (*)(qllStream*, qllStream*, uint32_t, uint32_t, uint32_t);

constexpr uint32_t kBufferSize = 0x40000;
// Answered when a memory stream, a progress stage or the chain could not be made and no more exact
// status is at hand.
constexpr int32_t kNoStage = 2;

// The library's top byte on a failure, its highest bit kept.
int32_t WithTopByte(int32_t status)
{
    if (status == 0)
        return 0;
    const auto s = static_cast<uint32_t>(status);
    return static_cast<int32_t>((s & 0x80FFFFFFu) | 0x05000000u);
}

struct Parsed {
    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
};

int32_t Parse(qllStream* file, Parsed& parsed)
{
    auto parse = ParseFunction<ParseThumbnailFn>(kParseThumbnailFileStreamEx2);
    if (parse == nullptr)
        return kMissing;
    // The property stream lies over this local array, so it must be disposed of before the
    // function returns. Only the records in parsed outlive the call; the properties themselves are
    // dropped.
    uint8_t area[kPropertyAreaSize] = {};
    qllStream* properties = qlDevCreatePropertyStream(area);
    if (properties == nullptr)
        return kNoPropertyStream;
    const int32_t status = parse(file, 0, &parsed.view, &parsed.full, &parsed.movie, &parsed.picture,
                                 &parsed.shooting, properties, properties, properties, nullptr);
    qlDevDisposePropertyStream(properties);
    return status;
}

// Edges are inclusive: without a region, 160 x 120 gives left 0, right 159, top 0, bottom 119.
void Report(int32_t* size, qlRect* area, int32_t width, int32_t height, const qlDevT_Dimension* region)
{
    if (size != nullptr)
        size[0] = width, size[1] = height;
    if (area != nullptr) {
        if (region != nullptr) {
            *area = {region->left, region->right, region->top, region->bottom};
        } else {
            *area = {0, width - 1, 0, height - 1};
        }
    }
}

int32_t RawThumbnail(qllStream* file, uint8_t format, int32_t* size, qlRect* area, qllStream* output)
{
    qlDevT_RAWObject* object = nullptr;
    if (int32_t status = qlDevCreateRAWObject(file, &object); status != 0)
        return status;
    // Zeroed, so it asks for no particular area; a successful develop fills in the size and edges
    // that are reported.
    qlDevT_Dimension region{};
    const int32_t status = qlDevDevelopEx(object, kDevelopCameraThumbnail, format, &region, output);
    // Disposed of before the status is looked at, so a failed develop does not leave the object
    // behind.
    qlDevDisposeRAWObject(object);
    if (status == 0)
        Report(size, area, region.width, region.height, &region);
    return status;
}

// The DCF thumbnail decoded into the output's kind: the parse library fills a memory stream
// and the codec decodes it into an output chain; both passes report through one progress.
int32_t DecodedDcfThumbnail(qllStream* file, uint8_t format, const qlBaseViewProperties& view, qllStream* output)
{
    auto thumbnail = ParseFunction<ParseDcfThumbnailFn>(kParseGetDCFThumbnail);
    auto decode = CodecFunction<DecodeViewFn>(kCodeDecodeView);
    if (thumbnail == nullptr || decode == nullptr)
        return kMissing;
    qllStream* memory = qlCreateStepMemStream(kBufferSize, QLL_PROGRESS_EVERY_STEP, nullptr, "Buffer Strm");
    if (memory == nullptr)
        return kNoStage;
    int32_t status = 0;
    // The stages build on one another: the output's progress stage first, then the memory's with
    // that one as its parent, then the chain that writes into the first. Each is attempted only if
    // the one before it exists.
    qllStream* progress = qlDevCreateProgressStage(nullptr, output, 1, &status);
    qllStream* memoryProgress = progress != nullptr ? qlDevCreateProgressStage(progress, memory, 1, &status) : nullptr;
    qlBaseFullViewProperties description{};
    description.view = view;
    description.view.imageKind = format;
    qllStream* chain =
        memoryProgress != nullptr ? qlDevCreateStageChain(progress, kChainOutput, &description, 4) : nullptr;
    if (chain == nullptr) {
        // A status set by a progress stage is kept; a chain that could not be made reports none,
        // hence the fallback.
        status = status != 0 ? status : kNoStage;
    } else {
        status = thumbnail(file, memoryProgress);
        // The memory stream is filled through its progress stage but read directly, so the
        // decoding is counted once, on the output side.
        if (status == 0)
            status = decode(memory, chain, 0, 0, 0);
    }
    // Taken down in reverse order, as each part refers to one made earlier. The chain's own
    // closing status counts only if nothing failed before it.
    if (chain != nullptr) {
        const int32_t disposed = qlDevDisposeStageChain(chain);
        status = status != 0 ? status : disposed;
    }
    if (memoryProgress != nullptr)
        qlDevDisposeProgressStage(memoryProgress);
    if (progress != nullptr)
        qlDevDisposeProgressStage(progress);
    qlDisposeMemStream(memory, 1);
    return status;
}

int32_t JpegThumbnail(qllStream* file, uint8_t format, const qlBaseViewProperties& view, int32_t* size,
                      qlRect* area, qllStream* output)
{
    int32_t status = 0;
    // The DCF thumbnail is copied as it is for this format, so the codec need not be bound.
    if (format == 2) {
        auto thumbnail = ParseFunction<ParseDcfThumbnailFn>(kParseGetDCFThumbnail);
        status = thumbnail == nullptr ? kMissing : thumbnail(file, output);
    } else {
        status = DecodedDcfThumbnail(file, format, view, output);
    }
    if (status != 0)
        return status;
    // Tells the client that the output is complete. The status of the callback is dropped, so it
    // cannot turn a finished thumbnail into a failure.
    if (output->progress != nullptr &&
        (output->progressMode == QLL_PROGRESS_FINAL_ONLY || output->progressMode == QLL_PROGRESS_EVERY_STEP)) {
        qllStatus reported = 0;
        output->progress(output->context, QLL_PROGRESS_DONE, &reported);
    }
    Report(size, area, view.width, view.height, nullptr);
    return 0;
}

}  // namespace

int32_t qlDevGetAtCaptureThumbnail(qllStream* file, uint8_t format, int32_t* size, qlRect* area, qllStream* output)
{
    if (file == nullptr || output == nullptr)
        return kErrNullPointer;
    Parsed parsed;
    if (int32_t status = Parse(file, parsed); status != 0)
        return WithTopByte(status);
    int32_t status = kNotSupported;
    // The kind of the full picture decides, while the size passed on for JPEG files is that of the
    // parsed thumbnail view.
    switch (parsed.full.view.imageKind) {
    case 1:
    case 15:
        status = RawThumbnail(file, format, size, area, output);
        break;
    case 2:
    case 5:
    case 6:
        status = JpegThumbnail(file, format, parsed.view, size, area, output);
        break;
    default:
        break;
    }
    return WithTopByte(status);
}

}  // namespace devlib
