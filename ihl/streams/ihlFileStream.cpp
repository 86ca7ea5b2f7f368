// The file stream of the client streams, over the shared floor's file. It opens itself when an
// operation finds it closed: for reading on a read, for reading and writing (never truncating) on
// a write, seek or tell; every failure is worded in the client streams' own statuses.
#include <cstring>

#include <unistd.h>

#include "ihlStreamKinds.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace ihl {

namespace {

using ql::StatusOut;

FileStreamContext* contextOf(void* context)
{
    return static_cast<FileStreamContext*>(context);
}

// 0 or the open failure; mode 3 starts the file anew when truncate says so.
qllStatus openFork(FileStreamContext* c, uint16_t mode, bool truncate)
{
    qlForkClose(&c->fork);
    if (mode != QLL_OPEN_READ && mode != QLL_OPEN_READ_WRITE && mode != QLL_OPEN_WRITE)
        return IHL_STRM_BAD_ARGUMENT;
    return qlForkOpen(&c->fork, c->file.path, mode == QLL_OPEN_READ, truncate) == 0 ? 0 : IHL_STRM_CANNOT_OPEN;
}

// A closed stream opens itself for the operation that finds it closed, never truncating.
qllStatus ensureOpen(FileStreamContext* c, uint16_t mode)
{
    return c->fork.fd >= 0 ? 0 : openFork(c, mode, false);
}

void fileOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    out = openFork(contextOf(context), mode, mode == QLL_OPEN_WRITE);
}

void fileClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    qlForkClose(&contextOf(context)->fork);
}

void fileRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    FileStreamContext* c = contextOf(context);
    if (ensureOpen(c, QLL_OPEN_READ) != 0) {
        out = IHL_STRM_CANNOT_OPEN;
        *length = 0;
        return;
    }
    if (qlForkRead(&c->fork, buffer, length) != 0)
        out = IHL_STRM_READ_FAILED;
}

void fileWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    FileStreamContext* c = contextOf(context);
    if (ensureOpen(c, QLL_OPEN_READ_WRITE) != 0) {
        out = IHL_STRM_CANNOT_OPEN;
        *length = 0;
        return;
    }
    if (qlForkWrite(&c->fork, buffer, length) != 0)
        out = IHL_STRM_WRITE_FAILED;
}

// A seek from the start to before 0 goes to 0; beyond the end a fork with write access is
// extended first, a read-only one never.
void fileSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    FileStreamContext* c = contextOf(context);
    if (ensureOpen(c, QLL_OPEN_READ_WRITE) != 0) {
        out = IHL_STRM_CANNOT_OPEN;
        return;
    }
    int error = 0;
    if (qlForkSeek(&c->fork, origin, offset, {true, false}, &error) != qlForkSeekEnd::kDone)
        out = IHL_STRM_CANNOT_SEEK;
}

uint32_t fileTell(void* context, qllStatus* status)
{
    StatusOut out(status);
    FileStreamContext* c = contextOf(context);
    if (ensureOpen(c, QLL_OPEN_READ_WRITE) != 0) {
        out = IHL_STRM_CANNOT_OPEN;
        return 0;
    }
    uint32_t position = 0;
    if (qlForkTell(&c->fork, &position) != 0) {
        out = IHL_STRM_CANNOT_TELL;
        return 0;
    }
    return position;
}

void fileProgress(void* context, uint16_t code, qllStatus* status)
{
    FileStreamContext* c = contextOf(context);
    if (c->progress != nullptr)
        c->progress(c->userData, code, status);
}

const ql::StreamOps kFileOps{fileOpen, fileClose, fileRead, fileWrite, fileSeek, fileTell};

}  // namespace

FileStreamContext* fileContext(const qllStream* stream)
{
    return stream != nullptr && stream->context != nullptr && stream->read == kFileOps.read
               ? contextOf(stream->context)
               : nullptr;
}

void disposeFileStream(qllStream* stream, bool deleteFile)
{
    FileStreamContext* c = fileContext(stream);
    qlForkClose(&c->fork);
    if (deleteFile)
        unlink(c->file.path);
    qlFreeMem(c);
    qlFreeMem(stream);
}

ihl_ProgressCallBackInfo progressOrDefault(const ihl_ProgressCallBackInfo* info)
{
    return info != nullptr ? *info : ihl_ProgressCallBackInfo{QLL_PROGRESS_NONE, nullptr, 0};
}

}  // namespace ihl

extern "C" int32_t ihl_CreateFileStream(const FSRef* file, const ihl_ProgressCallBackInfo* progress, qllStream** out)
{
    if (out == nullptr)
        return IHL_STRM_NULL_POINTER;
    *out = nullptr;
    if (file == nullptr || strnlen(file->path, sizeof file->path) == sizeof file->path)
        return IHL_STRM_NULL_POINTER;
    const ihl_ProgressCallBackInfo info = ihl::progressOrDefault(progress);
    auto* context = static_cast<ihl::FileStreamContext*>(qlAllocBlock(sizeof(ihl::FileStreamContext)));
    if (context == nullptr)
        return IHL_STRM_OUT_OF_MEMORY;
    context->kind = ihl::kFileKind;
    context->progress = info.progress;
    context->userData = info.userData;
    context->file = *file;
    context->fork = qlFileFork{};
    qllStream* record = ql::newStreamRecord(context, ihl::kFileOps, info.progressMode, ihl::fileProgress);
    if (record == nullptr) {
        qlFreeMem(context);
        return IHL_STRM_OUT_OF_MEMORY;
    }
    *out = record;
    return 0;
}

extern "C" int ihl_IsFileStream(const qllStream* stream)
{
    return ihl::fileContext(stream) != nullptr;
}
