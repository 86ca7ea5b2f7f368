// The file stream of the client streams. It opens itself when an operation finds it closed: for
// reading on a read, for reading and writing (never truncating) on a write, seek or tell.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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

void closeFork(FileStreamContext* c)
{
    if (c->fd >= 0)
        close(c->fd);
    c->fd = -1;
}

enum class Truncate { No, Yes };

// 0 or the open failure; mode 3 starts the file anew.
qllStatus openFork(FileStreamContext* c, uint16_t mode, Truncate truncate)
{
    closeFork(c);
    int flags = 0;
    uint8_t access = 0;
    switch (mode) {
    case QLL_OPEN_READ: flags = O_RDONLY; access = 1; break;
    case QLL_OPEN_READ_WRITE:
    case QLL_OPEN_WRITE: flags = O_RDWR; access = 3; break;
    default: return IHL_STRM_BAD_ARGUMENT;
    }
    if (truncate == Truncate::Yes)
        flags |= O_TRUNC;
    const int fd = open(c->file.path, flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return IHL_STRM_CANNOT_OPEN;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return IHL_STRM_CANNOT_OPEN;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    c->fd = fd;
    c->access = access;
    return 0;
}

qllStatus ensureOpen(FileStreamContext* c, uint16_t mode)
{
    return c->fd >= 0 ? 0 : openFork(c, mode, Truncate::No);
}

void fileOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    out = openFork(contextOf(context), mode, mode == QLL_OPEN_WRITE ? Truncate::Yes : Truncate::No);
}

void fileClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    closeFork(contextOf(context));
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
    uint32_t done = 0;
    while (done < *length) {
        const ssize_t n = read(c->fd, static_cast<uint8_t*>(buffer) + done, *length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out = IHL_STRM_READ_FAILED;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    *length = done;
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
    uint32_t done = 0;
    while (done < *length) {
        const ssize_t n = write(c->fd, static_cast<const uint8_t*>(buffer) + done, *length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            out = IHL_STRM_WRITE_FAILED;
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    *length = done;
}

// Beyond the end a fork with write access is extended first; a read-only one is never extended.
void fileSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    FileStreamContext* c = contextOf(context);
    if (ensureOpen(c, QLL_OPEN_READ_WRITE) != 0) {
        out = IHL_STRM_CANNOT_OPEN;
        return;
    }
    struct stat info {};
    const off_t current = lseek(c->fd, 0, SEEK_CUR);
    if (current < 0 || fstat(c->fd, &info) != 0) {
        out = IHL_STRM_CANNOT_SEEK;
        return;
    }
    int64_t target = offset;
    if (origin == QLL_SEEK_START && offset < 0)
        target = 0;
    else if (origin == QLL_SEEK_CURRENT)
        target = int64_t{current} + offset;
    else if (origin == QLL_SEEK_END)
        target = int64_t{info.st_size} + offset;
    if (target < 0 || (target > info.st_size && c->access != 3)) {
        out = IHL_STRM_CANNOT_SEEK;
        return;
    }
    if (target > info.st_size && ftruncate(c->fd, static_cast<off_t>(target)) != 0) {
        out = IHL_STRM_CANNOT_SEEK;
        return;
    }
    if (lseek(c->fd, static_cast<off_t>(target), SEEK_SET) < 0)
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
    const off_t position = lseek(c->fd, 0, SEEK_CUR);
    if (position < 0) {
        out = IHL_STRM_CANNOT_TELL;
        return 0;
    }
    return static_cast<uint32_t>(position);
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
    closeFork(c);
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
    context->fd = -1;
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
