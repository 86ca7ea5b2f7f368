// Buffer streams of the client streams: a growing one whose memory is the stream's, and a fixed
// one over memory the client owns, which never grows and is never freed here.
#include <algorithm>
#include <cstring>

#include "ihlStreamKinds.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace ihl {

namespace {

using ql::StatusOut;

BufferStreamContext* contextOf(void* context)
{
    return static_cast<BufferStreamContext*>(context);
}

// Writing anew empties the content; reading keeps it.
void bufferOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    BufferStreamContext* c = contextOf(context);
    c->bytes.position = 0;
    if (mode == QLL_OPEN_WRITE)
        c->bytes.length = 0;
}

void bufferClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    contextOf(context)->bytes.position = 0;
}

void bufferRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    *length = ql::readBuffer(contextOf(context)->bytes, buffer, *length);
}

void bufferWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    // Nothing written is no reason to take memory or to move the end of the data.
    if (*length == 0)
        return;
    BufferStreamContext* c = contextOf(context);
    ql::ByteBuffer& bytes = c->bytes;
    const uint64_t needed = uint64_t{bytes.position} + *length;
    if (needed > bytes.capacity) {
        if (bytes.callerOwned != 0) {
            out = IHL_STRM_CLIENT_BUFFER_FULL;
            *length = 0;
            return;
        }
        if (!ql::growBuffer(bytes, needed, c->step, std::min(bytes.position, bytes.length))) {
            out = IHL_STRM_CANNOT_GROW;
            *length = 0;
            return;
        }
    }
    ql::writeBuffer(bytes, buffer, *length);
}

// Origin 3 always moves back from the end of the content. Beyond the capacity a client buffer
// refuses; a growing one only moves, and takes memory when bytes are written there.
void bufferSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    ql::ByteBuffer& bytes = contextOf(context)->bytes;
    const int64_t target = ql::seekTarget(bytes, origin, offset, bytes.length);
    if (target > bytes.capacity && bytes.callerOwned != 0) {
        out = IHL_STRM_BEYOND_CLIENT_BUFFER;
        return;
    }
    if (target > int64_t{UINT32_MAX}) {
        out = IHL_STRM_CANNOT_GROW;
        return;
    }
    bytes.position = static_cast<uint32_t>(target);
}

uint32_t bufferTell(void* context, qllStatus* status)
{
    StatusOut out(status);
    return contextOf(context)->bytes.position;
}

void bufferProgress(void* context, uint16_t code, qllStatus* status)
{
    BufferStreamContext* c = contextOf(context);
    if (c->progress != nullptr)
        c->progress(c->userData, code, status);
}

const ql::StreamOps kBufferOps{bufferOpen, bufferClose, bufferRead, bufferWrite, bufferSeek, bufferTell};

int32_t makeBufferStream(const ql::ByteBuffer& bytes, uint32_t step, const char* name,
                         const ihl_ProgressCallBackInfo* progress, int32_t noMemory, qllStream** out)
{
    const ihl_ProgressCallBackInfo info = progressOrDefault(progress);
    auto* context = static_cast<BufferStreamContext*>(qlAllocBlock(sizeof(BufferStreamContext)));
    if (context == nullptr)
        return noMemory;
    context->kind = kBufferKind;
    context->progress = info.progress;
    context->userData = info.userData;
    context->bytes = bytes;
    std::strncpy(context->name, name, sizeof context->name - 1);
    context->step = step;
    qllStream* record = ql::newStreamRecord(context, kBufferOps, info.progressMode, bufferProgress);
    if (record == nullptr) {
        qlFreeMem(context);
        return noMemory;
    }
    *out = record;
    return 0;
}

}  // namespace

BufferStreamContext* bufferContext(const qllStream* stream)
{
    return stream != nullptr && stream->context != nullptr && stream->read == kBufferOps.read
               ? contextOf(stream->context)
               : nullptr;
}

void disposeBufferStream(qllStream* stream, bool freeBuffer)
{
    BufferStreamContext* c = bufferContext(stream);
    if (freeBuffer)
        ql::releaseBuffer(c->bytes);
    qlFreeMem(c);
    qlFreeMem(stream);
}

}  // namespace ihl

extern "C" int32_t ihl_CreateBufferStream(uint32_t initialSize, uint32_t growthStep,
                                          const ihl_ProgressCallBackInfo* progress, qllStream** out)
{
    if (out == nullptr)
        return IHL_STRM_NULL_POINTER;
    *out = nullptr;
    const uint32_t step = growthStep != 0 ? growthStep : initialSize != 0 ? initialSize : IHL_DEFAULT_GROWTH_STEP;
    ql::ByteBuffer bytes{nullptr, initialSize, 0, 0, 0};
    if (initialSize != 0) {
        bytes.data = static_cast<uint8_t*>(qlAllocBlock(initialSize));
        if (bytes.data == nullptr)
            return IHL_STRM_NO_MEMORY;
    }
    const int32_t status =
        ihl::makeBufferStream(bytes, step, IHL_GROWING_STREAM_NAME, progress, IHL_STRM_NO_MEMORY, out);
    if (status != 0)
        qlFreeMem(bytes.data);
    return status;
}

extern "C" int32_t ihl_CreateClientBufferStream(void* data, uint32_t size, const ihl_ProgressCallBackInfo* progress,
                                                qllStream** out)
{
    if (out == nullptr)
        return IHL_STRM_NULL_POINTER;
    *out = nullptr;
    if (data == nullptr)
        return IHL_STRM_NULL_POINTER;
    const ql::ByteBuffer bytes{static_cast<uint8_t*>(data), size, 0, 1, size};
    return ihl::makeBufferStream(bytes, 0, IHL_CLIENT_BUFFER_STREAM_NAME, progress, IHL_STRM_OUT_OF_MEMORY, out);
}

extern "C" int32_t ihl_GetBufferStreamPtr(const qllStream* stream, void** data, uint32_t* length)
{
    if (stream == nullptr || data == nullptr)
        return IHL_STRM_NULL_POINTER;
    if (ihl_IsFileStream(stream))
        return IHL_STRM_IS_FILE_STREAM;
    const ihl::BufferStreamContext* c = ihl::bufferContext(stream);
    if (c == nullptr)
        return IHL_STRM_NULL_POINTER;
    *data = c->bytes.data;
    if (length != nullptr)
        *length = c->bytes.data != nullptr ? c->bytes.length : 0;
    return c->bytes.data != nullptr ? 0 : IHL_STRM_NO_BUFFER;
}

extern "C" int32_t ihl_DisposeStream(qllStream* stream, int16_t flag)
{
    if (stream == nullptr)
        return IHL_STRM_NULL_POINTER;
    if (ihl::fileContext(stream) != nullptr)
        ihl::disposeFileStream(stream, flag == 1);
    else if (ihl::bufferContext(stream) != nullptr)
        ihl::disposeBufferStream(stream, flag == 1);
    else
        return IHL_STRM_NULL_POINTER;
    return 0;
}

extern "C" int32_t ihl_SetBufferLength(qllStream* stream, int32_t length)
{
    ihl::BufferStreamContext* c = ihl::bufferContext(stream);
    if (c != nullptr)
        c->bytes.length = static_cast<uint32_t>(std::clamp<int64_t>(length, 0, c->bytes.capacity));
    return 0;
}

extern "C" void* ihl_GetBufferData(const qllStream* stream)
{
    const ihl::BufferStreamContext* c = ihl::bufferContext(stream);
    return c != nullptr ? c->bytes.data : nullptr;
}

extern "C" uint32_t ihl_GetBufferLength(const qllStream* stream)
{
    const ihl::BufferStreamContext* c = ihl::bufferContext(stream);
    return c != nullptr ? c->bytes.length : 0;
}

extern "C" int ihl_IsBufferStream(const qllStream* stream)
{
    return ihl::bufferContext(stream) != nullptr;
}
