/*
 * Shrinks an RGB image by reading its rows and pushing them through a chain of stages into the
 * destination. Halving stages do the largest power of two that fits, an area resampling stage does
 * what is left, and BMP reader and writer stages are added at the ends when the image kinds ask
 * for them. The chain is built from the destination backwards, because a stage wraps the one it
 * writes to. RunRows then opens both ends, moves the rows and closes them.
 */
#include "DevReduction.h"

#include <algorithm>

#include "DevBmpStages.h"
#include "DevScaleStages.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlib {

namespace {

constexpr uint32_t kProgressStep = 7;

// The stages between the rows read and the destination, disposed innermost last.
struct ReductionChain {
    qllStream* reader = nullptr;
    qllStream* writer = nullptr;
    qllStream* area = nullptr;
    qllStream* halving = nullptr;

    // Runs on each return from qlDevReduceImage, also when only part of the chain was made. A
    // stage goes before the stream it wraps, so none is left pointing at a freed one.
    ~ReductionChain()
    {
        qlDevDisposeHalvingChain(halving);
        qlDevDisposeAreaResampleStage(area);
        qlDevDisposeBmpWriterStage(writer);
        qlDevDisposeBmpReaderStage(reader);
    }
};

int32_t Call(qllStream* s, void (*hook)(void*, qllStatus*))
{
    qllStatus status = 0;
    hook(s->context, &status);
    return status;
}

int32_t OpenStream(qllStream* s, uint16_t mode)
{
    if (s->open == nullptr)
        return 2;
    qllStatus status = 0;
    s->open(s->context, mode, &status);
    return status;
}

// The first error is the one returned: it ends the loop, and a later close can replace a result of
// 0 but not an earlier failure.
int32_t RunRows(qllStream* source, const qlBaseViewProperties& from, qllStream* head)
{
    const uint32_t rowBytes = uint32_t(from.width) * 3;
    auto* row = static_cast<uint8_t*>(qlAllocMem(rowBytes));
    if (row == nullptr)
        return 3;
    // The source is opened first, so a source that will not open leaves the destination unopened.
    int32_t result = OpenStream(source, QLL_OPEN_READ);
    const bool sourceOpen = result == 0;
    bool headOpen = false;
    if (result == 0) {
        result = OpenStream(head, QLL_OPEN_WRITE);
        headOpen = result == 0;
    }
    const bool everyStep = head->progress != nullptr && head->progressMode == QLL_PROGRESS_EVERY_STEP;
    uint32_t lastReport = 0;
    for (uint32_t i = 0; i < from.height && result == 0; ++i) {
        result = qlStreamReadExact(source, row, rowBytes);
        if (result == 0 && head->write == nullptr)
            result = 2;
        if (result == 0) {
            uint32_t length = rowBytes;
            head->write(head->context, row, &length, &result);
        }
        // Counts the rows before this one, so it stays below 100 and the final report is left to
        // the code after the loop. With 200 rows, row 14 gives 7 and the first report.
        const uint32_t q = 100 * i / from.height;
        if (result == 0 && everyStep && q >= lastReport + kProgressStep) {
            lastReport = q / kProgressStep * kProgressStep;
            head->progress(head->context, static_cast<uint16_t>(lastReport), &result);
        }
    }
    // Sent while the head is still open, and only when the rows all went through.
    if (result == 0 && head->progress != nullptr &&
        (head->progressMode == QLL_PROGRESS_FINAL_ONLY || head->progressMode == QLL_PROGRESS_EVERY_STEP))
        head->progress(head->context, QLL_PROGRESS_DONE, &result);
    // Whatever was opened is closed, even after an error in the rows.
    if (sourceOpen && source->close != nullptr) {
        const int32_t closed = Call(source, source->close);
        result = result != 0 ? result : closed;
    }
    if (headOpen && head->close != nullptr) {
        const int32_t closed = Call(head, head->close);
        result = result != 0 ? result : closed;
    }
    qlFreeMem(row);
    return result;
}

}  // namespace

int32_t qlDevReduceImage(qllStream* source, qlBaseViewProperties from, qllStream* destination,
                         qlBaseViewProperties to)
{
    if (source == nullptr || destination == nullptr)
        return 2;
    ReductionChain chain;
    if (from.imageKind == kKindBmpBottomUp || from.imageKind == kKindBmpTopDown) {
        int32_t status = 0;
        // The reader is given the address of from and may change it, which is why the sides are
        // checked afterwards. from is a copy, so the caller's description is not touched.
        chain.reader = qlDevCreateBmpReaderStage(source, &from, &status);
        if (chain.reader == nullptr)
            return status;
        source = chain.reader;
    } else if (from.imageKind != kKindRgbRows) {
        return 7;
    }
    // Enlarging is refused. The test also rules out zero sides, which the divisions below depend
    // on.
    if (!qlDevSidesAcceptable(from.width, from.height) || !qlDevSidesAcceptable(to.width, to.height) ||
        to.width > from.width || to.height > from.height)
        return 96;
    // The smaller ratio decides, so that halving takes neither side below its target. For 1000 x
    // 800 to 300 x 200 the ratios are 3 and 4, r is 3 and u becomes 2.
    const uint32_t r = std::min(from.width / to.width, from.height / to.height);
    uint32_t u = 1;
    while (u * 2 <= r)
        u *= 2;
    qllStream* head = destination;
    if (to.imageKind == kKindBmpBottomUp || to.imageKind == kKindBmpTopDown) {
        // The stages hand on 8-bit RGB rows, so the writer is told that whatever depth the
        // caller's description gives.
        qlBaseViewProperties written = to;
        written.bitsPerSample = 8;
        written.bitsPerPixel = 24;
        written.isColour = 1;
        int32_t status = 0;
        chain.writer = qlDevCreateBmpWriterStage(destination, &written, to.imageKind == kKindBmpTopDown, &status, 1);
        if (chain.writer == nullptr)
            return status;
        head = chain.writer;
    } else if (to.imageKind != kKindRgbRows) {
        return 7;
    }
    // The size after halving. In the example above it is 500 x 400, and the area stage brings that
    // to 300 x 200. When 800 x 600 goes to 400 x 300, halving is exact and no area stage is made.
    const uint32_t a = from.width / u, b = from.height / u;
    if (to.width < a || to.height < b) {
        if ((chain.area = qlDevCreateAreaResampleStage(head, a, b, to.width, to.height)) == nullptr)
            return 3;
        head = chain.area;
    }
    if (u >= 2) {
        if ((chain.halving = qlDevCreateHalvingChain(head, from.width, from.height, u)) == nullptr)
            return 2;
        head = chain.halving;
    }
    // If neither stage was needed, head is the writer or the destination itself and the rows go
    // through at their own size.
    return RunRows(source, from, head);
}

}  // namespace devlib
