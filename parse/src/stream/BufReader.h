// Buffered reader over a parser stream: scanners read small fields through a buffer and only
// large requests go straight to the stream. Invariant: cursor <= valid <= capacity, and the
// logical position is bufferPos + cursor.
#pragma once

#include <cstdint>

#include "stream/ParserStream.h"

struct qlBufReader {
    uint8_t* buffer;
    uint32_t streamLength;
    uint32_t capacity;
    uint32_t bufferPos;
    uint32_t cursor;
    uint32_t valid;
    qlParserStream stream;
};

qlInternalStatus qlBufReaderOpen(const qlParserStream* stream, uint32_t capacity, qlBufReader* reader);
qlInternalStatus qlBufReaderRead(qlBufReader* reader, uint32_t length, void* destination);
qlInternalStatus qlBufReaderSeek(qlBufReader* reader, int32_t offset, uint16_t origin);
uint32_t qlBufReaderTell(const qlBufReader* reader);
uint32_t qlBufReaderLength(const qlBufReader* reader);
void qlBufReaderClose(qlBufReader* reader);

// Conveniences over qlBufReaderRead for the scanners.
qlInternalStatus qlBufReaderReadU8(qlBufReader* reader, uint8_t* value);
qlInternalStatus qlBufReaderReadU16BE(qlBufReader* reader, uint16_t* value);
// Seeks to an absolute position that must lie inside the stream (the end included).
qlInternalStatus qlBufReaderSeekTo(qlBufReader* reader, uint64_t position);

// Closes the reader when the scope ends, on every path.
class qlBufReaderScope {
public:
    explicit qlBufReaderScope(qlBufReader& reader) : reader_(reader) {}
    ~qlBufReaderScope() { qlBufReaderClose(&reader_); }
    qlBufReaderScope(const qlBufReaderScope&) = delete;
    qlBufReaderScope& operator=(const qlBufReaderScope&) = delete;

private:
    qlBufReader& reader_;
};
