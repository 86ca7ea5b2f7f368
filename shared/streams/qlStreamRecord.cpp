/*
 * Fills stream records from a kind's table of operations, and screens transfer arguments before a
 * stream uses them.
 */
#include "streams/qlStreamRecord.h"
#include "streams/qlStreams.h"

#include "memory/qlHandleMemory.h"

namespace ql {

void setStreamOps(qllStream* record, const StreamOps& ops, qllProgressProc progress)
{
    record->open = ops.open;
    record->close = ops.close;
    record->read = ops.read;
    record->write = ops.write;
    record->seek = ops.seek;
    record->tell = ops.tell;
    record->progress = progress;
}

qllStream* newStreamRecord(void* context, const StreamOps& ops, uint16_t progressMode,
                           qllProgressProc progress)
{
    auto* record = static_cast<qllStream*>(qlAllocBlock(sizeof(qllStream)));
    // The context is not freed here; the caller still owns it and must release it.
    if (record == nullptr)
        return nullptr;
    record->context = context;
    record->reserved0 = 0;
    record->reserved2 = 2;
    record->progressMode = progressMode;
    setStreamOps(record, ops, progress);
    return record;
}

bool rejectTransfer(const void* buffer, uint32_t* length, StatusOut& out)
{
    // A null buffer passes only with a count of 0; a null length is refused whatever the buffer. A
    // refusal also sets the count to 0.
    if (length != nullptr && (buffer != nullptr || *length == 0))
        return false;
    out = QL_STREAM_BAD_ARGUMENT;
    if (length != nullptr)
        *length = 0;
    return true;
}

}  // namespace ql
