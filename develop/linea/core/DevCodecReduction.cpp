// The reduction with JPEG at either end: JPEG sources are decoded and JPEG destinations encoded
// in memory through the codec; everything between is the camera-line-free reduction.
#include "DevCodecReduction.h"

#include "DevBinding.h"
#include "DevReduction.h"
#include "DevStatus.h"
#include "streams/qlStreams.h"

namespace {

using DecodeViewFn = int32_t (*)(qllStream*, qllStream*, uint32_t, uint32_t, uint32_t);
using EncodeViewFn = int32_t (*)(qllStream*, const qlBaseFullViewProperties*, qllStream*);

// Passed to the encoder as fileBitsPerPixel. Against 24 bits for an unpacked pixel that is one
// eighth, or 115200 bytes for 640 x 480.
constexpr float kReducedJpegBitsPerPixel = 3.0f;

// Owns the two memory streams for the length of one reduction.
struct MemoryImages {
    qllStream* decoded = nullptr;
    qllStream* target = nullptr;
    ~MemoryImages()
    {
        qlDisposeMemStream(decoded, 1);
        qlDisposeMemStream(target, 1);
    }
};

// Room for packed rows of three bytes a pixel: 640 x 480 needs 921600. The product is formed in 64
// bits because it can pass 32 bits before the limit is tested. An empty or too large picture gives
// null, which the caller reports as 3.
qllStream* PixelStream(const qlBaseViewProperties& view)
{
    const uint64_t bytes = uint64_t(view.width) * view.height * 3;
    if (bytes == 0 || bytes > 0x7FFFFFFFu)
        return nullptr;
    return qlCreateStepMemStream(static_cast<uint32_t>(bytes), QLL_PROGRESS_NONE, nullptr, nullptr);
}

}  // namespace

namespace devlib {

int32_t qlDevReduceWithCodec(qllStream* source, qlBaseViewProperties sourceView, qllStream* destination,
                             qlBaseViewProperties destinationView)
{
    if (source == nullptr || destination == nullptr)
        return 2;
    // Tested before any stream is made or codec function called.
    if (sourceView.width == 0 || sourceView.height == 0 || destinationView.width == 0 ||
        destinationView.height == 0)
        return 96;
    MemoryImages memory;
    if (sourceView.imageKind == kKindJpeg) {
        auto decode = CodecFunction<DecodeViewFn>(kCodeDecodeView);
        if (decode == nullptr)
            return kPrefix | kMissing;
        if ((memory.decoded = PixelStream(sourceView)) == nullptr)
            return 3;
        if (int32_t status = decode(source, memory.decoded, 0, 0, 0); status != 0)
            return status;
        // From here on the source is the decoded rows, and its view must say so. The views are
        // passed by value, so the caller's records keep their kinds.
        source = memory.decoded;
        sourceView.imageKind = kKindRgbRows;
    }
    qllStream* target = destination;
    const bool jpegOut = destinationView.imageKind == kKindJpeg;
    // A JPEG destination is reduced into memory first, since the reduction itself is asked only
    // for RGB rows.
    if (jpegOut) {
        if ((memory.target = PixelStream(destinationView)) == nullptr)
            return 3;
        target = memory.target;
        destinationView.imageKind = kKindRgbRows;
    }
    int32_t result = qlDevReduceImage(source, sourceView, target, destinationView);
    // The client's stream receives JPEG data only after the reduction has succeeded.
    if (result == 0 && jpegOut) {
        auto encode = CodecFunction<EncodeViewFn>(kCodeEncodeView);
        if (encode == nullptr)
            return kPrefix | kMissing;
        // The destination view was switched to RGB rows above, so the JPEG kind has to be put
        // back, with the 8-bit, 24-bit colour layout of the rows that were produced.
        qlBaseFullViewProperties description{};
        description.view = destinationView;
        description.view.imageKind = kKindJpeg;
        description.view.bitsPerSample = 8;
        description.view.bitsPerPixel = 24;
        description.view.isColour = 1;
        description.fileBitsPerPixel = kReducedJpegBitsPerPixel;
        result = encode(memory.target, &description, destination);
    }
    return result;
}

}  // namespace devlib
