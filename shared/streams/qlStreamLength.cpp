/*
 * Measures a stream by its position after a seek to the end.
 */
#include "qlStreamLength.h"

extern "C" uint32_t qlTellStreamLength(qllStream* stream)
{
    if (stream == nullptr || stream->open == nullptr || stream->close == nullptr || stream->seek == nullptr ||
        stream->tell == nullptr)
        return 0;
    qllStatus status = 0;
    stream->open(stream->context, QLL_OPEN_READ, &status);
    if (status != 0)
        return 0;
    stream->seek(stream->context, QLL_SEEK_END, 0, &status);
    uint32_t length = 0;
    if (status == 0)
        length = stream->tell(stream->context, &status);
    // Close reports into a variable of its own, so a failing close does not discard a length
    // already told.
    qllStatus closed = 0;
    stream->close(stream->context, &closed);
    return status == 0 ? length : 0;
}
