// Rows of RGB pixels written as an Exif-TIFF file through the codec's Exif-TIFF writer.
#include <cstring>
#include <initializer_list>

#include "DevCodecCalls.h"
#include "DevConversions.h"
#include "DevListCopy.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamLength.h"

namespace devlib {

namespace {

// Feeds rows of pixels from a stream to the codec's writer, one row per transfer, while the writer
// puts its file through a progress stage wrapped around the output. The description is settled
// first, then the output is tried, the property list copied and the pixel length checked, and only
// then are the codec's info, the writer and the row buffer made. An early exit has to undo what
// exists by then. The caller's description is edited in place, so it comes back with the sizes,
// depths and defaults used here.
constexpr uint8_t kModeExifTiff = 3;
constexpr uint8_t kModeSameAsExifTiff = 8;
constexpr uint8_t kModeExifTiff16 = 9;
constexpr uint8_t kPixelRows = 4;
constexpr uint16_t kDefaultResolution = 180;
constexpr int32_t kErrEmptySize = kPrefix | 0x50;
constexpr int32_t kRowProgressStep = 7;

#pragma pack(push, 2)
// What the codec is told of the rows it is given.
struct SourceDescription {
    uint32_t one;
    uint8_t imageKind;
    uint8_t bitsPerSample;
    uint8_t bitsPerPixel;
    uint8_t isColour;
    uint16_t width;
    uint16_t height;
    float factor;
    uint16_t xResolution;
    uint16_t yResolution;
};
#pragma pack(pop)
// The codec gets this as a raw block, so the layout must hold: a 4-byte word, four single bytes,
// two 16-bit sizes, a 4-byte float and two 16-bit resolutions make 20.
static_assert(sizeof(SourceDescription) == 20);

void CompleteDescription(qlBaseFullViewProperties& d, uint8_t mode)
{
    if (d.view.isColour == 0)
        d.view.isColour = 1;
    if (d.storedAspectRatio == 0)
        d.storedAspectRatio = 1.0f;
    const bool wide = mode == kModeExifTiff16;
    if (d.view.bitsPerPixel == 0)
        d.view.bitsPerPixel = wide ? 48 : 24;
    if (d.view.bitsPerSample == 0)
        d.view.bitsPerSample = wide ? 16 : 8;
    for (uint16_t* r : {&d.view.xResolution, &d.view.yResolution, &d.storedXResolution, &d.storedYResolution}) {
        if (*r == 0)
            *r = kDefaultResolution;
    }
}

// Passes every row of the pixel stream to the writer, reporting row progress on the way.
int32_t PassRows(qllStream* pixels, uintptr_t writer, uint8_t* row, uint32_t rowLength, uint32_t height,
                 qllStream* progress)
{
    if (pixels == nullptr)
        return CodecTransfer(writer, row, 1);
    int32_t status = StreamOpen(pixels, QLL_OPEN_READ);
    int32_t lastReport = 0;
    for (uint32_t k = 0; status == 0 && k < height; ++k) {
        if ((status = StreamReadFull(pixels, row, rowLength)) != 0)
            break;
        if ((status = CodecTransfer(writer, row, 1)) != 0)
            break;
        if (progress->progressMode == QLL_PROGRESS_EVERY_STEP) {
            // The row index counts from 0, so 100 rows report at 8, 16, 24 and so on up to 96 and
            // never reach 100 here; the completion report after the loop covers the end.
            const auto p = static_cast<int32_t>(uint64_t{100} * k / height);
            if (p > lastReport + kRowProgressStep) {
                lastReport = p;
                status = qllReportProgress(progress, static_cast<uint16_t>(p));
            }
        }
    }
    if (status == 0)
        status = qllReportCompletion(progress);
    StreamClose(pixels);
    return status;
}

}  // namespace

// Accepts only pixel kind 4 and modes 3, 8 and 9. The result is the first failure met, or else the
// status of closing the writer.
int32_t qlDevConvertToExifTiff(qllStream* pixels, uint8_t mode, uintptr_t writerWord, uint8_t pixelKind,
                               uint16_t width, uint16_t height, qlBaseFullViewProperties* description,
                               uintptr_t codecWord1, uintptr_t codecWord2, qlRuntimeTypeProperty** list,
                               qllStream* output, uint16_t listCount)
{
    if (mode == kModeSameAsExifTiff)
        mode = kModeExifTiff;
    if (description == nullptr)
        return kBadArgument;
    qlBaseFullViewProperties& d = *description;
    // The stored size wins only when both of its sides are set: 4000 x 0 stored with a 640 x 480
    // view ends as 640 x 480 in both. Afterwards the two pairs agree.
    if (d.storedWidth != 0 && d.storedHeight != 0) {
        d.view.width = d.storedWidth;
        d.view.height = d.storedHeight;
    } else {
        d.storedWidth = d.view.width;
        d.storedHeight = d.view.height;
    }
    if (d.view.width == 0 || d.view.height == 0)
        return kErrEmptySize;
    CompleteDescription(d, mode);
    if (pixelKind != kPixelRows)
        return kErrBadValue;
    if (output == nullptr)
        return kErrNullPointer;
    int32_t status = 0;
    qllStream* progress = qlDevCreateProgressStage(nullptr, output, 1, &status);
    if (progress == nullptr)
        return status != 0 ? Prefixed(status) : kErrNullPointer;
    if (mode != kModeExifTiff && mode != kModeExifTiff16) {
        qlDevDisposeProgressStage(progress);
        return kErrBadValue;
    }
    // Opened read-write rather than from the start, so that a conversion that fails later
    // leaves what the output held.
    if ((status = StreamOpen(progress, QLL_OPEN_READ_WRITE)) == 0)
        status = StreamClose(progress);
    if (status != 0) {
        qlDevDisposeProgressStage(progress);
        return status;
    }
    ListCopy copy;
    if ((status = copy.Make(list, 2)) != 0) {
        qlDevDisposeProgressStage(progress);
        return Prefixed(status);
    }
    const bool wide = mode == kModeExifTiff16;
    // Unlike the defaults filled in earlier, these replace whatever depth the caller gave, so the
    // mode alone decides the row length: 4000 pixels take 12000 bytes, or 24000 in mode 9.
    d.view.bitsPerPixel = wide ? 48 : 24;
    d.view.bitsPerSample = wide ? 16 : 8;
    d.view.width = d.storedWidth;
    d.view.height = d.storedHeight;

    // Pixels that say they are fewer than the picture get the status their rows would end on,
    // before the writer takes memory for the whole picture and the output is touched.
    const uint32_t rowLength = uint32_t{d.view.bitsPerPixel} / 8 * d.storedWidth;
    // A length of 0 is let through unchecked. The product is taken in 64 bits because 65535 x
    // 65535 pixels of 6 bytes do not fit in 32.
    if (const uint32_t held = qlTellStreamLength(pixels); held != 0 && held < uint64_t{rowLength} * d.storedHeight) {
        qlDevDisposeProgressStage(progress);
        return kErrReadStalled;
    }
    const SourceDescription source{1, 4, 8, 24, 1, width, height, d.storedAspectRatio, d.storedXResolution,
                                   d.storedYResolution};
    uintptr_t info = 0;
    status = CodecInfoFromProps(mode, description, codecWord1, codecWord2, copy.Get(), listCount, &info, &source);
    if (status != 0) {
        qlDevDisposeProgressStage(progress);
        return status;
    }
    const uint16_t rows[4] = {1, width, height, 8};
    uintptr_t writer = 0;
    status = CodecWriterOpen(progress, writerWord, info, rows, &writer);
    // A zero status without a writer counts as a failure too, and is turned into an error code so
    // that the caller does not take it for success.
    if (status != 0 || writer == 0) {
        CodecFreeInfo(info);
        qlDevDisposeProgressStage(progress);
        return status != 0 ? status : kErrBadValue;
    }
    auto* row = static_cast<uint8_t*>(qlAllocMem(rowLength));
    if (row == nullptr) {
        CodecClose(writer);
        CodecFreeInfo(info);
        qlDevDisposeProgressStage(progress);
        return kPrefix | kNoMemory;
    }
    status = PassRows(pixels, writer, row, rowLength, d.storedHeight, progress);
    qlFreeMem(row);
    // A writer that could not finish reports it even when every row went in.
    const int32_t closed = CodecClose(writer);
    // The writer is closed first, then its info is freed, then the stage goes. The writer was
    // opened on that stage and may still write while closing, so the stage has to outlive it.
    CodecFreeInfo(info);
    qlDevDisposeProgressStage(progress);
    return status != 0 ? status : closed;
}

}  // namespace devlib
