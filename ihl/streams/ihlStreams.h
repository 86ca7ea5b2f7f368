// The image handling library's own stream operations behind the client-stream exports, and the
// kinds it uses inside: the strict memory stream of the conversions, the sub-stream over a byte
// range of another stream, and the copy between streams.
#pragma once

#include <stdint.h>

#include "ihlClientStreams.h"

#ifdef __cplusplus
extern "C" {
#endif

// The constructors behind the exports; the same arguments and statuses.
int32_t ihl_CreateFileStream(const FSRef* file, const ihl_ProgressCallBackInfo* progress, qllStream** out);
int32_t ihl_CreateBufferStream(uint32_t initialSize, uint32_t growthStep, const ihl_ProgressCallBackInfo* progress,
                               qllStream** out);
int32_t ihl_CreateClientBufferStream(void* data, uint32_t size, const ihl_ProgressCallBackInfo* progress,
                                     qllStream** out);
int32_t ihl_GetBufferStreamPtr(const qllStream* stream, void** data, uint32_t* length);

// With flag 1 a growing buffer also frees its memory and a file stream deletes its file.
int32_t ihl_DisposeStream(qllStream* stream, int16_t flag);
// Sets the content length of a buffer stream to min(length, capacity), after data was written
// straight into its memory.
int32_t ihl_SetBufferLength(qllStream* stream, int32_t length);
void* ihl_GetBufferData(const qllStream* stream);
// Gives a growing buffer stream of this library room for `bytes` in one step, its content kept,
// when a writer knows what it will write: the stream then neither grows step by step nor copies
// what it holds. Any other stream, or memory that cannot be had, is left as it is.
void ihl_ReserveBufferStream(qllStream* stream, uint64_t bytes);
uint32_t ihl_GetBufferLength(const qllStream* stream);
// Whether the stream is a file stream, a buffer stream, of this library.
int ihl_IsFileStream(const qllStream* stream);
int ihl_IsBufferStream(const qllStream* stream);

// The strict memory stream; null when any allocation fails.
qllStream* ihl_CreateMemStream(uint32_t initialSize, uint32_t growthStep, uint16_t progressMode,
                               ihl_ClientProgressProc progress, uintptr_t userData, const char* name);
int32_t ihl_DisposeMemStream(qllStream* stream, int16_t freeBuffer);

// A stream over [offset, offset + length) of another stream, which stays its owner's.
qllStream* ihl_CreateSubStream(qllStream* underlying, uint32_t offset, uint32_t length, uint16_t progressMode);
int32_t ihl_DisposeSubStream(qllStream* stream);

// Copies the whole source into the destination in chunks (0 or negative: 512 KB); a failing
// close of the destination is reported too, since it may lose the last bytes.
int32_t ihl_CopyStream(qllStream* destination, qllStream* source, int32_t chunk);

#ifdef __cplusplus
}
#endif
