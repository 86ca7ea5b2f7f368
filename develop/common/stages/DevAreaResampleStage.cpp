// The area resampling stage: every output pixel is the average of the input area it covers,
// weighted by the covered fraction, in integers. Only reduction is supported.
#include <cstring>

#include "DevScaleStages.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

// State of a reduction that runs row by row. Each input row weighs outHeight and an output row is
// complete at a total weight of inHeight, so the ratio needs no fractions. Between rows, phase is
// the weight already gathered for the next output row and stays below inHeight.
struct AreaContext {
    qllStream* wrapped;
    uint32_t inWidth;
    uint32_t inHeight;
    uint32_t* sums;  // inWidth x 3 vertical sums
    uint32_t outWidth;
    uint32_t outHeight;
    uint32_t outRowLength;
    uint8_t* out;
    uint32_t phase;
};

void AreaOpen(void* context, uint16_t mode, qllStatus* status)
{
    // Clearing the sums and the phase lets a stage be opened again without remains of an earlier
    // image. A null context is left to ForwardOpen.
    if (auto* c = static_cast<AreaContext*>(context); c != nullptr) {
        c->phase = 0;
        std::memset(c->sums, 0, size_t(c->inWidth) * 3 * sizeof(uint32_t));
    }
    ForwardOpen<AreaContext>(context, mode, status);
}

// One input row of inWidth x 3 bytes; emits an output row whenever the rows seen cover one.
qllStatus AreaRow(AreaContext* c, const uint8_t* in)
{
    const uint32_t samples = c->inWidth * 3;
    // With inHeight 5 and outHeight 2 the phase goes 2, 4, 6: the third row completes an output
    // row with weights 2, 2, 1 and leaves 1 over. The next output row then takes weights 1, 2, 2.
    // As outHeight is at most inHeight, one input row never completes two output rows.
    c->phase += c->outHeight;
    if (c->phase < c->inHeight) {
        for (uint32_t i = 0; i < samples; ++i)
            c->sums[i] += in[i] * c->outHeight;
        return 0;
    }
    const uint32_t over = c->phase - c->inHeight;
    c->phase = over;
    // Only the part of this row that still belongs to the output row is added. Dividing by the
    // full weight turns the sums into column averages of 0 to 255, rounded down.
    for (uint32_t i = 0; i < samples; ++i)
        c->sums[i] = (c->sums[i] + in[i] * (c->outHeight - over)) / c->inHeight;
    std::memset(c->out, 0, c->outRowLength);
    // The same scheme across the row: each column weighs outWidth and a pixel is complete at
    // inWidth.
    uint32_t hphase = 0, channel[3] = {0, 0, 0}, next = 0;
    for (uint32_t x = 0; x < c->inWidth; ++x) {
        const uint32_t* value = c->sums + 3 * x;
        hphase += c->outWidth;
        if (hphase < c->inWidth) {
            for (int k = 0; k < 3; ++k)
                channel[k] += c->outWidth * value[k];
            continue;
        }
        hphase -= c->inWidth;
        for (int k = 0; k < 3; ++k) {
            // The column weights add up to inWidth x outWidth, so outWidth pixels come out; the
            // test keeps the write inside the row regardless.
            if (next < c->outWidth)
                c->out[3 * next + k] =
                    static_cast<uint8_t>((channel[k] + (c->outWidth - hphase) * value[k]) / c->inWidth);
            // What the column has left over starts the next pixel.
            channel[k] = hphase * value[k];
        }
        ++next;
    }
    // The rest of the input row starts the next output row; this is zero when the row ended
    // exactly on the boundary. It has to wait until the horizontal pass has used the averages held
    // in sums.
    for (uint32_t i = 0; i < samples; ++i)
        c->sums[i] = in[i] * over;
    qllStatus status = 0;
    uint32_t length = c->outRowLength;
    c->wrapped->write(c->wrapped->context, c->out, &length, &status);
    return status;
}

void AreaWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    if (WriteTargetOf<AreaContext>(context, buffer, length, status, ignored) == nullptr)
        return;
    auto* c = static_cast<AreaContext*>(context);
    const auto* in = static_cast<const uint8_t*>(buffer);
    const uint32_t row = c->inWidth * 3;
    // A short final chunk is not a row; only whole rows are taken.
    uint32_t taken = 0;
    // No part of a row is kept between calls, so each call must begin at a row start and the
    // caller has to offer leftover bytes again. A row whose output fails still counts as taken.
    while (*length - taken >= row && *status == 0) {
        *status = AreaRow(c, in + taken);
        taken += row;
    }
    *length = taken;
}

void AreaProgress(void* context, uint16_t percent, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<AreaContext>(context, status, ignored);
    if (w != nullptr && !qlDevProgressByMode(w, percent, status))
        *status = 98;
}

}  // namespace

qllStream* qlDevCreateAreaResampleStage(qllStream* wrapped, uint32_t inWidth, uint32_t inHeight, uint32_t outWidth,
                                        uint32_t outHeight)
{
    // AreaRow depends on the output being no larger than the input: it emits at most one row for
    // each input row and one pixel for each column.
    if (wrapped == nullptr || !qlDevSidesAcceptable(inWidth, inHeight) || !qlDevSidesAcceptable(outWidth, outHeight) ||
        outWidth > inWidth || outHeight > inHeight)
        return nullptr;
    auto* c = static_cast<AreaContext*>(qlAllocMem(sizeof(AreaContext)));
    auto* sums = static_cast<uint32_t*>(qlAllocMem(inWidth * 3 * sizeof(uint32_t)));
    auto* out = static_cast<uint8_t*>(qlAllocMem(outWidth * 3));
    qllStream* stage = c != nullptr && sums != nullptr && out != nullptr ? qlDevNewStageRecord(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(out);
        qlFreeMem(sums);
        qlFreeMem(c);
        return nullptr;
    }
    *c = {wrapped, inWidth, inHeight, sums, outWidth, outHeight, outWidth * 3, out, 0};
    ql::setStreamOps(stage, {AreaOpen, ForwardClose<AreaContext>, InertRead,
                             AreaWrite, InertSeek, InertTell}, AreaProgress);
    return stage;
}

// The wrapped stream is neither closed nor freed here; it remains the caller's.
int32_t qlDevDisposeAreaResampleStage(qllStream* stage)
{
    if (stage == nullptr)
        return 98;
    auto* c = static_cast<AreaContext*>(stage->context);
    if (c != nullptr) {
        qlFreeMem(c->sums);
        qlFreeMem(c->out);
    }
    qlFreeMem(c);
    qlFreeMem(stage);
    return 0;
}

}  // namespace devlib
