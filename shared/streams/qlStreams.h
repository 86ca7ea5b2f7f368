// The streams every bundle makes for itself: file streams (also on temporary files), fixed
// memory streams over a buffer of their own or of the caller, growing memory streams that grow
// to exactly what they need or in whole steps, and the copy between two streams. All records,
// contexts and buffers come from the handle memory helpers.
#pragma once

#include <stdint.h>

#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// Status words of these streams.
enum {
    QL_STREAM_CANNOT_GROW = 1,
    QL_STREAM_NO_MEMORY = 3,
    QL_STREAM_SHORT_TAKE = 42,         // a destination took fewer bytes than were read
    QL_STREAM_BAD_ARGUMENT = 98,
    QL_STREAM_CANNOT_OPEN = 163,
    QL_STREAM_FILE_BASE = 0x30000,     // plus the (negative) file-system result code
    QL_STREAM_BAD_MODE = 0x2FFFF,      // an open mode other than 1, 2 or 3
    QL_STREAM_END_OF_FILE = 0x2FFD9    // QL_STREAM_FILE_BASE + the end-of-file result, -39
};

// File-system result codes, added to QL_STREAM_FILE_BASE in file stream statuses.
enum {
    QL_FS_DISK_FULL = -34,
    QL_FS_IO_ERROR = -36,
    QL_FS_END_OF_FILE = -39,
    QL_FS_POSITION_ERROR = -40,
    QL_FS_NOT_FOUND = -43,
    QL_FS_LOCKED = -44,
    QL_FS_BAD_REFERENCE = -51,
    QL_FS_PERMISSION = -54,
    QL_FS_PARAMETER = -50
};

// Creation modes of qlCreateFileStream.
enum { QL_FILE_REPLACE = 3 };

// Path: at most 255 characters. Creation mode 3 replaces the file (deletes it when it exists,
// then creates it empty); any other mode neither checks nor creates it.
qllStream* qlCreateFileStream(const char* path, uint16_t creationMode, uint16_t progressMode,
                              qllProgressProc progress);
// A file stream on a new, empty file of the private temporary folder.
qllStream* qlCreateTempFileStream(uint16_t progressMode, qllProgressProc progress);
// Fixed memory stream over a new zero-filled buffer of size bytes, owned by the stream.
qllStream* qlCreateMemStream(uint32_t size, uint16_t progressMode, qllProgressProc progress);
// Fixed memory stream over the caller's buffer, never freed by the stream.
qllStream* qlCreateMemStreamOnBuffer(uint32_t size, void* buffer, uint16_t progressMode,
                                     qllProgressProc progress);
// Growing memory stream that grows to exactly what a write needs. Name: at most 31 characters.
qllStream* qlCreateGrowMemStream(uint32_t capacity, uint16_t progressMode, qllProgressProc progress,
                                 const char* name);
// The same over a buffer that is not zero-filled, for content written before it is read: the
// bytes past what was written hold whatever the memory held.
qllStream* qlCreateGrowMemStreamUncleared(uint32_t capacity, uint16_t progressMode, qllProgressProc progress,
                                          const char* name);
// Growing memory stream that grows in whole steps of the initial capacity (1024 when that is 0).
qllStream* qlCreateStepMemStream(uint32_t capacity, uint16_t progressMode, qllProgressProc progress,
                                 const char* name);

// The buffer of any memory stream; null for streams that are not memory streams of these helpers.
void* qlGetMemStreamBuffer(const qllStream* stream);
// The end of the valid data of a growing or stepped stream (the size of a fixed one).
uint32_t qlGetMemStreamLength(const qllStream* stream);
// The bytes its buffer holds before it must grow (the size of a fixed one); 0 for streams that
// are not memory streams of these helpers.
uint32_t qlGetMemStreamCapacity(const qllStream* stream);
// Sets the end of the valid data of a growing or stepped stream: length when it is nonzero and
// not above the capacity, else the whole capacity. Always 0.
int qlSetMemStreamLength(qllStream* stream, uint32_t length);
// Null-safe. Frees the buffer when the stream owns it and freeBuffer is 1, then the stream.
int qlDisposeMemStream(qllStream* stream, int16_t freeBuffer);
// Null-safe. Closes the file when open, deletes it when deleteFile is 1, then frees the stream.
int qlDisposeFileStream(qllStream* stream, int16_t deleteFile);

// Copies the whole source into the destination, chunk bytes at a time (0 takes 512 KB). 98 for a
// missing stream or operation, 163 when a stream cannot be opened, 3 without memory, the status
// of a failing read or write, 42 when the destination takes fewer bytes than offered, else the
// status of the destination's close.
qllStatus qlCopyStream(qllStream* destination, qllStream* source, uint32_t chunk);

// Reads exactly length bytes at the stream's position. A read that comes up short zero-fills the
// rest of the buffer and answers QL_STREAM_END_OF_FILE, so callers never see stale bytes as data.
qllStatus qlStreamReadExact(const qllStream* stream, void* buffer, uint32_t length);

#ifdef __cplusplus
}
#endif
