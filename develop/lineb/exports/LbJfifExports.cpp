/*
 * Encodes pixels as a JFIF file through a chain of streams: the encoder writes to the header
 * stream, which sits on a progress stage over the caller's output. The chain is built from the
 * output end and taken down in the opposite order.
 */
#include "DevJfifHeader.h"
#include "DevStage.h"
#include "LbJfifStreams.h"
#include "LbOutsideCalls.h"
#include "LbStatus.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"

using namespace devlibb;

PANOQUILT_EXPORT int32_t QLDevelopEncodeJFIF(qllStream* pixels, int32_t width, int32_t height, uint32_t,
                                             uint16_t xDensity, uint16_t yDensity, int16_t quality, qllStream* output)
{
    int32_t status = 0;
    qllStream* progress = devlib::qlDevCreateProgressStage(nullptr, output, 1, &status);
    if (progress == nullptr)
        return status;
    // A density of 0 means the default. It is settled before the header stream and the view
    // description are made, so both carry the same value.
    xDensity = xDensity == 0 ? devlib::kDefaultJfifDensity : xDensity;
    yDensity = yDensity == 0 ? devlib::kDefaultJfifDensity : yDensity;
    qllStream* header = qlCreateJfifHeaderStream(progress, xDensity, yDensity);
    if (header == nullptr) {
        // The progress stage already exists here and must be given back before leaving.
        devlib::qlDevDisposeProgressStage(progress);
        return kErrNoMemory;
    }
    // This line reads the quality code as an unsigned 16-bit value.
    qlBaseFullViewProperties d =
        devlib::DevJfifPixelDescription(width, height, xDensity, yDensity, static_cast<uint16_t>(quality));
    status = CodeEncodeView(pixels, &d, header);
    qlDisposeJfifHeaderStream(header);
    devlib::qlDevDisposeProgressStage(progress);
    return status;
}
