/*
 * Builds write-only stages that convert rows of samples and pass the result to the stream they
 * wrap: 16 bits to 8, 8 bits to 16, and grey to RGB. Each create function allocates a record, a
 * context and a row buffer through NewRowWriteStage and then fills the context, which must happen
 * before the first write. A write converts into the row buffer and hands that to the wrapped
 * stream, so one stage must not be written from two threads at once. Open, close and progress are
 * forwarded, while read, seek and tell do nothing. The matching dispose function frees the stage
 * but leaves the wrapped stream to its owner.
 */
#include <algorithm>
#include <cstring>

#include "DevStage.h"
#include "DevStageHooks.h"

#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

// The hook templates and DisposeWithRow reach wrapped and row by these names, so every context
// here needs both.
struct SixteenToEightContext {
    qllStream* wrapped;
    uint8_t* row;
    uint16_t width;
};

struct GreyContext {
    qllStream* wrapped;
    uint8_t* row;
    // In output bytes, three for each pixel; being a multiple of 3, it lets WriteGrey store whole
    // pixels without running over.
    uint32_t rowLength;
    uint8_t bitsPerSample;
    uint8_t ignored;
    // Selects the topmost sample of a byte.
    uint8_t mask;
};

// The length argument is not consulted: every write is one row of the described width.
void Write16To8(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<SixteenToEightContext>(context, status, ignored);
    // WriteTargetOf is not used here because it refuses a null length, which this stage accepts as
    // a full row.
    if (w == nullptr || buffer == nullptr || w->write == nullptr) {
        *status = kStageNoContext;
        return;
    }
    auto* c = static_cast<SixteenToEightContext*>(context);
    const auto* samples = static_cast<const uint16_t*>(buffer);
    uint32_t count = uint32_t(c->width) * 3;
    // A short buffer is never read past its end.
    if (length != nullptr && *length / 2 < count)
        count = *length / 2;
    for (uint32_t i = 0; i < count; ++i)
        c->row[i] = static_cast<uint8_t>(samples[i] >> 8);
    uint32_t written = count;
    w->write(w->context, c->row, &written, status);
}

struct EightToSixteenContext {
    qllStream* wrapped;
    uint8_t* row;
    uint32_t rowLength;  // samples of one row
};

// Any length is taken: the samples go on in pieces of one row at most.
void Write8To16(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WriteTargetOf<EightToSixteenContext>(context, buffer, length, status, ignored);
    if (w == nullptr)
        return;
    auto* c = static_cast<EightToSixteenContext*>(context);
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < *length && *status == 0) {
        // With 3 samples in a row, a write of 10 goes on as 3, 3, 3 and 1. A row length of 0 would
        // loop forever here, which is why the create function refuses a width of 0.
        const uint32_t count = std::min(*length - done, c->rowLength);
        for (uint32_t i = 0; i < count; ++i) {
            // Times 257 repeats the byte in both halves, so the full range is kept: 0 stays 0, 128
            // becomes 0x8080 and 255 becomes 65535.
            const uint16_t wide = static_cast<uint16_t>(in[done + i] * 257);
            std::memcpy(c->row + 2 * i, &wide, 2);
        }
        uint32_t written = 2 * count;
        w->write(w->context, c->row, &written, status);
        // A short take without an error becomes status 2, which also ends the loop.
        if (*status == 0 && written != 2 * count)
            *status = kStageNoContext;
        done += count;
    }
    *length = done;
}

// Converts at most one row for each call; input beyond the row width is not looked at. Samples of
// 8 bits keep their value, while smaller ones become pure black or white.
void WriteGrey(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WriteTargetOf<GreyContext>(context, buffer, length, status, ignored);
    if (w == nullptr)
        return;
    auto* c = static_cast<GreyContext*>(context);
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint32_t produced = 0;
    for (uint32_t i = 0; i < *length && produced < c->rowLength; ++i) {
        if (c->bitsPerSample == 8) {
            c->row[produced] = c->row[produced + 1] = c->row[produced + 2] = in[i];
            produced += 3;
            continue;
        }
        uint8_t byte = in[i];
        for (uint32_t k = 0; k < 8u / c->bitsPerSample && produced < c->rowLength; ++k) {
            // A sample with any bit set turns black and a zero sample white, also at 2 and 4 bits.
            // At 1 bit, 0xA0 gives 0, 255, 0 and then five times 255.
            const uint8_t value = (byte & c->mask) == 0 ? 255 : 0;
            c->row[produced] = c->row[produced + 1] = c->row[produced + 2] = value;
            produced += 3;
            // Moves the next sample under the mask; the loop stops at the row width, so filler
            // bits in the last byte produce no pixels.
            byte = static_cast<uint8_t>(byte << c->bitsPerSample);
        }
    }
    uint32_t written = produced;
    w->write(w->context, c->row, &written, status);
    *length = produced / 3 * c->bitsPerSample / 8;
}

// A write-only stage over wrapped whose context (of type Context, left for the caller to fill)
// owns a row buffer of rowBytes.
template <class Context>
qllStream* NewRowWriteStage(qllStream* wrapped, uint32_t rowBytes, qllWriteProc write, Context*& context,
                            uint8_t*& row)
{
    qllStream* stage = NewStageWithRow(wrapped, rowBytes, context, row);
    if (stage == nullptr)
        return nullptr;
    ql::setStreamOps(stage, {ForwardOpen<Context>, ForwardClose<Context>, InertRead,
                             write, InertSeek, InertTell}, ForwardProgress<Context>);
    return stage;
}

}  // namespace

// Sets no hooks, so the caller must do that before the stage is used. On null the context still
// belongs to the caller, who has to free it.
qllStream* qlDevNewStageRecord(void* context, const qllStream* wrapped)
{
    auto* stage = static_cast<qllStream*>(qlAllocMem(sizeof(qllStream)));
    if (stage == nullptr)
        return nullptr;
    stage->context = context;
    stage->reserved0 = 0;
    stage->reserved2 = 2;
    stage->progressMode = wrapped != nullptr ? wrapped->progressMode : uint16_t{QLL_PROGRESS_NONE};
    return stage;
}

qllStream* qlDevCreate16To8WriteStage(qllStream*, qllStream* wrapped, const qlBaseFullViewProperties* description,
                                      int32_t* status)
{
    int32_t ignored = 0;
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    // A missing description gives width 0, and such a stage passes on no samples. The extra byte
    // below keeps the buffer size above zero in that case.
    const uint16_t width = description != nullptr ? description->view.width : 0;
    SixteenToEightContext* c = nullptr;
    uint8_t* row = nullptr;
    qllStream* stage = NewRowWriteStage(wrapped, uint32_t(width) * 3 + 1, Write16To8, c, row);
    if (stage == nullptr) {
        *status = 3;
        return nullptr;
    }
    *c = {wrapped, row, width};
    return stage;
}

int32_t qlDevDisposeSimpleStage(qllStream* stage)
{
    return DisposeWithRow<SixteenToEightContext>(stage);
}

// Null stands for an unsupported depth as well as for lack of memory, as there is no status to
// tell them apart.
qllStream* qlDevCreateGreyToRgbWriteStage(qllStream* wrapped, uint16_t width, uint8_t bitsPerSample, uint8_t ignored)
{
    // Depths that do not divide a byte would shift samples across byte boundaries.
    if (bitsPerSample != 1 && bitsPerSample != 2 && bitsPerSample != 4 && bitsPerSample != 8)
        return nullptr;
    const uint32_t rowLength = uint32_t(width) * 3;
    GreyContext* c = nullptr;
    uint8_t* row = nullptr;
    qllStream* stage = NewRowWriteStage(wrapped, rowLength + 1, WriteGrey, c, row);
    if (stage == nullptr)
        return nullptr;
    // Sets the top bitsPerSample bits: 0x80 for 1, 0xC0 for 2, 0xF0 for 4 and 0xFF for 8.
    const auto mask = static_cast<uint8_t>((0xFF00u >> bitsPerSample) & 0xFF);
    *c = {wrapped, row, rowLength, bitsPerSample, ignored, mask};
    return stage;
}

int32_t qlDevDisposeGreyToRgbWriteStage(qllStream* stage)
{
    return DisposeWithRow<GreyContext>(stage);
}

qllStream* qlDevCreate8To16WriteStage(qllStream* wrapped, uint16_t width, int32_t* status)
{
    int32_t ignored = 0;
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    const uint32_t rowLength = uint32_t(width) * 3;
    if (rowLength == 0) {
        *status = 96;
        return nullptr;
    }
    EightToSixteenContext* c = nullptr;
    uint8_t* row = nullptr;
    // Two bytes for each sample, so one piece of Write8To16 fills the buffer at most.
    qllStream* stage = NewRowWriteStage(wrapped, rowLength * 2, Write8To16, c, row);
    if (stage == nullptr) {
        *status = 3;
        return nullptr;
    }
    *c = {wrapped, row, rowLength};
    return stage;
}

int32_t qlDevDispose8To16WriteStage(qllStream* stage)
{
    return DisposeWithRow<EightToSixteenContext>(stage);
}

}  // namespace devlib
