// Thin calls on a client stream's hooks for the rest of the library. errorBase is the caller's
// error family (0x04000000 here); a hook's own status passes through unchanged.
#pragma once

#include <cstdint>

#include "qllStream.h"

void QllStream_ReadFull(qllStream* stream, void* buffer, uint32_t count, uint32_t errorBase, uint32_t* err);
void QllStream_WriteFull(qllStream* stream, const void* buffer, uint32_t count, uint32_t errorBase, uint32_t* err);
void QllStream_Open(qllStream* stream, uint16_t mode, uint32_t* err);
void QllStream_Close(qllStream* stream, uint32_t* err);
void QllStream_Seek(qllStream* stream, uint16_t origin, int32_t offset, uint32_t* err);
uint32_t QllStream_Length(qllStream* stream, uint32_t* err);

// Hooks an export needs before it may touch a stream.
bool qlHasReadHooks(const qllStream* stream);
bool qlHasWriteHooks(const qllStream* stream);
