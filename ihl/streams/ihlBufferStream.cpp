// Buffer streams of the client streams: a growing one whose memory is the stream's, and a fixed
// one over memory the client owns, which never grows and is never freed here.
#include <algorithm>
#include <cstring>

#include "ihlStreamKinds.h"
#include "memory/qlHandleMemory.h"

namespace ihl {

namespace {

// The record holds the context as a MemStreamCore pointer, so the void pointer must go back to
// that base before the cast down to the full context.
BufferStreamContext* contextOf(void* context)
{
    return static_cast<BufferStreamContext*>(static_cast<ql::MemStreamCore*>(context));
}

// Writing anew empties the content, a client buffer's too; reading keeps it. Origin 3 always
// moves back from the end of the content. A client buffer never grows: a write or seek beyond
// it is refused, where a growing buffer only moves and takes memory when bytes are written.
constexpr ql::MemStreamRules kBufferRules{.cannotGrow = IHL_STRM_CANNOT_GROW,
                                          .callerMemoryFull = IHL_STRM_CLIENT_BUFFER_FULL,
                                          .beyondCallerMemory = IHL_STRM_BEYOND_CLIENT_BUFFER};
// The read entry of this table also serves as the mark by which bufferContext recognises a buffer
// stream.
const ql::StreamOps& kBufferOps = ql::kMemStreamOps<kBufferRules>;

// A stream made without a progress function reports nothing, and the status is left untouched.
void bufferProgress(void* context, uint16_t code, qllStatus* status)
{
    BufferStreamContext* c = contextOf(context);
    if (c->progress != nullptr)
        c->progress(c->userData, code, status);
}

// Builds the context and the record around bytes the caller has already prepared. On failure it
// frees only its own context, so those bytes remain the caller's to clean up. The status for lack
// of memory is a parameter because the two creators report different ones.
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
    qllStream* record = ql::newStreamRecord(static_cast<ql::MemStreamCore*>(context), kBufferOps,
                                            info.progressMode, bufferProgress);
    if (record == nullptr) {
        qlFreeMem(context);
        return noMemory;
    }
    *out = record;
    return 0;
}

}  // namespace

// Gives null for a null stream, one without a context, or one of another kind. The read function
// is compared before the context is touched, since another kind's context has a different layout.
BufferStreamContext* bufferContext(const qllStream* stream)
{
    return stream != nullptr && stream->context != nullptr && stream->read == kBufferOps.read
               ? contextOf(stream->context)
               : nullptr;
}

// The stream must already have passed bufferContext, as the context is used without a null test.
// The bytes are described inside the context, so they are released before it is freed. Without
// freeBuffer the memory outlives the stream, and whoever took its pointer has to free it.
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
    // The step falls back to the initial size and then to the default: sizes 4096 and 0 give steps
    // of 4096.
    const uint32_t step = growthStep != 0 ? growthStep : initialSize != 0 ? initialSize : IHL_DEFAULT_GROWTH_STEP;
    ql::ByteBuffer bytes{nullptr, initialSize, 0, 0, 0};
    if (!ql::takeBuffer(bytes, initialSize))
        return IHL_STRM_NO_MEMORY;
    const int32_t status =
        ihl::makeBufferStream(bytes, step, IHL_GROWING_STREAM_NAME, progress, IHL_STRM_NO_MEMORY, out);
    // No stream took over the buffer, so it is freed here.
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
    // Marked as the caller's memory, with the content length set to the full size, so that the
    // client's bytes can be read at once. The step is 0 because this buffer never grows.
    const ql::ByteBuffer bytes{static_cast<uint8_t*>(data), size, 0, 1, size};
    return ihl::makeBufferStream(bytes, 0, IHL_CLIENT_BUFFER_STREAM_NAME, progress, IHL_STRM_OUT_OF_MEMORY, out);
}

// Hands out the stream's own memory, not a copy. The length is optional, and a stream that has no
// memory reports length 0 together with its own status.
extern "C" int32_t ihl_GetBufferStreamPtr(const qllStream* stream, void** data, uint32_t* length)
{
    if (stream == nullptr || data == nullptr)
        return IHL_STRM_NULL_POINTER;
    // Asked first, because bufferContext returns null for a file stream too and the specific
    // status would be lost.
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

// Flag 1 means something different for each kind: it deletes the file of a file stream, but
// releases the memory of a buffer stream. With other values the file or memory is kept. A stream
// of neither kind is refused and left as it is.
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
    // With a capacity of 100, a length of -5 becomes 0 and 250 becomes 100. Comparing in 64 bits
    // keeps capacities above the signed 32-bit range intact. The position is not moved, and other
    // streams are ignored with result 0.
    if (c != nullptr)
        c->bytes.length = static_cast<uint32_t>(std::clamp<int64_t>(length, 0, c->bytes.capacity));
    return 0;
}

extern "C" void ihl_ReserveBufferStream(qllStream* stream, uint64_t bytes)
{
    ihl::BufferStreamContext* c = ihl::bufferContext(stream);
    // A client's memory must not be replaced or enlarged, so the request is ignored for it.
    if (c != nullptr && c->bytes.callerOwned == 0)
        ql::growBuffer(c->bytes, bytes, 0, c->bytes.length);
}

extern "C" void* ihl_GetBufferData(const qllStream* stream)
{
    const ihl::BufferStreamContext* c = ihl::bufferContext(stream);
    return c != nullptr ? c->bytes.data : nullptr;
}

// 0 can mean an empty buffer or a stream of another kind; ihl_IsBufferStream tells them apart.
extern "C" uint32_t ihl_GetBufferLength(const qllStream* stream)
{
    const ihl::BufferStreamContext* c = ihl::bufferContext(stream);
    return c != nullptr ? c->bytes.length : 0;
}

extern "C" int ihl_IsBufferStream(const qllStream* stream)
{
    return ihl::bufferContext(stream) != nullptr;
}
