// The codec stage of a chain: lines written into it are encoded by the codec library into the
// wrapped stream, lines read from it are decoded out of the wrapped stream. Only whole lines
// pass; the codec cannot seek.
#include <cstring>

#include "DevBinding.h"
#include "DevStage.h"
#include "DevStageChain.h"
#include "DevStageHooks.h"
#include "DevStatus.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

using CodeOpenFn = int32_t (*)(qllStream*, uint16_t, qlBaseFullViewProperties*, uint32_t, uint32_t, uint32_t,
                               uintptr_t*);
using CodeTransferFn = int32_t (*)(uintptr_t, uint8_t*, uint32_t);
using CodeCloseFn = int32_t (*)(uintptr_t);

constexpr qllStatus kNoContext = 2;

struct CodecStageContext {
    uintptr_t handle;  // 0 while the codec is not open
    qllStream* wrapped;
    // The caller's whole record: the codec reads its compression factor beyond the first 48 bytes.
    qlBaseFullViewProperties description;
    uint32_t bytesPerLine;
};

CodecStageContext* ContextOf(void* context, qllStatus* status)
{
    auto* c = static_cast<CodecStageContext*>(context);
    if (c == nullptr || c->wrapped == nullptr) {
        *status = kNoContext;
        return nullptr;
    }
    return c;
}

void CodecOpen(void* context, uint16_t mode, qllStatus* status)
{
    *status = 0;
    CodecStageContext* c = ContextOf(context, status);
    if (c == nullptr)
        return;
    auto open = CodecFunction<CodeOpenFn>(kCodeOpen);
    *status = open == nullptr ? kMissing : open(c->wrapped, mode, &c->description, 0, 0, 0, &c->handle);
}

void CodecClose(void* context, qllStatus* status)
{
    *status = 0;
    CodecStageContext* c = ContextOf(context, status);
    if (c == nullptr)
        return;
    auto close = CodecFunction<CodeCloseFn>(kCodeClose);
    *status = close == nullptr ? kMissing : close(c->handle);
    if (*status == 0)
        c->handle = 0;
}

void Transfer(void* context, uint8_t* buffer, uint32_t* length, qllStatus* status)
{
    *status = 0;
    CodecStageContext* c = ContextOf(context, status);
    if (c == nullptr || buffer == nullptr || length == nullptr || c->bytesPerLine == 0) {
        *status = kNoContext;
        return;
    }
    const uint32_t lines = *length / c->bytesPerLine;
    *length = lines * c->bytesPerLine;
    auto transfer = CodecFunction<CodeTransferFn>(kCodeTransferData);
    *status = transfer == nullptr ? kMissing : transfer(c->handle, buffer, lines);
}

void CodecRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    Transfer(context, static_cast<uint8_t*>(buffer), length, status);
}

void CodecWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    // The codec copies the rows it takes and never writes into them.
    Transfer(context, const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), length, status);
}

void CodecSeek(void*, uint16_t, int32_t, qllStatus* status)
{
    *status = kNotSupported;
}

uint32_t CodecTell(void*, qllStatus* status)
{
    *status = kNotSupported;
    return 0;
}

void CodecProgress(void* context, uint16_t percent, qllStatus* status)
{
    *status = 0;
    CodecStageContext* c = ContextOf(context, status);
    if (c != nullptr && c->wrapped->progress != nullptr)
        c->wrapped->progress(c->wrapped->context, percent, status);
}

uint32_t BytesPerLine(const qlBaseFullViewProperties& d)
{
    return static_cast<uint32_t>((uint64_t{d.view.width} * d.view.bitsPerPixel + 7) >> 3);
}

// Opens the codec once on the source to learn what it holds, and leaves the source at its start.
int32_t LearnDescription(qllStream* stage, CodecStageContext& c)
{
    qllStatus status = 0;
    CodecOpen(&c, QLL_OPEN_READ, &status);
    if (status != 0)
        return status;
    if (c.wrapped->seek == nullptr)
        status = kNoContext;
    else
        c.wrapped->seek(c.wrapped->context, QLL_SEEK_START, 0, &status);
    qllStatus closed = 0;
    CodecClose(stage->context, &closed);
    return status != 0 ? status : closed;
}

}  // namespace

qllStream* qlDevCreateChainCodecStage(qllStream* wrapped, uint16_t direction, qlBaseFullViewProperties* description)
{
    if (wrapped == nullptr || (direction != kChainInput && description == nullptr))
        return nullptr;
    auto* c = static_cast<CodecStageContext*>(qlAllocMem(sizeof(CodecStageContext)));
    qllStream* stage = c != nullptr ? qlDevNewStageRecord(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(c);
        return nullptr;
    }
    c->wrapped = wrapped;
    ql::setStreamOps(stage, {CodecOpen, CodecClose, CodecRead, CodecWrite, CodecSeek, CodecTell}, CodecProgress);
    if (direction == kChainInput) {
        if (LearnDescription(stage, *c) != 0) {
            qlDevDisposeChainCodecStage(stage);
            return nullptr;
        }
        if (description != nullptr)
            std::memcpy(&description->view, &c->description.view, sizeof description->view);
    } else {
        c->description = *description;
    }
    c->bytesPerLine = BytesPerLine(c->description);
    return stage;
}

int32_t qlDevDisposeChainCodecStage(qllStream* stage)
{
    return DisposeWithContext(stage);
}

}  // namespace devlib
