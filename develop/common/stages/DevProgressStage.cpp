/*
 * Joins the progress of several passes into one overall percentage for a single final stream. The
 * first stage made allocates the shared state, and a stage made with a previous one joins it and
 * adds a pass. Reports go to the state's final stream, the one the first stage wrapped, whichever
 * stage they arrive at. The state lives until the last stage sharing it is disposed.
 */
#include "DevStage.h"
#include "DevStageHooks.h"

#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

constexpr int32_t kNoContext = 2;

void Progress(void* context, uint16_t percent, qllStatus* status)
{
    qllStatus ignored = 0;
    if (status == nullptr)
        status = &ignored;
    auto* c = static_cast<qlDevProgressContext*>(context);
    if (c == nullptr || c->state == nullptr) {
        *status = kNoContext;
        return;
    }
    *status = 0;
    qlDevProgressState& s = *c->state;
    const int32_t p = percent;
    s.currentPass = p;
    // With 4 passes, one of them complete and this one at 50, the overall figure is (50 + 100) / 4
    // = 37. passCount is at least 1 while a stage exists.
    const int32_t d = (p + s.passesCompleted * 100) / s.passCount;
    qllStream* f = s.finalStream;
    if (f != nullptr && f->progress != nullptr) {
        const uint16_t mode = f->progressMode;
        if (d == 100 && (mode == 2 || mode == 3)) {
            qllStatus reported = 0;
            f->progress(f->context, 100, &reported);
            *status = reported;
            s.lastReported = 100;
        } else if (mode == 3 && (d >= s.lastReported + c->step || (p == 0 && s.passesCompleted == 0))) {
            // Rounds down to a multiple of step: 37 with step 7 is reported as 35. The very first
            // 0 is let through although no step has been crossed.
            const int32_t g = (d / c->step) * c->step;
            if (g <= 100) {
                qllStatus reported = 0;
                f->progress(f->context, static_cast<uint16_t>(g), &reported);
                *status = reported;
            }
            s.lastReported = g;
        }
    }
    // Counted after the overall figure is worked out. Raised earlier, the end of the first of two
    // passes would come out as 100 and not 50.
    if (p == 100)
        ++s.passesCompleted;
}

}  // namespace

qllStream* qlDevCreateProgressStage(qllStream* previous, qllStream* wrapped, int32_t step, int32_t* status)
{
    int32_t ignored = 0;
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    // step is used as a divisor, so it must be at least 1.
    if (step <= 0)
        step = 1;
    auto* c = static_cast<qlDevProgressContext*>(qlAllocMem(sizeof(qlDevProgressContext)));
    // previous must itself be a progress stage, since its context is read as one.
    qlDevProgressState* shared =
        previous != nullptr ? static_cast<qlDevProgressContext*>(previous->context)->state : nullptr;
    qlDevProgressState* state =
        shared != nullptr ? shared : static_cast<qlDevProgressState*>(qlAllocMem(sizeof(qlDevProgressState)));
    qllStream* stage = c != nullptr && state != nullptr ? qlDevNewStageRecord(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(c);
        // A shared state still belongs to the earlier stages, so only one allocated here is freed.
        if (shared == nullptr)
            qlFreeMem(state);
        *status = 3;
        return nullptr;
    }
    if (wrapped != nullptr)
        stage->reserved0 = wrapped->reserved0, stage->reserved2 = wrapped->reserved2;
    c->wrapped = wrapped;
    c->state = state;
    c->step = step;
    if (shared == nullptr) {
        *state = {wrapped, 0, 0, 1, 0};
    } else {
        // One more pass lowers the overall figure, so the last reported mark is lowered with it;
        // otherwise reports would stall until the old mark was passed. One pass at 70 with step 10
        // becomes 35 of two, and the mark 30.
        ++state->passCount;
        const int32_t overall = (state->currentPass + state->passesCompleted * 100) / state->passCount;
        state->lastReported = (overall / step) * step;
    }
    ForwardAll<qlDevProgressContext>(stage);
    // Set after the forwarding hooks, so that this stage's own progress hook is the one that
    // stays.
    stage->progress = Progress;
    return stage;
}

int32_t qlDevDisposeProgressStage(qllStream* stage)
{
    if (stage == nullptr)
        return 98;
    auto* c = static_cast<qlDevProgressContext*>(stage->context);
    // passCount also counts the stages that share the state, so the last one disposed frees it.
    if (c != nullptr && c->state != nullptr && --c->state->passCount <= 0)
        qlFreeMem(c->state);
    qlFreeMem(c);
    qlFreeMem(stage);
    return 0;
}

}  // namespace devlib
