/*
 * Turns a camera file's stream into a RAW object and serves later calls on that object. Creation
 * reads the develop information into a temporary record, checks it, and builds the object only
 * from a record that passed. Disposal, stream replacement and unfocus then work on the object and
 * refuse a null one.
 */
#include "qlP01Module.h"

#include <cstring>
#include <new>

#include "qlP01Status.h"
#include "qlRawModStatus.h"

namespace p01 {

int32_t VkfPlay_ReadDevelopInfo(qllStream* stream, qlP01DevelopInfo* info, qlAwbGeometry* full,
                                qlAwbGeometry* reduced, qlDevelopInfoReader reader)
{
    if (!info || !stream)
        return P01_BAD_ARGUMENT;
    if (!stream->open || !stream->close || !stream->read || !stream->seek)
        return P01_MISSING;
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_READ, &status);
    if (status)
        return status;
    int32_t read = reader(stream, kDevelopInfoLayout, info);
    // Without the parse library, or for a file that is not a heap file, nothing is read: the
    // record stays all zero and the checks refuse it.
    if (read == QL_RAW_MISSING || read == QL_RAW_UNSUPPORTED) {
        std::memset(info, 0, sizeof *info);
        read = 0;
    }
    qllStatus closed = 0;
    // Closed even after a failed parse, whose status takes precedence over that of the close.
    stream->close(stream->context, &closed);
    if (read)
        return read;
    if (closed)
        return closed;
    if (const int32_t s = VkfPlay_CheckDevelopInfo(info))
        return s;
    // Only a checked record gets this far; on any earlier return both geometry outputs stay
    // untouched.
    const qlAwbGeometry f = VkfPlay_FullGeometry(info->sensor);
    qlAwbGeometry r{};
    VkfPlay_ReduceGeometry(&f, &r);
    if (full)
        *full = f;
    if (reduced)
        *reduced = r;
    return 0;
}

int32_t qlP01CreateRawObject(qllStream* source, qlcRawInfo** out, qlDevelopInfoReader reader)
{
    if (!out)
        return P01_BAD_ARGUMENT;
    auto* info = new (std::nothrow) qlP01DevelopInfo{};
    if (!info)
        return P01_NO_MEMORY;
    // A null source is refused inside this call.
    int32_t s = VkfPlay_ReadDevelopInfo(source, info, nullptr, nullptr, reader);
    if (s == 0) {
        auto* raw = new (std::nothrow) qlcRawInfo(source, *info);
        if (raw)
            *out = raw;
        else
            s = P01_NO_MEMORY;
    }
    // The temporary record is freed on success as well as on failure.
    delete info;
    return s;
}

int32_t qlP01DisposeRawObject(qlcRawInfo* raw)
{
    if (!raw)
        return P01_BAD_ARGUMENT;
    delete raw;
    return 0;
}

int32_t qlP01ReplaceStream(qlcRawInfo* raw, qllStream* source)
{
    if (!raw)
        return P01_BAD_ARGUMENT;
    // The previous stream is neither closed nor freed here.
    raw->source = source;
    return 0;
}

int32_t qlP01UnFocusRawObject(qlcRawInfo* raw)
{
    if (!raw)
        return P01_BAD_ARGUMENT;
    return raw->UnFocus();
}

}  // namespace p01
