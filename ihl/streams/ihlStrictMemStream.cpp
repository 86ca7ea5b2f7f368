// The strict memory stream of the conversions: it always grows, tolerates a null status word,
// and checks every pointer it is given.
#include <algorithm>
#include <cstring>

#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlByteBuffer.h"
#include "streams/qlStreamRecord.h"

namespace {

using ql::StatusOut;

struct StrictContext {
    ql::ByteBuffer bytes;  // data, capacity, position, fixed flag (always 0), content length
    char name[32];
    uint32_t step;
    ihl_ClientProgressProc progress;
    uintptr_t userData;
};

StrictContext* contextOf(void* context)
{
    return static_cast<StrictContext*>(context);
}

void strictOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    if (context == nullptr) {
        out = IHL_STRM_NULL_OBJECT;
        return;
    }
    contextOf(context)->bytes.position = 0;
    if (mode == QLL_OPEN_WRITE)
        contextOf(context)->bytes.length = 0;
}

void strictClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    if (context == nullptr) {
        out = IHL_STRM_NULL_OBJECT;
        return;
    }
    contextOf(context)->bytes.position = 0;
}

bool refused(void* context, const void* buffer, uint32_t* length, StatusOut& out)
{
    if (context == nullptr)
        out = IHL_STRM_NULL_OBJECT;
    else if (buffer == nullptr || length == nullptr)
        out = IHL_STRM_NULL_POINTER;
    else
        return false;
    if (length != nullptr)
        *length = 0;
    return true;
}

void strictRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (refused(context, buffer, length, out))
        return;
    *length = ql::readBuffer(contextOf(context)->bytes, buffer, *length);
}

void strictWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (refused(context, buffer, length, out) || *length == 0)
        return;
    StrictContext* c = contextOf(context);
    const uint64_t needed = uint64_t{c->bytes.position} + *length;
    if (!ql::growBuffer(c->bytes, needed, c->step, std::min(c->bytes.position, c->bytes.length))) {
        out = IHL_STRM_NO_MEMORY;
        *length = 0;
        return;
    }
    ql::writeBuffer(c->bytes, buffer, *length);
}

void strictSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    if (context == nullptr) {
        out = IHL_STRM_NULL_OBJECT;
        return;
    }
    if (origin < QLL_SEEK_START || origin > QLL_SEEK_END) {
        out = IHL_STRM_BAD_ARGUMENT;
        return;
    }
    ql::ByteBuffer& bytes = contextOf(context)->bytes;
    const int64_t target = ql::seekTarget(bytes, origin, offset, bytes.length);
    if (target > int64_t{UINT32_MAX}) {
        out = IHL_STRM_NO_MEMORY;
        return;
    }
    bytes.position = static_cast<uint32_t>(target);
}

uint32_t strictTell(void* context, qllStatus* status)
{
    StatusOut out(status);
    if (context == nullptr) {
        out = IHL_STRM_NULL_OBJECT;
        return 0;
    }
    return contextOf(context)->bytes.position;
}

void strictProgress(void* context, uint16_t code, qllStatus* status)
{
    StatusOut out(status);
    StrictContext* c = contextOf(context);
    if (c != nullptr && c->progress != nullptr) {
        qllStatus reported = 0;
        c->progress(c->userData, code, &reported);
        out = reported;
    }
}

const ql::StreamOps kStrictOps{strictOpen, strictClose, strictRead, strictWrite, strictSeek, strictTell};

StrictContext* strictContext(const qllStream* stream)
{
    return stream != nullptr && stream->context != nullptr && stream->read == kStrictOps.read
               ? contextOf(stream->context)
               : nullptr;
}

}  // namespace

extern "C" qllStream* ihl_CreateMemStream(uint32_t initialSize, uint32_t growthStep, uint16_t progressMode,
                                          ihl_ClientProgressProc progress, uintptr_t userData, const char* name)
{
    if (name != nullptr && strnlen(name, 32) >= 32)
        return nullptr;
    ql::ByteBuffer bytes{nullptr, initialSize, 0, 0, 0};
    if (initialSize != 0) {
        bytes.data = static_cast<uint8_t*>(qlAllocBlock(initialSize));
        if (bytes.data == nullptr)
            return nullptr;
    }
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
    qllStream* record = ql::newStreamRecord(context, kStrictOps, mode, strictProgress);
    if (record == nullptr) {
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
    if (freeBuffer == 1)
        ql::releaseBuffer(c->bytes);
    qlFreeMem(c);
    qlFreeMem(stream);
    return 0;
}
