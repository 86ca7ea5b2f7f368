// The half-size stage: a (1, 2, 1) / 4 filter across and down, keeping every second pixel and
// row. Three filtered rows are held in a ring; a chain of stages reduces by a power of two.
#include <cstring>

#include "DevScaleStages.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

// Input row r lies in ring slot r % 3, and ringIndex is the slot the next row goes into. Lengths
// are in bytes at 3 bytes a pixel, so an input row is twice outRowLength.
struct HalfSizeContext {
    qllStream* wrapped;
    uint32_t outRowLength;
    uint32_t outRows;
    uint32_t inRows;
    uint32_t outRowsWritten;
    uint8_t* ring[3];
    uint8_t* out;
    uint32_t ringIndex;
    uint32_t inRowsReceived;
    qllStream* inner;  // owned; null for the innermost stage
};

// Clears the counters so that the same stage can take another image from its first row.
void HalfOpen(void* context, uint16_t, qllStatus* status)
{
    if (auto* c = static_cast<HalfSizeContext*>(context); c != nullptr) {
        c->ringIndex = 0;
        c->inRowsReceived = 0;
        c->outRowsWritten = 0;
    }
    // The rows below are always written from the start, whatever was asked.
    ForwardOpen<HalfSizeContext>(context, QLL_OPEN_WRITE, status);
}

// Takes exactly one input row a call and writes an output row on some of them. With 4 input rows,
// row 2 completes the output of rows 0, 1, 2, and the last row completes that of rows 1, 2, 3. A
// wrong length is refused.
void HalfWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<HalfSizeContext>(context, status, ignored);
    auto* c = static_cast<HalfSizeContext*>(context);
    if (w == nullptr || buffer == nullptr || length == nullptr || w->write == nullptr ||
        *length != 2 * c->outRowLength) {
        *status = kStageNoContext;
        return;
    }
    // Rows past the height that was asked for (an odd last row) would make output rows nobody
    // expects; they are taken and dropped.
    if (c->inRowsReceived >= c->inRows)
        return;
    const auto* p = static_cast<const uint8_t*>(buffer);
    uint8_t* filtered = c->ring[c->ringIndex];
    const uint32_t n = c->outRowLength / 3;
    // Output pixel k is centred on input pixel 2k + 1: samples 10, 20, 30 give (10 + 40 + 30) >> 2
    // = 20. The last pixel has no right neighbour and takes the mean of its two, so 10 and 21 give
    // 15.
    for (uint32_t k = 0; k < n; ++k) {
        for (uint32_t ch = 0; ch < 3; ++ch) {
            const uint32_t a = p[6 * k + ch], b = p[6 * k + 3 + ch];
            filtered[3 * k + ch] =
                k + 1 < n ? static_cast<uint8_t>((a + 2 * b + p[6 * k + 6 + ch]) >> 2) : static_cast<uint8_t>((a + b) >> 1);
        }
    }
    const uint32_t r = c->inRowsReceived;
    // Even rows after the first complete a group of three. An even input height ends on an odd
    // row, so the last row also writes if an output row is still owed.
    if ((r % 2 == 0 && r != 0) || (r + 1 == c->inRows && c->outRowsWritten < c->outRows)) {
        const uint8_t* latest = c->ring[c->ringIndex];
        // The slots wrap round: with ringIndex 0, slot 2 holds the row before and slot 1 the one
        // before that. For two input rows the result is (3 * first + second) >> 2.
        const uint8_t* rowMinus1 = c->ring[(c->ringIndex + 2) % 3];
        // A two-row image has no row above its first; the first stands in rather than black.
        const uint8_t* rowMinus2 = r == 1 ? rowMinus1 : c->ring[(c->ringIndex + 1) % 3];
        // The weights add up to 4, so the largest sum, 4 * 255 = 1020, still fits a byte after the
        // shift.
        for (uint32_t i = 0; i < c->outRowLength; ++i)
            c->out[i] = static_cast<uint8_t>((rowMinus2[i] + 2 * rowMinus1[i] + latest[i]) >> 2);
        uint32_t out = c->outRowLength;
        w->write(w->context, c->out, &out, status);
        ++c->outRowsWritten;
    }
    ++c->inRowsReceived;
    c->ringIndex = (c->ringIndex + 1) % 3;
}

void HalfProgress(void* context, uint16_t percent, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<HalfSizeContext>(context, status, ignored); w != nullptr)
        qlDevProgressByMode(w, percent, status);
}

// Frees this one stage and leaves inner alone. It also serves a half-built stage, whose missing
// buffers are null.
void FreeHalfSize(qllStream* stage)
{
    auto* c = static_cast<HalfSizeContext*>(stage->context);
    if (c != nullptr) {
        for (uint8_t* row : c->ring)
            qlFreeMem(row);
        qlFreeMem(c->out);
    }
    qlFreeMem(c);
    qlFreeMem(stage);
}

// Halves inWidth x inHeight; the stage owns inner.
qllStream* CreateHalfSize(qllStream* wrapped, uint32_t inWidth, uint32_t inHeight, qllStream* inner)
{
    auto* c = static_cast<HalfSizeContext*>(qlAllocMem(sizeof(HalfSizeContext)));
    if (c == nullptr)
        return nullptr;
    std::memset(c, 0, sizeof *c);
    qllStream* stage = qlDevNewStageRecord(c, wrapped);
    if (stage == nullptr) {
        qlFreeMem(c);
        return nullptr;
    }
    *c = {wrapped, inWidth * 3 / 2, inHeight / 2, inHeight, 0, {}, nullptr, 0, 0, nullptr};
    // After the first failure the remaining allocations are skipped and their pointers stay null,
    // which FreeHalfSize relies on.
    bool allocated = true;
    for (uint8_t*& row : c->ring)
        allocated = allocated && (row = static_cast<uint8_t*>(qlAllocMem(c->outRowLength))) != nullptr;
    allocated = allocated && (c->out = static_cast<uint8_t*>(qlAllocMem(c->outRowLength))) != nullptr;
    if (!allocated) {
        FreeHalfSize(stage);
        return nullptr;
    }
    // Ownership passes only here, once nothing more can fail. Until then the caller still holds
    // inner and must dispose of it.
    c->inner = inner;
    ql::setStreamOps(stage, {HalfOpen, ForwardClose<HalfSizeContext>, InertRead,
                             HalfWrite, InertSeek, InertTell}, HalfProgress);
    return stage;
}

}  // namespace

// Sides up to 16 bits keep a row of 3 bytes a pixel well inside 32 bits.
bool qlDevSidesAcceptable(uint32_t width, uint32_t height)
{
    return width != 0 && height != 0 && width <= 0xFFFF && height <= 0xFFFF;
}

// The answer says whether the wrapped stream has a progress hook, not whether it was called: 50
// percent in final-only mode calls nothing and still returns true. status must not be null.
bool qlDevProgressByMode(qllStream* wrapped, uint16_t percent, qllStatus* status)
{
    *status = 0;
    if (wrapped->progress == nullptr)
        return false;
    if (wrapped->progressMode == QLL_PROGRESS_EVERY_STEP ||
        (wrapped->progressMode == QLL_PROGRESS_FINAL_ONLY && percent == QLL_PROGRESS_DONE))
        wrapped->progress(wrapped->context, percent, status);
    return true;
}

// Returns the outermost stage, which takes the full-size rows, or null for unusable arguments or
// lack of memory. factor must be a power of two: 4 & 3 is 0 and passes, 6 & 5 is 4 and does not.
qllStream* qlDevCreateHalvingChain(qllStream* wrapped, uint32_t width, uint32_t height, uint32_t factor)
{
    if (wrapped == nullptr || factor <= 1 || (factor & (factor - 1)) != 0 || !qlDevSidesAcceptable(width, height) ||
        width / factor == 0 || height / factor == 0)
        return nullptr;
    // Built from the small end, since a stage needs the one it writes to. For 800 x 600 and factor
    // 4, the first stage halves 400 x 300 to 200 x 150, and the loop runs once to put an 800 x 600
    // stage before it.
    uint32_t a = width / factor, b = height / factor;
    qllStream* head = CreateHalfSize(wrapped, 2 * a, 2 * b, nullptr);
    for (uint32_t c = factor / 2; c != 1 && head != nullptr; c /= 2) {
        a *= 2;
        b *= 2;
        qllStream* next = CreateHalfSize(head, 2 * a, 2 * b, head);
        // head still owns the stages made so far. Once they are gone, the null next ends the loop
        // and is returned.
        if (next == nullptr)
            qlDevDisposeHalvingChain(head);
        head = next;
    }
    return head;
}

int32_t qlDevDisposeHalvingChain(qllStream* head)
{
    if (head == nullptr)
        return 98;
    // inner is read before the stage that holds it is freed. The innermost stage has a null inner,
    // so the caller's own stream is not touched.
    while (head != nullptr) {
        auto* c = static_cast<HalfSizeContext*>(head->context);
        qllStream* inner = c != nullptr ? c->inner : nullptr;
        FreeHalfSize(head);
        head = inner;
    }
    return 0;
}

}  // namespace devlib
