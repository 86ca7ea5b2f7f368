// Rows of 24-bit RGB pixels encoded as a JFIF file with the caller's pixel density.
#include "DevCodecCalls.h"
#include "DevJfifHeader.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "DevWriterStages.h"
#include "bundle/BundleExport.h"
#include "devlibA.h"

namespace {

constexpr int32_t kErrEmptySize = devlib::kPrefix | 0x50;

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
    if (xDensity == 0)
        xDensity = kDefaultJfifDensity;
    if (yDensity == 0)
        yDensity = kDefaultJfifDensity;
    qllStream* header = qlDevCreateJfifHeaderStage(progress, xDensity, yDensity, &status);
    if (header == nullptr) {
        qlDevDisposeProgressStage(progress);
        return Prefixed(status);
    }
    qlBaseFullViewProperties description = DevJfifPixelDescription(w, h, xDensity, yDensity, quality);
    status = CodecEncodeView(pixels, &description, header);
    // The codec reports no progress of its own.
    if (status == 0)
        status = qllReportCompletion(header);
    qlDevDisposeJfifHeaderStage(header);
    qlDevDisposeProgressStage(progress);
    return status;
}
