/*
 * Sends the rows of a memory stream through a progress stage into a BMP writer stage, which writes
 * to the target. Rows go out one at a time, and the first error stops the loop and is the one
 * returned. Both stages are released on every path once they exist.
 */
#include "LbBmpBuffer.h"

#include "DevBmpStages.h"
#include "DevStage.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "streams/qlStreams.h"

namespace devlibb {

int32_t qlWriteBufferAsBmp(qllStream* memory, const qlBaseViewProperties* d, qllStream* target)
{
    if (d->imageKind != 13 && d->imageKind != 14)
        return kNotSupported;
    int32_t status = 0;
    qllStream* writer = devlib::qlDevCreateBmpWriterStage(target, d, d->imageKind == 14, &status, 1);
    if (writer == nullptr)
        return status;
    qllStream* progress = devlib::qlDevCreateProgressStage(nullptr, writer, 7, &status);
    if (progress == nullptr) {
        devlib::qlDevDisposeBmpWriterStage(writer);
        return status;
    }
    const uint32_t rowBytes = uint32_t(d->bitsPerPixel / 8) * d->width;
    const auto* buffer = static_cast<const uint8_t*>(qlGetMemStreamBuffer(memory));
    const uint64_t needed = uint64_t(rowBytes) * d->height;
    qllStatus s = 0;
    qlStreamOpen(progress, QLL_OPEN_WRITE, &s);
    int32_t result = s;
    const uint16_t mode = target->progressMode;
    // The loop reads straight from the buffer, so its length is settled before the first row: 4000
    // x 3000 at 24 bits needs 36,000,000 bytes.
    if (result == 0 && (buffer == nullptr || qlGetMemStreamLength(memory) < needed))
        result = kBadValue;
    if (result == 0 && mode == 3)
        result = qlStreamProgress(target, 0, &s);
    uint32_t threshold = 7;
    for (uint32_t row = 0; row < d->height && result == 0; ++row) {
        qlWriteExact(progress, buffer + uint64_t(row) * rowBytes, rowBytes, 0, &s);
        result = s;
        const uint32_t percent = 100 * (row + 1) / d->height;
        if (result == 0 && mode == 3 && percent > threshold) {
            result = qlStreamProgress(target, uint16_t(percent), &s);
            // Moves to the next multiple of 7 above the percentage just reported: after 8 the
            // threshold is 14, so 14 stays silent and 15 reports.
            threshold = (percent / 7 + 1) * 7;
        }
    }
    if (result == 0 && (mode == 2 || mode == 3))
        result = qlStreamProgress(target, 100, &s);
    qlStreamClose(progress, &s);
    if (result == 0)
        result = s;
    // The progress stage writes into the writer stage, so it goes first.
    devlib::qlDevDisposeProgressStage(progress);
    devlib::qlDevDisposeBmpWriterStage(writer);
    return result;
}

}  // namespace devlibb
