// The private contexts of the client stream kinds and the operations that tell them apart.
#pragma once

#include "ihlStreams.h"
#include "streams/qlFileFork.h"
#include "streams/qlMemStreamOps.h"

namespace ihl {

enum : uint16_t { kFileKind = 0, kBufferKind = 1 };

struct FileStreamContext {
    uint16_t kind;  // kFileKind
    ihl_ClientProgressProc progress;
    uintptr_t userData;
    FSRef file;
    qlFileFork fork;
};

// The bytes (data, capacity, position, fixed flag, content length) and the growth step.
struct BufferStreamContext : ql::MemStreamCore {
    uint16_t kind;  // kBufferKind
    ihl_ClientProgressProc progress;
    uintptr_t userData;
    char name[33];
};

FileStreamContext* fileContext(const qllStream* stream);
BufferStreamContext* bufferContext(const qllStream* stream);
void disposeFileStream(qllStream* stream, bool deleteFile);
void disposeBufferStream(qllStream* stream, bool freeBuffer);

// The client's progress information with a null record read as mode 1 and no function.
ihl_ProgressCallBackInfo progressOrDefault(const ihl_ProgressCallBackInfo* info);

}  // namespace ihl
