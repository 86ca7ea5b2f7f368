// The BMP writer stage: rows of 8- or 16-bit RGB samples laid out as a 24-bit BMP. A bottom-up
// file is written top image row first by placing each row at its stored position.
#include <algorithm>
#include <cstring>

#include "DevBmpStages.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

constexpr double kCentimetresPerInch = 2.54;

// Creation refuses a zero width or height, so the divisions by row size in tell, seek and write
// are defined and height - 1 cannot wrap. base is the wrapped stream's position just before the
// header, and the positions worked out below count from it.
struct BmpWriterContext {
    qllStream* wrapped;
    uint8_t bitsPerSample;
    uint8_t bitsPerPixel;
    uint8_t topDown;
    uint32_t base;
    uint16_t headerLength;
    uint8_t header[kBmpHeaderLength];
    uint32_t width;
    uint32_t height;
    uint32_t storedRowLength;
    uint8_t* row;
    uint16_t placement;
};

// The mapping is its own inverse, so tell uses it to go from stored row to image row and the
// others the opposite way. With height 4 in a bottom-up file, image row 0 is stored row 3 and
// stored row 3 is image row 0. The argument must be below height, or the subtraction wraps.
uint32_t StoredRowOf(const BmpWriterContext* c, uint32_t imageRow)
{
    return c->topDown ? imageRow : c->height - 1 - imageRow;
}

// The status starts at 0, so a wrapped seek that leaves it untouched counts as success. The hook
// takes a signed 32-bit offset, which the size limit at creation takes into account.
qllStatus SeekWrapped(BmpWriterContext* c, uint16_t origin, uint64_t at)
{
    qllStatus status = 0;
    c->wrapped->seek(c->wrapped->context, origin, static_cast<int32_t>(at), &status);
    return status;
}

void WriterOpen(void* context, uint16_t mode, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<BmpWriterContext>(context, status, ignored);
    // Opening needs these four hooks at once: it opens, asks the position, writes the header and
    // may seek. Checking them first means nothing is opened when one is missing.
    if (w == nullptr || w->open == nullptr || w->write == nullptr || w->tell == nullptr || w->seek == nullptr) {
        *status = kStageNoContext;
        return;
    }
    auto* c = static_cast<BmpWriterContext*>(context);
    w->open(w->context, mode, status);
    if (*status != 0)
        return;
    // Read after the open and before the header, so a BMP may start at a non-zero position of the
    // wrapped stream.
    c->base = w->tell(w->context, status);
    if (*status != 0)
        return;
    // A local copy, because the write hook gets a pointer and may change the value, while the
    // context must keep its own.
    uint32_t length = c->headerLength;
    w->write(w->context, c->header, &length, status);
    // The first row to arrive is the image's top row, which a bottom-up file stores last. With
    // height 4 and stored rows of 12 bytes, writing starts 36 bytes after the header. A top-down
    // file already stands at its first row.
    if (*status == 0 && !c->topDown)
        *status = SeekWrapped(c, QLL_SEEK_START,
                              c->base + kBmpHeaderLength + uint64_t(c->height - 1) * c->storedRowLength);
}

// Turns the wrapped position into one counted in unpadded 24-bit rows in image order, the unit
// WriterSeek takes and WriterWrite works in. Bottom-up, width 3, height 4, stored rows of 12
// bytes: 15 bytes after the header is byte 3 of stored row 1, which is image row 2, so the answer
// is 3 + 2 * 9 = 21.
uint32_t WriterTell(void* context, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<BmpWriterContext>(context, status, ignored);
    if (w == nullptr || w->tell == nullptr) {
        *status = kStageNoContext;
        return 0;
    }
    auto* c = static_cast<BmpWriterContext*>(context);
    const uint32_t at = w->tell(w->context, status);
    const uint32_t t = at - kBmpHeaderLength - c->base;
    const uint32_t stored = t / c->storedRowLength;
    // A top-down file gets here after its last row. The full image size is returned, which
    // WriterWrite reads as an image row equal to height and stops on.
    if (stored >= c->height)
        return static_cast<uint32_t>(uint64_t(c->height) * c->width * 3);
    return t % c->storedRowLength + StoredRowOf(c, stored) * c->width * 3;
}

// The reverse of WriterTell: offset counts 3 bytes a pixel without padding, even when the samples
// handed to WriterWrite are 16 bits wide. In the example there, offset 21 is byte 3 of image row 2
// and becomes 15 bytes after the header. An offset at or past the end of the image is refused with
// 96.
void WriterSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<BmpWriterContext>(context, status, ignored);
    if (w == nullptr || w->seek == nullptr || offset < 0) {
        *status = w == nullptr || w->seek == nullptr ? kStageNoContext : 96;
        return;
    }
    auto* c = static_cast<BmpWriterContext*>(context);
    const uint32_t rowBytes = c->width * 3;
    const uint32_t imageRow = static_cast<uint32_t>(offset) / rowBytes;
    if (imageRow >= c->height) {
        *status = 96;
        return;
    }
    *status = SeekWrapped(c, origin,
                          c->base + kBmpHeaderLength + uint64_t(offset) % rowBytes +
                              uint64_t(StoredRowOf(c, imageRow)) * c->storedRowLength);
}

// Splits the input at row ends, so a call may carry part of a row or several rows. Bytes beyond
// the last whole pixel are left out, and on return length holds the input bytes of the pixels that
// were written, also after an error part-way.
void WriterWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WriteTargetOf<BmpWriterContext>(context, buffer, length, status, ignored);
    if (w == nullptr)
        return;
    auto* c = static_cast<BmpWriterContext*>(context);
    const bool wide = c->bitsPerSample > 8;
    const uint32_t sampleBytes = wide ? 2 : 1;
    const uint32_t pixels = *length / (3 * sampleBytes);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const auto* words = static_cast<const uint16_t*>(buffer);
    // Keeps the top 8 bits of a wide sample: a 12-bit 0xFFF is shifted by 4 and becomes 0xFF.
    const int shift = wide ? c->bitsPerSample - 8 : 0;
    const auto sample = [&](uint32_t i) {
        return wide ? static_cast<uint8_t>(words[i] >> shift) : bytes[i];
    };
    uint32_t done = 0;
    while (done < pixels) {
        // The place is asked for again in each round instead of being counted here, so a seek
        // between writes takes effect.
        const uint32_t position = WriterTell(context, status);
        if (*status != 0)
            break;
        const uint32_t rowBytes = c->width * 3;
        const uint32_t imageRow = position / rowBytes;
        const uint32_t column = position % rowBytes / 3;
        if (imageRow >= c->height)
            break;
        // Stops at the end of the row. With width 10, column 7 and 8 pixels left, this round takes
        // 3 and the next takes 5.
        const uint32_t take = std::min(pixels - done, c->width - column);
        std::memset(c->row, 0, c->storedRowLength);
        for (uint32_t k = 0; k < take; ++k) {
            const uint32_t in = 3 * (done + k);
            // Input pixels are red, green, blue; a BMP stores blue first.
            c->row[3 * k] = sample(in + 2);
            c->row[3 * k + 1] = sample(in + 1);
            c->row[3 * k + 2] = sample(in);
        }
        // With width 3, stored rows of 12 bytes and two pixels from column 1, the length is 12 - 3
        // = 9: six bytes of pixels and three of padding.
        const bool rowEnds = column + take == c->width;
        // The rest of the stored row goes with its last pixels, so padding is always zero.
        uint32_t out = rowEnds ? c->storedRowLength - column * 3 : take * 3;
        w->write(w->context, c->row, &out, status);
        // done has not been raised yet, so a failed piece is not counted in the length returned.
        if (*status != 0)
            break;
        done += take;
        // The wrapped stream now stands at the start of the image row just written before this
        // one, so the next row needs a step back. After the last image row there is no next stored
        // row, and StoredRowOf would wrap, so the position goes to the start of the rows.
        if (rowEnds && !c->topDown) {
            const uint64_t next = imageRow + 1 == c->height
                                      ? c->base + kBmpHeaderLength
                                      : c->base + kBmpHeaderLength + uint64_t(StoredRowOf(c, imageRow + 1)) *
                                                                          c->storedRowLength;
            if ((*status = SeekWrapped(c, QLL_SEEK_START, next)) != 0)
                break;
        }
    }
    *length = done * 3 * sampleBytes;
}

}  // namespace

// Builds the stage and formats the header, but writes nothing: that waits for WriterOpen. Failure
// returns null with 98 for a null argument, 96 for a description it cannot write and 3 when memory
// runs out.
qllStream* qlDevCreateBmpWriterStage(qllStream* wrapped, const qlBaseViewProperties* description, uint16_t topDown,
                                     int32_t* status, uint16_t placement)
{
    int32_t ignored = 0;
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    if (wrapped == nullptr || description == nullptr) {
        *status = 98;
        return nullptr;
    }
    const qlBaseViewProperties& d = *description;
    const uint32_t storedRowLength = qlDevBmpStoredRowLength(d.width, 24);
    // Multiplied in 64 bits, so the limit test below sees the true size and not a wrapped one.
    const uint64_t imageSize = uint64_t(storedRowLength) * d.height;
    if (d.width == 0 || d.height == 0 || d.bitsPerPixel == 0 || d.bitsPerSample == 0 || d.bitsPerSample > 16 ||
        imageSize + kBmpHeaderLength > 0x7FFFFFFFu) {
        *status = 96;
        return nullptr;
    }
    BmpWriterContext* c = nullptr;
    uint8_t* row = nullptr;
    qllStream* stage = NewStageWithRow(wrapped, storedRowLength, c, row);
    if (stage == nullptr) {
        *status = 3;
        return nullptr;
    }
    // The row buffer came back in a variable of its own and goes into the context after this
    // clearing, which would otherwise wipe it.
    std::memset(c, 0, sizeof *c);
    c->wrapped = wrapped;
    c->bitsPerSample = d.bitsPerSample;
    c->bitsPerPixel = d.bitsPerPixel;
    c->topDown = topDown != 0;
    c->headerLength = kBmpHeaderLength;
    c->width = d.width;
    c->height = d.height;
    c->storedRowLength = storedRowLength;
    c->row = row;
    c->placement = placement;
    // Dots per inch to dots per metre, rounded down: 300 * 100 / 2.54 gives 11811.
    const auto perMetre = [](uint16_t resolution) {
        return static_cast<int32_t>(resolution * 100 / kCentimetresPerInch);
    };
    // A negative height is how a BMP marks rows stored from the top down.
    const qlDevBmpHeader h{static_cast<uint32_t>(imageSize + kBmpHeaderLength),
                           kBmpHeaderLength,
                           kBmpInfoHeaderLength,
                           d.width,
                           c->topDown ? -int32_t(d.height) : int32_t(d.height),
                           1,
                           24,
                           0,
                           static_cast<uint32_t>(imageSize),
                           perMetre(d.xResolution),
                           perMetre(d.yResolution),
                           0,
                           0};
    qlDevFormatBmpHeader(h, c->header);
    ql::setStreamOps(stage, {WriterOpen, ForwardClose<BmpWriterContext>, InertRead,
                             WriterWrite, WriterSeek, WriterTell}, ForwardProgress<BmpWriterContext>);
    return stage;
}

int32_t qlDevDisposeBmpWriterStage(qllStream* stage)
{
    return DisposeWithRow<BmpWriterContext>(stage);
}

}  // namespace devlib
