// Fixed, growing and stepped memory streams over the shared memory stream operations. The kind of
// a stream is told by its operations, so that the accessors never mistake another kind's context
// for a memory stream's.
#include <algorithm>
#include <cstring>

#include "memory/qlHandleMemory.h"
#include "streams/qlMemStreamOps.h"
#include "streams/qlStreams.h"

namespace {

using ql::ByteBuffer;

// Adds to the shared core a name of at most 31 characters and its terminator.
struct MemStreamContext : ql::MemStreamCore {
    char name[32];
};

constexpr ql::MemStreamRules kFixedRules{.fixedSize = true};
constexpr ql::MemStreamRules kGrowRules{};
// The two rule sets yield separate functions, so the address of write alone tells a fixed stream
// from a growing one.
const ql::StreamOps& kFixedOps = ql::kMemStreamOps<kFixedRules>;
const ql::StreamOps& kGrowOps = ql::kMemStreamOps<kGrowRules>;

bool isFixed(const qllStream* s)
{
    return s->write == kFixedOps.write;
}

bool isGrowing(const qllStream* s)
{
    return s->write == kGrowOps.write;
}

MemStreamContext* contextOf(void* context)
{
    // The record holds a pointer to the core base, so the void pointer must first become that type
    // again before it is cast down to the full context.
    return static_cast<MemStreamContext*>(static_cast<ql::MemStreamCore*>(context));
}

// Gives null for a null stream, a missing context or another kind of stream; the accessors and the
// disposal below depend on this check before they touch the context.
MemStreamContext* memContext(const qllStream* s)
{
    return s != nullptr && s->context != nullptr && (isFixed(s) || isGrowing(s)) ? contextOf(s->context)
                                                                                  : nullptr;
}

// Builds the context and record around memory that is already there. On failure it frees only the
// context, so the memory behind bytes remains the caller's to free.
qllStream* makeStream(const ByteBuffer& bytes, const char* name, uint32_t step, const ql::StreamOps& ops,
                      uint16_t progressMode, qllProgressProc progress)
{
    if (name != nullptr && strnlen(name, 32) >= 32)
        return nullptr;
    auto* context = static_cast<MemStreamContext*>(qlAllocBlock(sizeof(MemStreamContext)));
    if (context == nullptr)
        return nullptr;
    context->bytes = bytes;
    if (name != nullptr)
        std::strcpy(context->name, name);
    context->step = step;
    qllStream* record =
        ql::newStreamRecord(static_cast<ql::MemStreamCore*>(context), ops, progressMode, progress);
    if (record == nullptr)
        qlFreeMem(context);
    return record;
}

qllStream* makeOwnedStream(uint32_t size, bool fixed, const char* name, uint32_t step, uint16_t progressMode,
                           qllProgressProc progress, bool cleared = true)
{
    // The name is checked before any memory is taken: 31 characters pass, 32 do not, as the
    // terminator needs the last place.
    if (name != nullptr && strnlen(name, 32) >= 32)
        return nullptr;
    // A fixed stream of size 100 starts with length 100, so all of it counts as content; a growing
    // one starts with capacity 100 and length 0.
    ByteBuffer bytes{nullptr, size, 0, 0, fixed ? size : 0};
    if (!ql::takeBuffer(bytes, size, cleared))
        return nullptr;
    qllStream* stream = makeStream(bytes, name, step, fixed ? kFixedOps : kGrowOps, progressMode, progress);
    // makeStream has released its context by now, but not the buffer taken above.
    if (stream == nullptr)
        qlFreeMem(bytes.data);
    return stream;
}

}  // namespace

extern "C" qllStream* qlCreateMemStream(uint32_t size, uint16_t progressMode, qllProgressProc progress)
{
    return makeOwnedStream(size, true, nullptr, 0, progressMode, progress);
}

extern "C" qllStream* qlCreateMemStreamOnBuffer(uint32_t size, void* buffer, uint16_t progressMode,
                                                qllProgressProc progress)
{
    if (buffer == nullptr && size != 0)
        return nullptr;
    // The 1 marks the memory as the caller's own, and the whole of it counts as content from the
    // start.
    ByteBuffer bytes{static_cast<uint8_t*>(buffer), size, 0, 1, size};
    return makeStream(bytes, nullptr, 0, kFixedOps, progressMode, progress);
}

extern "C" qllStream* qlCreateGrowMemStream(uint32_t capacity, uint16_t progressMode, qllProgressProc progress,
                                            const char* name)
{
    return makeOwnedStream(capacity, false, name, 0, progressMode, progress);
}

extern "C" qllStream* qlCreateGrowMemStreamUncleared(uint32_t capacity, uint16_t progressMode,
                                                     qllProgressProc progress, const char* name)
{
    return makeOwnedStream(capacity, false, name, 0, progressMode, progress, false);
}

extern "C" qllStream* qlCreateStepMemStream(uint32_t capacity, uint16_t progressMode, qllProgressProc progress,
                                            const char* name)
{
    // A step of 0 would mean growth to the exact need, so a capacity of 0 gets 1024 instead;
    // otherwise the first capacity is also the step.
    return makeOwnedStream(capacity, false, name, capacity == 0 ? 1024 : capacity, progressMode, progress);
}

extern "C" void* qlGetMemStreamBuffer(const qllStream* stream)
{
    MemStreamContext* c = memContext(stream);
    return c != nullptr ? c->bytes.data : nullptr;
}

extern "C" uint32_t qlGetMemStreamLength(const qllStream* stream)
{
    MemStreamContext* c = memContext(stream);
    return c != nullptr ? c->bytes.length : 0;
}

extern "C" uint32_t qlGetMemStreamCapacity(const qllStream* stream)
{
    MemStreamContext* c = memContext(stream);
    return c != nullptr ? c->bytes.capacity : 0;
}

extern "C" int qlSetMemStreamLength(qllStream* stream, uint32_t length)
{
    MemStreamContext* c = memContext(stream);
    // With a capacity of 64, a length of 10 is taken as it is, while 0 or 65 sets 64. A fixed
    // stream keeps its length, and the position is not moved in either case.
    if (c != nullptr && isGrowing(stream))
        c->bytes.length = (length != 0 && length <= c->bytes.capacity) ? length : c->bytes.capacity;
    return 0;
}

extern "C" int qlDisposeMemStream(qllStream* stream, int16_t freeBuffer)
{
    MemStreamContext* c = memContext(stream);
    if (c == nullptr)
        return 0;
    // This must come before the context is freed, because the buffer's description lives inside
    // it. With any value but 1 the buffer is left alone, so a caller who wants it must fetch its
    // pointer before disposing of the stream.
    if (freeBuffer == 1)
        ql::releaseBuffer(c->bytes);
    qlFreeMem(c);
    qlFreeMem(stream);
    return 0;
}
