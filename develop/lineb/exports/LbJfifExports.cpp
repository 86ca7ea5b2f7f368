#include "DevStage.h"
#include "LbJfifStreams.h"
#include "LbOutsideCalls.h"
#include "LbStatus.h"
#include "bundle/BundleExport.h"
#include "devlibB.h"

using namespace devlibb;

PANOQUILT_EXPORT int32_t QLDevelopEncodeJFIF(qllStream* pixels, int32_t width, int32_t height, uint32_t,
                                             uint16_t xDensity, uint16_t yDensity, uint16_t quality, qllStream* output)
{
    int32_t status = 0;
    qllStream* progress = devlib::qlDevCreateProgressStage(nullptr, output, 1, &status);
    if (progress == nullptr)
        return status;
    xDensity = xDensity == 0 ? 180 : xDensity;
    yDensity = yDensity == 0 ? 180 : yDensity;
    qllStream* header = qlCreateJfifHeaderStream(progress, xDensity, yDensity);
    if (header == nullptr) {
        devlib::qlDevDisposeProgressStage(progress);
        return kErrNoMemory;
    }
    qlBaseFullViewProperties d{};
    d.view.imageKind = 2;
    d.view.bitsPerSample = 8;
    d.view.bitsPerPixel = 24;
    d.view.isColour = 1;
    d.view.width = uint16_t(width);
    d.view.height = uint16_t(height);
    d.view.xResolution = xDensity;
    d.view.yResolution = yDensity;
    d.fileBitsPerPixel = JfifQualityFactor(quality);
    d.storageFormat = 1;
    d.storedWidth = uint16_t(width);
    d.storedHeight = uint16_t(height);
    d.storedXResolution = xDensity;
    d.storedYResolution = yDensity;
    status = CodeEncodeView(pixels, &d, header);
    qlDisposeJfifHeaderStream(header);
    devlib::qlDevDisposeProgressStage(progress);
    return status;
}
