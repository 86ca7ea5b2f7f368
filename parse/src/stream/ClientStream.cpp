/*
 * Wraps the optional hooks of a client stream so that callers get one 32-bit status through err.
 * The full transfers delegate to shared helpers, while the other calls invoke a hook directly with
 * a local status and then copy it out. A missing open or close hook counts as success, but a
 * missing seek or tell hook is an error.
 */
#include "stream/ClientStream.h"

#include "streams/qlExactTransfer.h"

// A missing stream or hook is errorBase | 0x60; a stalled or overlong answer ends the transfer
// with errorBase | 0xA7 (reading) or 0xA8 (writing); a hook's own status is passed on.
void QllStream_ReadFull(qllStream* stream, void* buffer, uint32_t count, uint32_t errorBase, uint32_t* err)
{
    *err = static_cast<uint32_t>(qlReadAll(stream, buffer, count, static_cast<qllStatus>(errorBase | 0x60),
                                           static_cast<qllStatus>(errorBase | 0xA7)));
}

void QllStream_WriteFull(qllStream* stream, const void* buffer, uint32_t count, uint32_t errorBase, uint32_t* err)
{
    *err = static_cast<uint32_t>(qlWriteAll(stream, buffer, count, static_cast<qllStatus>(errorBase | 0x60),
                                            static_cast<qllStatus>(errorBase | 0xA8)));
}

void QllStream_Open(qllStream* stream, uint16_t mode, uint32_t* err)
{
    *err = 0;
    if (stream->open) {
        qllStatus status = 0;
        stream->open(stream->context, mode, &status);
        *err = static_cast<uint32_t>(status);
    }
}

void QllStream_Close(qllStream* stream, uint32_t* err)
{
    *err = 0;
    if (stream->close) {
        qllStatus status = 0;
        stream->close(stream->context, &status);
        *err = static_cast<uint32_t>(status);
    }
}

void QllStream_Seek(qllStream* stream, uint16_t origin, int32_t offset, uint32_t* err)
{
    *err = 0;
    if (!stream->seek) {
        *err = 0x04000060;
        return;
    }
    qllStatus status = 0;
    stream->seek(stream->context, origin, offset, &status);
    *err = static_cast<uint32_t>(status);
}

// Finds the length by remembering the position, seeking to the end, asking for the position there
// and seeking back. Each step runs only if the one before it succeeded.
uint32_t QllStream_Length(qllStream* stream, uint32_t* err)
{
    *err = 0;
    if (!stream->tell || !stream->seek) {
        *err = 0x04000060;
        return 0;
    }
    qllStatus status = 0;
    const uint32_t saved = stream->tell(stream->context, &status);
    // Origin 3 counts from the end and origin 1 from the start.
    if (status == 0)
        stream->seek(stream->context, 3, 0, &status);
    uint32_t length = 0;
    if (status == 0)
        length = stream->tell(stream->context, &status);
    if (status == 0)
        stream->seek(stream->context, 1, static_cast<int32_t>(saved), &status);
    *err = static_cast<uint32_t>(status);
    // A failure to return to the saved position also yields 0, so callers must look at err to tell
    // this from an empty stream.
    return status == 0 ? length : 0;
}

bool qlHasReadHooks(const qllStream* stream)
{
    // Open and close are not required, since the wrappers above accept their absence.
    return stream && stream->read && stream->seek && stream->tell;
}

bool qlHasWriteHooks(const qllStream* stream)
{
    return stream && stream->write;
}
