// The BMP stage of a chain is the library's one BMP code: the writer stage lays the producer's
// lines out as a 24-bit BMP (with no resolution of its own, the chain's files carry none), the
// reader stage reads a BMP source back as 8-bit lines.
#include <cstring>

#include "DevBmpStages.h"
#include "DevStageChain.h"
#include "DevStatus.h"

namespace devlib {

namespace {

constexpr uint8_t kBottomUp = 13;
constexpr uint8_t kTopDown = 14;
constexpr uint16_t kRowPlacement = 1;

}  // namespace

qllStream* qlDevCreateChainBmpStage(qllStream* wrapped, uint16_t direction, qlBaseFullViewProperties* description)
{
    if (wrapped == nullptr)
        return nullptr;
    int32_t status = 0;
    if (direction == kChainInput) {
        qlBaseViewProperties read{};
        qllStream* stage = qlDevCreateBmpReaderStage(wrapped, &read, &status);
        if (stage != nullptr && description != nullptr) {
            // The lines the reader delivers, whatever depth the file stores.
            qlBaseViewProperties lines{};
            lines.imageKind = read.imageKind;
            lines.bitsPerSample = 8;
            lines.bitsPerPixel = 24;
            lines.isColour = 1;
            lines.width = read.width;
            lines.height = read.height;
            std::memset(description, 0, sizeof *description);
            description->view = lines;
        }
        return stage;
    }
    if (description == nullptr)
        return nullptr;
    const uint8_t kind = description->view.imageKind;
    if (kind != kBottomUp && kind != kTopDown)
        return nullptr;
    qlBaseViewProperties lines = description->view;
    lines.bitsPerSample = 8;
    lines.bitsPerPixel = 24;
    lines.xResolution = 0;
    lines.yResolution = 0;
    return qlDevCreateBmpWriterStage(wrapped, &lines, kind == kTopDown ? 1 : 0, &status, kRowPlacement);
}

int32_t qlDevDisposeChainBmpStage(qllStream* stage)
{
    if (stage == nullptr)
        return kBadArgument;
    return qlDevIsBmpReaderStage(stage) ? qlDevDisposeBmpReaderStage(stage) : qlDevDisposeBmpWriterStage(stage);
}

}  // namespace devlib
