/*
 * Turns the stream's seek, read and write callbacks into positioned transfers with a single
 * status.
 */
#include "module/qlStreamAt.h"

qllStatus qlReadAt(qllStream* s, uint32_t offset, void* to, uint32_t bytes, qllStatus shortStatus)
{
    qllStatus status = 0;
    s->seek(s->context, QLL_SEEK_START, int32_t(offset), &status);
    if (status)
        return status;
    uint32_t got = bytes;
    s->read(s->context, to, &got, &status);
    // The read overwrites got with its own count: 512 asked and 500 delivered without an error
    // gives shortStatus.
    return status ? status : got == bytes ? 0 : shortStatus;
}

qllStatus qlWriteAt(qllStream* s, uint32_t offset, const void* from, uint32_t bytes, qllStatus shortStatus)
{
    qllStatus status = 0;
    s->seek(s->context, QLL_SEEK_START, int32_t(offset), &status);
    if (status)
        return status;
    uint32_t put = bytes;
    s->write(s->context, from, &put, &status);
    return status ? status : put == bytes ? 0 : shortStatus;
}
