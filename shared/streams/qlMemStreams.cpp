// Fixed, growing and stepped memory streams. The kind of a stream is told by its operations, so
// that the accessors never mistake another kind's context for a memory stream's.
#include <algorithm>
#include <cstring>

#include "memory/qlHandleMemory.h"
#include "streams/qlByteBuffer.h"
#include "streams/qlStreamRecord.h"
#include "streams/qlStreams.h"

namespace {

using ql::ByteBuffer;
using ql::StatusOut;

struct MemStreamContext {
    ByteBuffer bytes;  // buffer, capacity (the size of a fixed stream), position, flag, data end
    char name[32];
    uint32_t step;     // growth step of a stepped stream; 0 grows exactly
};

MemStreamContext* contextOf(void* context)
{
    return static_cast<MemStreamContext*>(context);
}

void memOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    MemStreamContext* c = contextOf(context);
    c->bytes.position = 0;
    (void)mode;
}

// Writing anew empties a growing stream; its memory stays for the new content.
void growOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    MemStreamContext* c = contextOf(context);
    c->bytes.position = 0;
    if (mode == QLL_OPEN_WRITE)
        c->bytes.length = 0;
}

void memClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    contextOf(context)->bytes.position = 0;
}

void memRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    *length = ql::readBuffer(contextOf(context)->bytes, buffer, *length);
}

// A fixed stream takes what fits and drops the rest without complaint.
void fixedWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    ByteBuffer& bytes = contextOf(context)->bytes;
    const uint32_t n = std::min(*length, bytes.capacity - bytes.position);
    if (n != 0)
        std::memcpy(bytes.data + bytes.position, buffer, n);
    bytes.position += n;
    *length = n;
}

void growWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    // Nothing written is no reason to take memory or to move the end of the data.
    if (*length == 0)
        return;
    MemStreamContext* c = contextOf(context);
    ByteBuffer& bytes = c->bytes;
    const uint64_t needed = uint64_t{bytes.position} + *length;
    // The bytes from the position on are all overwritten, so only those before it are kept.
    if (!ql::growBuffer(bytes, needed, c->step, std::min(bytes.position, bytes.length))) {
        out = QL_STREAM_CANNOT_GROW;
        *length = 0;
        return;
    }
    ql::writeBuffer(bytes, buffer, *length);
}

void fixedSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    ByteBuffer& bytes = contextOf(context)->bytes;
    const int64_t target = ql::seekTarget(bytes, origin, offset, bytes.capacity);
    bytes.position = static_cast<uint32_t>(std::min<int64_t>(target, bytes.capacity));
}

// A seek beyond the buffer only moves the position; memory is taken when bytes are written.
void growSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    ByteBuffer& bytes = contextOf(context)->bytes;
    const int64_t target = ql::seekTarget(bytes, origin, offset, bytes.length);
    if (target > int64_t{UINT32_MAX}) {
        out = QL_STREAM_CANNOT_GROW;
        return;
    }
    bytes.position = static_cast<uint32_t>(target);
}

uint32_t memTell(void* context, qllStatus* status)
{
    StatusOut out(status);
    return contextOf(context)->bytes.position;
}

const ql::StreamOps kFixedOps{memOpen, memClose, memRead, fixedWrite, fixedSeek, memTell};
const ql::StreamOps kGrowOps{growOpen, memClose, memRead, growWrite, growSeek, memTell};

bool isFixed(const qllStream* s)
{
    return s->write == kFixedOps.write;
}

bool isGrowing(const qllStream* s)
{
    return s->write == kGrowOps.write;
}

MemStreamContext* memContext(const qllStream* s)
{
    return s != nullptr && s->context != nullptr && (isFixed(s) || isGrowing(s)) ? contextOf(s->context)
                                                                                  : nullptr;
}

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
    qllStream* record = ql::newStreamRecord(context, ops, progressMode, progress);
    if (record == nullptr)
        qlFreeMem(context);
    return record;
}

qllStream* makeOwnedStream(uint32_t size, bool fixed, const char* name, uint32_t step, uint16_t progressMode,
                           qllProgressProc progress)
{
    if (name != nullptr && strnlen(name, 32) >= 32)
        return nullptr;
    ByteBuffer bytes{nullptr, size, 0, 0, fixed ? size : 0};
    if (size != 0) {
        bytes.data = static_cast<uint8_t*>(qlAllocBlock(size));
        if (bytes.data == nullptr)
            return nullptr;
    }
    qllStream* stream = makeStream(bytes, name, step, fixed ? kFixedOps : kGrowOps, progressMode, progress);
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
    ByteBuffer bytes{static_cast<uint8_t*>(buffer), size, 0, 1, size};
    return makeStream(bytes, nullptr, 0, kFixedOps, progressMode, progress);
}

extern "C" qllStream* qlCreateGrowMemStream(uint32_t capacity, uint16_t progressMode, qllProgressProc progress,
                                            const char* name)
{
    return makeOwnedStream(capacity, false, name, 0, progressMode, progress);
}

extern "C" qllStream* qlCreateStepMemStream(uint32_t capacity, uint16_t progressMode, qllProgressProc progress,
                                            const char* name)
{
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

extern "C" int qlSetMemStreamLength(qllStream* stream, uint32_t length)
{
    MemStreamContext* c = memContext(stream);
    if (c != nullptr && isGrowing(stream))
        c->bytes.length = (length != 0 && length <= c->bytes.capacity) ? length : c->bytes.capacity;
    return 0;
}

extern "C" int qlDisposeMemStream(qllStream* stream, int16_t freeBuffer)
{
    MemStreamContext* c = memContext(stream);
    if (c == nullptr)
        return 0;
    if (freeBuffer == 1)
        ql::releaseBuffer(c->bytes);
    qlFreeMem(c);
    qlFreeMem(stream);
    return 0;
}
