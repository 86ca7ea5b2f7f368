// The operations of every memory stream kind, written once. The kinds differ only in the
// statuses they answer and in what they do at the edge of their memory; those are a kind's
// rules. Each set of rules makes operations of its own, so that a stream's kind can still be
// told by its operations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "qllStream.h"
#include "streams/qlByteBuffer.h"
#include "streams/qlStreamRecord.h"
#include "streams/qlStreams.h"

namespace ql {

// What every memory stream keeps; each kind's context derives from it and is handed to the
// operations as this base.
struct MemStreamCore {
    ByteBuffer bytes;
    uint32_t step;  // growth step; 0 grows to exactly what a write needs
};

struct MemStreamRules {
    // Nonzero: every operation checks for a missing context and answers this.
    qllStatus nullContext = 0;
    // A read or write wants a buffer and a length even for no bytes.
    bool pointersRequired = false;
    // Nonzero: a seek origin other than 1, 2 or 3 is refused with this.
    qllStatus badOrigin = 0;
    // The stream never grows: a write takes what fits, a seek counts from the capacity and
    // stops there, and opening for writing keeps the content.
    bool fixedSize = false;
    // Memory that could not be had, or a position beyond 32 bits.
    qllStatus cannotGrow = QL_STREAM_CANNOT_GROW;
    // A write, and a seek, past the end of memory that the caller owns.
    qllStatus callerMemoryFull = QL_STREAM_CANNOT_GROW;
    qllStatus beyondCallerMemory = QL_STREAM_CANNOT_GROW;
};

template <MemStreamRules R>
struct MemStreamOps {
    static MemStreamCore* core(void* context) { return static_cast<MemStreamCore*>(context); }

    static bool missing(void* context, StatusOut& out)
    {
        if (R.nullContext == 0 || context != nullptr)
            return false;
        out = R.nullContext;
        return true;
    }

    static bool refused(void* context, const void* buffer, uint32_t* length, StatusOut& out)
    {
        const bool refuse = missing(context, out) || (R.pointersRequired && (buffer == nullptr || length == nullptr));
        if (!refuse)
            return rejectTransfer(buffer, length, out);
        if (out.value() == 0)
            out = QL_STREAM_BAD_ARGUMENT;
        if (length != nullptr)
            *length = 0;
        return true;
    }

    // Writing anew empties a stream that can grow; its memory stays for the new content.
    static void open(void* context, uint16_t mode, qllStatus* status)
    {
        StatusOut out(status);
        if (missing(context, out))
            return;
        ByteBuffer& bytes = core(context)->bytes;
        bytes.position = 0;
        if (!R.fixedSize && mode == QLL_OPEN_WRITE)
            bytes.length = 0;
    }

    static void close(void* context, qllStatus* status)
    {
        StatusOut out(status);
        if (!missing(context, out))
            core(context)->bytes.position = 0;
    }

    static void read(void* context, void* buffer, uint32_t* length, qllStatus* status)
    {
        StatusOut out(status);
        if (refused(context, buffer, length, out))
            return;
        *length = readBuffer(core(context)->bytes, buffer, *length);
    }

    static void write(void* context, const void* buffer, uint32_t* length, qllStatus* status)
    {
        StatusOut out(status);
        // Nothing written is no reason to take memory or to move the end of the data.
        if (refused(context, buffer, length, out) || *length == 0)
            return;
        MemStreamCore* c = core(context);
        ByteBuffer& bytes = c->bytes;
        if constexpr (R.fixedSize) {
            // A fixed stream takes what fits and drops the rest without complaint.
            const uint32_t n = std::min(*length, bytes.capacity - bytes.position);
            if (n != 0)
                std::memcpy(bytes.data + bytes.position, buffer, n);
            bytes.position += n;
            *length = n;
            return;
        }
        const uint64_t needed = uint64_t{bytes.position} + *length;
        if (bytes.callerOwned != 0 && needed > bytes.capacity) {
            out = R.callerMemoryFull;
            *length = 0;
            return;
        }
        // The bytes from the position on are all overwritten, so only those before it are kept.
        if (!growBuffer(bytes, needed, c->step, std::min(bytes.position, bytes.length))) {
            out = R.cannotGrow;
            *length = 0;
            return;
        }
        writeBuffer(bytes, buffer, *length);
    }

    // Beyond the memory a growing stream only moves; memory is taken when bytes are written.
    static void seek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
    {
        StatusOut out(status);
        if (missing(context, out))
            return;
        if (R.badOrigin != 0 && (origin < QLL_SEEK_START || origin > QLL_SEEK_END)) {
            out = R.badOrigin;
            return;
        }
        ByteBuffer& bytes = core(context)->bytes;
        if constexpr (R.fixedSize) {
            const int64_t target = seekTarget(bytes, origin, offset, bytes.capacity);
            bytes.position = static_cast<uint32_t>(std::min<int64_t>(target, bytes.capacity));
            return;
        }
        const int64_t target = seekTarget(bytes, origin, offset, bytes.length);
        if (bytes.callerOwned != 0 && target > int64_t{bytes.capacity}) {
            out = R.beyondCallerMemory;
            return;
        }
        if (target > int64_t{UINT32_MAX}) {
            out = R.cannotGrow;
            return;
        }
        bytes.position = static_cast<uint32_t>(target);
    }

    static uint32_t tell(void* context, qllStatus* status)
    {
        StatusOut out(status);
        return missing(context, out) ? 0 : core(context)->bytes.position;
    }
};

// The operations of a kind, to build its records with and to recognise them by.
template <MemStreamRules R>
inline constexpr StreamOps kMemStreamOps{MemStreamOps<R>::open, MemStreamOps<R>::close, MemStreamOps<R>::read,
                                         MemStreamOps<R>::write, MemStreamOps<R>::seek, MemStreamOps<R>::tell};

}  // namespace ql
