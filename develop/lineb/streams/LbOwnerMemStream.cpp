/*
 * Wraps a growing memory stream so that data calls go to the memory while progress reports go to a
 * separate owner stream. The create call makes the memory, the context and the outer record in
 * that order; the dispose call frees all three and leaves the owner alone.
 */
#include "LbOwnerMemStream.h"

#include "DevStage.h"
#include "DevStageHooks.h"
#include "LbStatus.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlibb {

namespace {

struct OwnerContext {
    qllStream* wrapped;  // the growing memory stream
    qllStream* owner;
};

// Dropped without error when the owner has no progress callback.
void OwnerProgress(void* context, uint16_t code, qllStatus* status)
{
    *status = 0;
    qllStream* owner = static_cast<OwnerContext*>(context)->owner;
    if (owner != nullptr && owner->progress != nullptr)
        owner->progress(owner->context, code, status);
}

}  // namespace

qllStream* qlCreateOwnerMemStream(qllStream* owner, uint32_t capacity, uint16_t progressMode, uint32_t,
                                  const char* name)
{
    qllStream* memory = qlCreateGrowMemStream(capacity, progressMode, nullptr, name);
    auto* c = memory != nullptr ? static_cast<OwnerContext*>(qlAllocMem(sizeof(OwnerContext))) : nullptr;
    qllStream* s = c != nullptr ? devlib::qlDevNewStageRecord(c, memory) : nullptr;
    // One exit serves all three failures; pieces not made are null here.
    if (s == nullptr) {
        qlFreeMem(c);
        qlDisposeMemStream(memory, 1);
        return nullptr;
    }
    *c = {memory, owner};
    s->progressMode = progressMode;
    devlib::ForwardAll<OwnerContext>(s);
    // Set after ForwardAll so that the owner's progress callback is the one that stays.
    s->progress = OwnerProgress;
    return s;
}

// Borrowed: the memory is gone once the outer stream is disposed of.
qllStream* qlOwnerMemStreamMemory(qllStream* stream)
{
    return stream != nullptr ? static_cast<OwnerContext*>(stream->context)->wrapped : nullptr;
}

int32_t qlDisposeOwnerMemStream(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    auto* c = static_cast<OwnerContext*>(stream->context);
    qlDisposeMemStream(c->wrapped, 1);
    qlFreeMem(c);
    qlFreeMem(stream);
    return kOk;
}

}  // namespace devlibb
