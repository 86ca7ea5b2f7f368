// A window [offset, offset + length) onto another stream. Its position counts in the underlying
// stream; seeks from the start and tells count from the window's start, so that a consumer sees
// a stream of its own that begins at 0.
#include <algorithm>
#include <limits>

#include "ihlStreams.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace {

using ql::StatusOut;

// The underlying stream is borrowed. The position mirrors where that stream stands, in its own
// coordinates: with offset 100, a consumer at its byte 30 has position 130.
struct SubStreamContext {
    qllStream* underlying;
    uint32_t offset;
    uint32_t length;
    uint32_t position;  // in the underlying stream
};

SubStreamContext* contextOf(void* context)
{
    return static_cast<SubStreamContext*>(context);
}

// Widened to 64 bits before the addition, so the sum cannot wrap.
uint64_t windowEnd(const SubStreamContext* c)
{
    return uint64_t{c->offset} + c->length;
}

// The underlying seek from its start; an absolute target outside the signed range cannot be
// expressed and fails.
qllStatus seekUnderlying(SubStreamContext* c, uint16_t origin, int64_t offset)
{
    qllStream* u = c->underlying;
    if (u->seek == nullptr)
        return IHL_STRM_NULL_POINTER;
    if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max())
        return IHL_STRM_CANNOT_SEEK;
    qllStatus status = 0;
    u->seek(u->context, origin, static_cast<int32_t>(offset), &status);
    return status;
}

void subOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    SubStreamContext* c = contextOf(context);
    qllStream* u = c->underlying;
    if (u->open == nullptr) {
        out = IHL_STRM_NULL_POINTER;
        return;
    }
    qllStatus opened = 0;
    u->open(u->context, mode, &opened);
    // The window starts at its offset, so the underlying stream is moved there right after its
    // open. The position follows only when that seek succeeds.
    out = seekUnderlying(c, QLL_SEEK_START, c->offset);
    if (out.value() == 0)
        c->position = c->offset;
}

void subClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    qllStream* u = contextOf(context)->underlying;
    if (u->close != nullptr) {
        qllStatus closed = 0;
        u->close(u->context, &closed);
        out = closed;
    }
}

// Only bytes inside the window are asked for; the underlying stream never reads past it.
void subRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    SubStreamContext* c = contextOf(context);
    qllStream* u = c->underlying;
    if (length == nullptr || u->read == nullptr) {
        out = IHL_STRM_NULL_POINTER;
        if (length != nullptr)
            *length = 0;
        return;
    }
    // With offset 100, length 50 and position 130 the window ends at 150, so the room is 20 and a
    // request for 40 asks for 20. A position outside the window leaves no room, and the read
    // delivers 0 bytes without calling the underlying stream.
    const bool inside = c->position >= c->offset && c->position < windowEnd(c);
    const uint32_t room = inside ? static_cast<uint32_t>(windowEnd(c) - c->position) : 0;
    uint32_t wanted = std::min(*length, room);
    if (wanted == 0) {
        *length = 0;
        return;
    }
    qllStatus read = 0;
    u->read(u->context, buffer, &wanted, &read);
    // The count that comes back is capped too, so a stream reporting more than it was asked for
    // cannot push the position past the window's end. Count and position are settled even when the
    // read reports an error, so bytes that did arrive are counted.
    const uint32_t delivered = std::min(wanted, room);
    c->position += delivered;
    *length = delivered;
    out = read;
}

void subWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    qllStream* u = contextOf(context)->underlying;
    if (u->write == nullptr) {
        out = IHL_STRM_NULL_POINTER;
        if (length != nullptr)
            *length = 0;
        return;
    }
    qllStatus written = 0;
    u->write(u->context, buffer, length, &written);
    out = written;
}

// Each origin yields a target in the underlying stream's coordinates, computed in 64 bits. For a
// window of 50 bytes at offset 100, start with 10 gives 110 and end with -5 gives 145.
void subSeek(void* context, uint16_t origin, int32_t x, qllStatus* status)
{
    StatusOut out(status);
    SubStreamContext* c = contextOf(context);
    int64_t target = 0;
    switch (origin) {
    case QLL_SEEK_START:
        target = int64_t{c->offset} + x;
        out = seekUnderlying(c, QLL_SEEK_START, target);
        break;
    case QLL_SEEK_CURRENT:
        target = int64_t{c->position} + x;
        out = seekUnderlying(c, QLL_SEEK_CURRENT, x);
        break;
    case QLL_SEEK_END:
        target = static_cast<int64_t>(windowEnd(c)) + x;
        // The window's end is in general not the underlying stream's end, so its own seek from the
        // end is of no use here. Instead it goes to the window's end from the start, 150 in the
        // example, and then moves by x, to 145.
        out = seekUnderlying(c, QLL_SEEK_START, static_cast<int64_t>(windowEnd(c)));
        if (out.value() == 0)
            out = seekUnderlying(c, QLL_SEEK_CURRENT, x);
        break;
    default:
        return;
    }
    // The position changes only after a successful seek, and a target below 0 is stored as 0,
    // since the field is unsigned.
    if (out.value() == 0)
        c->position = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, UINT32_MAX));
}

uint32_t subTell(void* context, qllStatus* status)
{
    StatusOut out(status);
    SubStreamContext* c = contextOf(context);
    qllStream* u = c->underlying;
    if (u->tell == nullptr) {
        out = IHL_STRM_NULL_POINTER;
        return 0;
    }
    qllStatus told = 0;
    // The underlying stream is asked rather than the stored position. An answer of 130 with offset
    // 100 is told as 30, and one before the window as 0, because the unsigned subtraction would
    // wrap.
    const uint32_t position = u->tell(u->context, &told);
    out = told;
    return position >= c->offset ? position - c->offset : 0;
}

void subProgress(void* context, uint16_t code, qllStatus* status)
{
    qllStream* u = contextOf(context)->underlying;
    if (u->progress != nullptr)
        u->progress(u->context, code, status);
}

const ql::StreamOps kSubOps{subOpen, subClose, subRead, subWrite, subSeek, subTell};

}  // namespace

extern "C" qllStream* ihl_CreateSubStream(qllStream* underlying, uint32_t offset, uint32_t length,
                                          uint16_t progressMode)
{
    // The window's end must fit in 32 bits, since the position that runs up to it is a 32-bit
    // field.
    if (underlying == nullptr || uint64_t{offset} + length > UINT32_MAX)
        return nullptr;
    auto* context = static_cast<SubStreamContext*>(qlAllocBlock(sizeof(SubStreamContext)));
    if (context == nullptr)
        return nullptr;
    *context = SubStreamContext{underlying, offset, length, offset};
    qllStream* record = ql::newStreamRecord(context, kSubOps, progressMode, subProgress);
    if (record == nullptr)
        qlFreeMem(context);
    return record;
}

extern "C" int32_t ihl_DisposeSubStream(qllStream* stream)
{
    // As with the memory stream, the read function identifies the kind. Only the context and the
    // record are freed; the underlying stream is neither closed nor disposed of.
    if (stream == nullptr || stream->read != kSubOps.read)
        return IHL_STRM_NULL_POINTER;
    qlFreeMem(stream->context);
    qlFreeMem(stream);
    return 0;
}
