// The scale stage: halving by the largest power of two that stays above the output size, then
// area resampling for the rest, behind one stage that forwards to whichever comes first.
#include <algorithm>

#include "DevScaleStages.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

// Rows pass through halving first and then area; either is absent when not needed. With neither,
// wrapped is the caller's own stream and rows pass unchanged.
struct ScaleContext {
    qllStream* wrapped;  // the head of the inner chain
    qllStream* halving;
    qllStream* area;
};

}  // namespace

qllStream* qlDevCreateScaleStage(qllStream* wrapped, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    if (wrapped == nullptr || !qlDevSidesAcceptable(a, b) || !qlDevSidesAcceptable(c, d) || c > a || d > b)
        return nullptr;
    // The side that shrinks less decides, so halving never goes below the output size. From 1000 x
    // 800 to 300 x 200 the ratios are 3 and 4; g stops at 4, h is 2, and the area stage gets 500 x
    // 400.
    const uint32_t smaller = std::min(a / c, b / d);
    uint32_t g = 1;
    while (g <= smaller)
        g *= 2;
    const uint32_t h = g / 2;
    auto* context = static_cast<ScaleContext*>(qlAllocMem(sizeof(ScaleContext)));
    if (context == nullptr)
        return nullptr;
    qllStream* head = wrapped;
    bool failed = false;
    // Not needed when halving alone hits the size, as from 800 x 600 to 200 x 150 with h = 4. The
    // chain is built from its far end, since each stage needs the one it writes to.
    if (a != c * h || b != d * h) {
        context->area = qlDevCreateAreaResampleStage(head, a / h, b / h, c, d);
        failed = context->area == nullptr;
        head = context->area;
    }
    if (!failed && g > 3) {
        context->halving = qlDevCreateHalvingChain(head, a, b, h);
        failed = context->halving == nullptr;
        head = context->halving;
    }
    context->wrapped = head;
    qllStream* stage = failed ? nullptr : qlDevNewStageRecord(context, wrapped);
    if (stage == nullptr) {
        qlDevDisposeHalvingChain(context->halving);
        qlDevDisposeAreaResampleStage(context->area);
        qlFreeMem(context);
        return nullptr;
    }
    ForwardAll<ScaleContext>(stage);
    return stage;
}

// Disposes of both inner stages even if the first fails, and returns the first error.
int32_t qlDevDisposeScaleStage(qllStream* stage)
{
    if (stage == nullptr)
        return 98;
    auto* c = static_cast<ScaleContext*>(stage->context);
    int32_t result = 0;
    if (c != nullptr) {
        if (c->area != nullptr)
            result = qlDevDisposeAreaResampleStage(c->area);
        if (c->halving != nullptr) {
            const int32_t halving = qlDevDisposeHalvingChain(c->halving);
            result = result != 0 ? result : halving;
        }
    }
    qlFreeMem(c);
    qlFreeMem(stage);
    return result;
}

}  // namespace devlib
