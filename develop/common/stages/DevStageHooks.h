// The generic hook behaviours of stage streams, for any context whose first field is the
// wrapped stream: forward when the wrapped stream has the hook (status 0 when it has not), or do
// nothing. A missing context or wrapped stream reports status 2 rather than failing.
#pragma once

#include <cstdint>

#include "DevStage.h"
#include "memory/qlHandleMemory.h"
#include "qllStream.h"

namespace devlib {

constexpr qllStatus kStageNoContext = 2;

template <class Context>
qllStream* WrappedOf(void* context, qllStatus*& status, qllStatus& ignored)
{
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    auto* c = static_cast<Context*>(context);
    if (c == nullptr || c->wrapped == nullptr) {
        *status = kStageNoContext;
        return nullptr;
    }
    return c->wrapped;
}

template <class Context>
void ForwardOpen(void* context, uint16_t mode, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<Context>(context, status, ignored); w != nullptr && w->open != nullptr)
        w->open(w->context, mode, status);
}

template <class Context>
void ForwardClose(void* context, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<Context>(context, status, ignored); w != nullptr && w->close != nullptr)
        w->close(w->context, status);
}

template <class Context>
void ForwardRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<Context>(context, status, ignored); w != nullptr && w->read != nullptr)
        w->read(w->context, buffer, length, status);
}

template <class Context>
void ForwardWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<Context>(context, status, ignored); w != nullptr && w->write != nullptr)
        w->write(w->context, buffer, length, status);
}

template <class Context>
void ForwardSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<Context>(context, status, ignored); w != nullptr && w->seek != nullptr)
        w->seek(w->context, origin, offset, status);
}

template <class Context>
uint32_t ForwardTell(void* context, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<Context>(context, status, ignored); w != nullptr && w->tell != nullptr)
        return w->tell(w->context, status);
    return 0;
}

template <class Context>
void ForwardProgress(void* context, uint16_t percent, qllStatus* status)
{
    qllStatus ignored;
    if (qllStream* w = WrappedOf<Context>(context, status, ignored); w != nullptr && w->progress != nullptr)
        w->progress(w->context, percent, status);
}

// The wrapped stream a write hook passes rows on to; null, with status 2, when the context, the
// caller's buffer or length, or the wrapped stream's own write is missing.
template <class Context>
qllStream* WriteTargetOf(void* context, const void* buffer, const uint32_t* length, qllStatus*& status,
                         qllStatus& ignored)
{
    qllStream* w = WrappedOf<Context>(context, status, ignored);
    if (w == nullptr || buffer == nullptr || length == nullptr || w->write == nullptr) {
        *status = kStageNoContext;
        return nullptr;
    }
    return w;
}

// A read that asks the wrapped stream until the whole length has come, through the line's own
// whole-transfer call (which names its own status words).
template <class Context, int32_t (*ReadAll)(qllStream*, void*, uint32_t)>
void ForwardReadAll(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<Context>(context, status, ignored);
    if (w == nullptr || length == nullptr) {
        *status = kStageNoContext;
        return;
    }
    *status = ReadAll(w, buffer, *length);
}

// Every operation of stage passes through to the stream its Context wraps; a stage that does
// some of the work itself sets those operations after this.
template <class Context>
void ForwardAll(qllStream* stage)
{
    stage->open = ForwardOpen<Context>;
    stage->close = ForwardClose<Context>;
    stage->read = ForwardRead<Context>;
    stage->write = ForwardWrite<Context>;
    stage->seek = ForwardSeek<Context>;
    stage->tell = ForwardTell<Context>;
    stage->progress = ForwardProgress<Context>;
}

inline void InertRead(void*, void*, uint32_t*, qllStatus* status)
{
    if (status != nullptr)
        *status = 0;
}

inline void InertSeek(void*, uint16_t, int32_t, qllStatus* status)
{
    if (status != nullptr)
        *status = 0;
}

inline uint32_t InertTell(void*, qllStatus* status)
{
    if (status != nullptr)
        *status = 0;
    return 0;
}

// Frees a stage whose context owns no memory of its own.
inline int32_t DisposeWithContext(qllStream* stage)
{
    if (stage == nullptr)
        return 98;
    qlFreeMem(stage->context);
    qlFreeMem(stage);
    return 0;
}

// A stage record over wrapped with a fresh Context (left for the caller to fill) and a row buffer
// of rowBytes for it to own; null, with nothing left allocated, when memory runs out. Freed by
// DisposeWithRow.
template <class Context>
qllStream* NewStageWithRow(qllStream* wrapped, uint32_t rowBytes, Context*& context, uint8_t*& row)
{
    context = static_cast<Context*>(qlAllocMem(sizeof(Context)));
    row = static_cast<uint8_t*>(qlAllocMem(rowBytes));
    qllStream* stage = context != nullptr && row != nullptr ? qlDevNewStageRecord(context, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(row);
        qlFreeMem(context);
        context = nullptr;
        row = nullptr;
    }
    return stage;
}

// Frees a stage whose context holds one row buffer of its own (its member `row` unless named).
template <class Context, uint8_t* Context::*Buffer = &Context::row>
int32_t DisposeWithRow(qllStream* stage)
{
    if (stage == nullptr)
        return 98;
    auto* c = static_cast<Context*>(stage->context);
    if (c != nullptr)
        qlFreeMem(c->*Buffer);
    qlFreeMem(c);
    qlFreeMem(stage);
    return 0;
}

}  // namespace devlib
