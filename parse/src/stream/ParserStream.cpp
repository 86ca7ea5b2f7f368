/*
 * Lets the parsers call a client stream record through their own table of operations, and offers
 * small wrappers for calling such a table. qlParserStreamOnClient fills the table with the adapter
 * functions and passes the adapter as their context, so a call runs from a parser or wrapper
 * through the table to an adapter function and on to the client hook. Modes and origins are
 * renumbered on the way. The hook's own status stays in the adapter, while the parsers see a
 * single error code.
 */
#include "stream/ParserStream.h"

#include "stream/ClientStream.h"
#include "streams/qlTransferLoop.h"

namespace {

// Valid only for tables filled by qlParserStreamOnClient, which stores the adapter's address as
// the context.
qlClientAdapter* adapterOf(void* context)
{
    return static_cast<qlClientAdapter*>(context);
}

// Every hook call ends here: a client failure is kept for the entry points and seen by the
// parsers as the one adapter error.
void settle(qlClientAdapter* a, qllStatus status, uint16_t* err)
{
    // Success leaves clientStatus alone, so a failed read is still known after a later close that
    // works.
    if (status != 0) {
        a->clientStatus = status;
        *err = qlstatus::kClientFailed;
    } else {
        *err = 0;
    }
}

// A hook the client left out cannot be called; the parsers see the adapter error.
void missingHook(uint16_t* err)
{
    *err = qlstatus::kClientFailed;
}

void adapterOpen(void* context, uint16_t mode, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    // Parser modes 0, 1 and 2 become client modes 1, 3 and 2; any other value is opened as 1, like
    // plain reading.
    const uint16_t clientMode = mode == 1 ? 3 : mode == 2 ? 2 : 1;
    // Open, close and progress may be left out and then count as success; read, write, seek and
    // tell may not.
    if (!a->client->open) {
        *err = 0;
        return;
    }
    // Starts at 0, so a hook that never writes its status counts as successful.
    qllStatus status = 0;
    a->client->open(a->client->context, clientMode, &status);
    settle(a, status, err);
}

void adapterClose(void* context, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    if (!a->client->close) {
        *err = 0;
        return;
    }
    qllStatus status = 0;
    a->client->close(a->client->context, &status);
    settle(a, status, err);
}

void adapterRead(void* context, void* buffer, uint32_t* length, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    if (!a->client->read) {
        *length = 0;
        // No client code has run, so clientStatus keeps whatever it held.
        return missingHook(err);
    }
    qllStatus status = 0;
    // length is both request and result, so the request must be saved before the hook overwrites
    // it.
    const uint32_t asked = *length;
    a->client->read(a->client->context, buffer, length, &status);
    // A hook that claims more than it was asked for has not written more than the buffer holds.
    if (*length > asked)
        *length = asked;
    settle(a, status, err);
}

void adapterWrite(void* context, const void* buffer, uint32_t* length, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    if (!a->client->write) {
        *length = 0;
        return missingHook(err);
    }
    qllStatus status = 0;
    // A short write with a zero status is no error here; the count left in length is the only sign
    // of it.
    a->client->write(a->client->context, buffer, length, &status);
    settle(a, status, err);
}

void adapterSeek(void* context, uint16_t origin, int32_t offset, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    if (!a->client->seek)
        return missingHook(err);
    // Origins 0, 1 and 2 become 1, 2 and 3; a value above 2 also counts as from the end.
    const uint16_t clientOrigin = origin == 0 ? 1 : origin == 1 ? 2 : 3;
    qllStatus status = 0;
    a->client->seek(a->client->context, clientOrigin, offset, &status);
    settle(a, status, err);
}

uint32_t adapterTell(void* context, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    if (!a->client->tell) {
        missingHook(err);
        return 0;
    }
    qllStatus status = 0;
    const uint32_t position = a->client->tell(a->client->context, &status);
    settle(a, status, err);
    return position;
}

void adapterProgress(void* context, uint16_t value, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    if (!a->client->progress) {
        *err = 0;
        return;
    }
    qllStatus status = 0;
    a->client->progress(a->client->context, value, &status);
    settle(a, status, err);
}

uint32_t adapterLength(void* context, uint16_t* err)
{
    qlClientAdapter* a = adapterOf(context);
    uint32_t status = 0;
    const uint32_t length = QllStream_Length(a->client, &status);
    settle(a, static_cast<qllStatus>(status), err);
    return status == 0 ? length : 0;
}

}  // namespace

void qlParserStreamOnClient(qllStream* client, qlClientAdapter* adapter)
{
    // The table holds the adapter's own address, so the adapter must not be copied or moved after
    // this call and must outlive the stream's use.
    adapter->stream = qlParserStream{adapter,    adapterOpen, adapterClose,    adapterRead, adapterWrite,
                                     adapterSeek, adapterTell, adapterProgress, adapterLength};
    adapter->client = client;
    adapter->clientStatus = 0;
}

// Measures by seeking to the end and asking for the position, then returns to the saved one. A
// result of 0 can mean an empty stream or a failure, even of the seek back, so err has to be
// checked.
uint32_t qlParserStreamLength(qlParserStream* stream, uint16_t* err)
{
    *err = 0;
    const uint32_t saved = stream->tell(stream->context, err);
    if (*err)
        return 0;
    stream->seek(stream->context, qlparser::kFromEnd, 0, err);
    if (*err)
        return 0;
    const uint32_t length = stream->tell(stream->context, err);
    if (*err)
        return 0;
    stream->seek(stream->context, qlparser::kFromStart, static_cast<int32_t>(saved), err);
    return *err ? 0 : length;
}

// Makes one read call and drops the delivered count; callers that need the count use
// qlParserStreamReadAll.
void qlParserStreamRead(qlParserStream* stream, void* buffer, uint32_t length, uint16_t* err)
{
    *err = 0;
    stream->read(stream->context, buffer, &length, err);
}

void qlParserStreamWrite(qlParserStream* stream, const void* buffer, uint32_t length, uint16_t* err)
{
    *err = 0;
    stream->write(stream->context, buffer, &length, err);
}

qlInternalStatus qlParserStreamOpen(qlParserStream* stream, uint16_t mode)
{
    uint16_t err = 0;
    if (stream->open)
        stream->open(stream->context, mode, &err);
    return err;
}

qlInternalStatus qlParserStreamClose(qlParserStream* stream)
{
    uint16_t err = 0;
    if (stream->close)
        stream->close(stream->context, &err);
    return err;
}

void qlParserStreamSeek(qlParserStream* stream, uint16_t origin, int32_t offset, uint16_t* err)
{
    *err = 0;
    stream->seek(stream->context, origin, offset, err);
}

uint32_t qlParserStreamReadAll(qlParserStream* stream, void* buffer, uint32_t length, uint16_t* err)
{
    *err = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    // Each step reads at the offset it is given, lets read replace asked with the delivered count
    // and returns false on an error, which stays in err beside the returned total.
    qlTransferLoop(
        length,
        [&](uint32_t at, uint32_t* asked) {
            stream->read(stream->context, bytes + at, asked, err);
            return *err == 0;
        },
        &done);
    return done;
}
