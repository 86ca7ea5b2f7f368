// The strict memory stream of the conversions: it always grows, tolerates a null status word,
// and checks every pointer it is given.
#include <algorithm>
#include <cstring>

#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlMemStreamOps.h"

namespace {

using ql::StatusOut;

struct StrictContext : ql::MemStreamCore {  // never over the caller's memory
    char name[32];
    ihl_ClientProgressProc progress;
    uintptr_t userData;
};

StrictContext* contextOf(void* context)
{
    // The record keeps the context as a MemStreamCore pointer, so the untyped pointer must go back
    // to that base type before the downcast. A direct cast to StrictContext would be right only
    // while the base sits at the start of the object.
    return static_cast<StrictContext*>(static_cast<ql::MemStreamCore*>(context));
}

// Checks the context and every pointer; always grows.
constexpr ql::MemStreamRules kStrictRules{.nullContext = IHL_STRM_NULL_OBJECT,
                                          .pointersRequired = true,
                                          .badOrigin = IHL_STRM_BAD_ARGUMENT,
                                          .cannotGrow = IHL_STRM_NO_MEMORY};
const ql::StreamOps& kStrictOps = ql::kMemStreamOps<kStrictRules>;

void strictProgress(void* context, uint16_t code, qllStatus* status)
{
    StatusOut out(status);
    StrictContext* c = contextOf(context);
    if (c != nullptr && c->progress != nullptr) {
        // The client gets a local status word, so it can write its answer even when the caller
        // passed a null status.
        qllStatus reported = 0;
        c->progress(c->userData, code, &reported);
        out = reported;
    }
}

StrictContext* strictContext(const qllStream* stream)
{
    // The read function serves as the mark of the kind: a stream with other operations gives null
    // here instead of being cast to the wrong context type.
    return stream != nullptr && stream->context != nullptr && stream->read == kStrictOps.read
               ? contextOf(stream->context)
               : nullptr;
}

}  // namespace

extern "C" qllStream* ihl_CreateMemStream(uint32_t initialSize, uint32_t growthStep, uint16_t progressMode,
                                          ihl_ClientProgressProc progress, uintptr_t userData, const char* name)
{
    // The name field holds 31 characters and the terminator, so a name of 32 is refused, before
    // anything is allocated that would need undoing.
    if (name != nullptr && strnlen(name, 32) >= 32)
        return nullptr;
    ql::ByteBuffer bytes{nullptr, initialSize, 0, 0, 0};
    if (!ql::takeBuffer(bytes, initialSize))
        return nullptr;
    auto* context = static_cast<StrictContext*>(qlAllocBlock(sizeof(StrictContext)));
    if (context == nullptr) {
        qlFreeMem(bytes.data);
        return nullptr;
    }
    context->bytes = bytes;
    if (name != nullptr)
        std::strcpy(context->name, name);
    context->step = growthStep != 0 ? growthStep : IHL_DEFAULT_GROWTH_STEP;
    context->progress = progress;
    context->userData = userData;
    const uint16_t mode = progress != nullptr ? progressMode : uint16_t{QLL_PROGRESS_NONE};
    qllStream* record = ql::newStreamRecord(static_cast<ql::MemStreamCore*>(context), kStrictOps, mode, strictProgress);
    if (record == nullptr) {
        // Without a record nothing owns the buffer and the context, so both are given back here.
        qlFreeMem(bytes.data);
        qlFreeMem(context);
    }
    return record;
}

extern "C" int32_t ihl_DisposeMemStream(qllStream* stream, int16_t freeBuffer)
{
    StrictContext* c = strictContext(stream);
    if (c == nullptr)
        return IHL_STRM_NULL_POINTER;
    // Only the value 1 frees the memory; otherwise it outlives the stream. This must come before
    // the context is freed, because the buffer's address is stored there.
    if (freeBuffer == 1)
        ql::releaseBuffer(c->bytes);
    qlFreeMem(c);
    qlFreeMem(stream);
    return 0;
}
