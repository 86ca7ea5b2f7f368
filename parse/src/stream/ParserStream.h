// The parser stream: nine operations the parsers call in place of client hooks, and the adapter
// that builds one over a client stream record.
#pragma once

#include <cstdint>

#include "qllStream.h"
#include "stream/Status.h"

struct qlParserStream {
    void* context;
    void (*open)(void* context, uint16_t mode, uint16_t* err);
    void (*close)(void* context, uint16_t* err);
    void (*read)(void* context, void* buffer, uint32_t* length, uint16_t* err);
    void (*write)(void* context, const void* buffer, uint32_t* length, uint16_t* err);
    void (*seek)(void* context, uint16_t origin, int32_t offset, uint16_t* err);
    uint32_t (*tell)(void* context, uint16_t* err);
    void (*progress)(void* context, uint16_t value, uint16_t* err);
    uint32_t (*length)(void* context, uint16_t* err);
};

// Parser-side modes and origins.
namespace qlparser {
constexpr uint16_t kOpenRead = 0;
constexpr uint16_t kOpenCreate = 1;
constexpr uint16_t kOpenReadWrite = 2;
constexpr uint16_t kFromStart = 0;
constexpr uint16_t kFromCurrent = 1;
constexpr uint16_t kFromEnd = 2;
}  // namespace qlparser

// Lives in the caller's frame and owns nothing; `clientStatus` keeps the last failure a client
// hook reported, which the entry points return in preference to their own codes.
struct qlClientAdapter {
    qlParserStream stream;
    qllStream* client;
    int32_t clientStatus;
};

void qlParserStreamOnClient(qllStream* client, qlClientAdapter* adapter);

uint32_t qlParserStreamLength(qlParserStream* stream, uint16_t* err);
void qlParserStreamRead(qlParserStream* stream, void* buffer, uint32_t length, uint16_t* err);
void qlParserStreamWrite(qlParserStream* stream, const void* buffer, uint32_t length, uint16_t* err);
qlInternalStatus qlParserStreamOpen(qlParserStream* stream, uint16_t mode);
qlInternalStatus qlParserStreamClose(qlParserStream* stream);
void qlParserStreamSeek(qlParserStream* stream, uint16_t origin, int32_t offset, uint16_t* err);

// Reads until `length` bytes have come or the stream delivers nothing more; the bytes delivered.
uint32_t qlParserStreamReadAll(qlParserStream* stream, void* buffer, uint32_t length, uint16_t* err);
