// Rows of 24-bit RGB pixels encoded as a JFIF file with the caller's pixel density.
#include "DevCodecCalls.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "DevWriterStages.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

namespace {

// Encodes pixel rows through two stacked stages: the codec writes into a JFIF header stage, which
// passes on to a progress stage, which sits on the caller's output. The export checks its
// arguments, builds the stages from the output upwards, describes the pixels to the codec, and
// takes the stages down in reverse order. A density of 0 is replaced by this default, separately
// for each axis.
constexpr uint16_t kDefaultDensity = 180;
constexpr int32_t kErrEmptySize = devlib::kPrefix | 0x50;

// The quality codes the image handling library passes and the codec's compression factors.
float FactorOfQualityCode(int16_t code)
{
    // Codes 2, 3 and 5 have their own factor; any other code, including 0 and negative ones, falls
    // to 0.9.
    switch (code) {
    case 2:
        return 1.9f;
    case 3:
        return 3.9f;
    case 5:
        return 5.9f;
    default:
        return 0.9f;
    }
}

}  // namespace

PANOQUILT_EXPORT int32_t QLDevelopEncodeJFIF(qllStream* pixels, int32_t width, int32_t height, uint32_t,
                                             uint16_t xDensity, uint16_t yDensity, int16_t quality,
                                             qllStream* output)
{
    using namespace devlib;
    if (pixels == nullptr || output == nullptr)
        return kErrNullPointer;
    const auto w = static_cast<uint16_t>(width);
    const auto h = static_cast<uint16_t>(height);
    if (w == 0 || h == 0)
        return kErrEmptySize;
    int32_t status = 0;
    qllStream* progress = qlDevCreateProgressStage(nullptr, output, 1, &status);
    if (progress == nullptr)
        return Prefixed(status);
    // The defaults must be settled before the header stage is created, since the same densities go
    // both into the header and into the description below.
    if (xDensity == 0)
        xDensity = kDefaultDensity;
    if (yDensity == 0)
        yDensity = kDefaultDensity;
    qllStream* header = qlDevCreateJfifHeaderStage(progress, xDensity, yDensity, &status);
    if (header == nullptr) {
        // Only the progress stage exists at this point, so it is the only one to release.
        qlDevDisposeProgressStage(progress);
        return Prefixed(status);
    }
    qlBaseFullViewProperties description{};
    description.view.imageKind = 2;
    description.view.bitsPerSample = 8;
    description.view.bitsPerPixel = 24;
    description.view.isColour = 1;
    description.view.width = w;
    description.view.height = h;
    description.view.xResolution = xDensity;
    description.view.yResolution = yDensity;
    // The quality reaches the codec through this field: code 3, for example, becomes 3.9.
    description.fileBitsPerPixel = FactorOfQualityCode(quality);
    description.storageFormat = 1;
    description.storedWidth = w;
    description.storedHeight = h;
    description.storedXResolution = xDensity;
    description.storedYResolution = yDensity;
    status = CodecEncodeView(pixels, &description, header);
    // The codec reports no progress of its own.
    if (status == 0)
        status = qllReportCompletion(header);
    // The header stage was created on top of the progress stage, so it goes first. Both are
    // released whether or not encoding succeeded.
    qlDevDisposeJfifHeaderStage(header);
    qlDevDisposeProgressStage(progress);
    return status;
}
