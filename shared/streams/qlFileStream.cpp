// File streams on a path. The file is opened by the stream's open operation; every failure of
// the file system reaches the consumer as QL_STREAM_FILE_BASE plus the classic result code.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"
#include "streams/qlStreams.h"
#include "temp/qlTempFiles.h"

namespace {

using ql::StatusOut;

struct FileStreamContext {
    char path[256];
    uint16_t permission;  // the open mode of the open file
    int fd;               // -1 while the file is closed
};

struct ErrnoCode {
    int error;
    int16_t code;
};

const ErrnoCode kErrnoCodes[] = {
    {ENOENT, QL_FS_NOT_FOUND},  {ENOTDIR, QL_FS_NOT_FOUND}, {EISDIR, QL_FS_PARAMETER},
    {EACCES, QL_FS_PERMISSION}, {EPERM, QL_FS_PERMISSION},  {EROFS, QL_FS_LOCKED},
    {ENOSPC, QL_FS_DISK_FULL},  {EDQUOT, QL_FS_DISK_FULL},  {EFBIG, QL_FS_DISK_FULL},
    {EBADF, QL_FS_BAD_REFERENCE}, {EINVAL, QL_FS_PARAMETER}, {EOVERFLOW, QL_FS_POSITION_ERROR},
};

qllStatus fileStatus(int16_t code)
{
    return QL_STREAM_FILE_BASE + code;
}

qllStatus statusFromErrno(int error)
{
    for (const ErrnoCode& entry : kErrnoCodes)
        if (entry.error == error)
            return fileStatus(entry.code);
    return fileStatus(QL_FS_IO_ERROR);
}

FileStreamContext* contextOf(void* context)
{
    return static_cast<FileStreamContext*>(context);
}

void closeFile(FileStreamContext* c)
{
    if (c->fd >= 0)
        close(c->fd);
    c->fd = -1;
}

// Mode 3 starts the file anew; modes 1 and 2 keep its content.
void fileOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    FileStreamContext* c = contextOf(context);
    closeFile(c);
    int flags = 0;
    switch (mode) {
    case QLL_OPEN_READ: flags = O_RDONLY; break;
    case QLL_OPEN_READ_WRITE: flags = O_RDWR; break;
    case QLL_OPEN_WRITE: flags = O_RDWR | O_TRUNC; break;
    default: out = QL_STREAM_BAD_MODE; return;
    }
    // Not blocking on the open keeps a pipe or device under the path from hanging the caller.
    const int fd = open(c->path, flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out = statusFromErrno(errno);
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        out = fileStatus(QL_FS_PARAMETER);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    c->fd = fd;
    c->permission = mode;
}

void fileClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    closeFile(contextOf(context));
}

// Reads up to the count; the end of the file is a short read, not an error.
void fileRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    FileStreamContext* c = contextOf(context);
    uint32_t done = 0;
    while (done < *length) {
        const ssize_t n = read(c->fd, static_cast<uint8_t*>(buffer) + done, *length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out = statusFromErrno(errno);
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
    if (c->fd >= 0 && c->permission == QLL_OPEN_READ) {
        out = fileStatus(QL_FS_PERMISSION);
        *length = 0;
        return;
    }
    uint32_t done = 0;
    while (done < *length) {
        const ssize_t n = write(c->fd, static_cast<const uint8_t*>(buffer) + done, *length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            out = statusFromErrno(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    *length = done;
}

// Seeking beyond the end extends a file opened for writing to the target; a file opened only
// for reading is never extended.
void fileSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    FileStreamContext* c = contextOf(context);
    struct stat info {};
    const off_t current = lseek(c->fd, 0, SEEK_CUR);
    if (current < 0 || fstat(c->fd, &info) != 0) {
        out = statusFromErrno(errno);
        return;
    }
    int64_t target = offset;
    if (origin == QLL_SEEK_CURRENT)
        target = int64_t{current} + offset;
    else if (origin == QLL_SEEK_END)
        target = int64_t{info.st_size} + offset;
    if (target < 0 || target > int64_t{UINT32_MAX}) {
        out = fileStatus(QL_FS_POSITION_ERROR);
        return;
    }
    if (target > info.st_size) {
        if (c->permission == QLL_OPEN_READ) {
            out = fileStatus(QL_FS_END_OF_FILE);
            return;
        }
        if (ftruncate(c->fd, static_cast<off_t>(target)) != 0) {
            out = statusFromErrno(errno);
            return;
        }
    }
    if (lseek(c->fd, static_cast<off_t>(target), SEEK_SET) < 0)
        out = statusFromErrno(errno);
}

uint32_t fileTell(void* context, qllStatus* status)
{
    StatusOut out(status);
    const off_t position = lseek(contextOf(context)->fd, 0, SEEK_CUR);
    if (position < 0) {
        out = statusFromErrno(errno);
        return 0;
    }
    return static_cast<uint32_t>(position);
}

const ql::StreamOps kFileOps{fileOpen, fileClose, fileRead, fileWrite, fileSeek, fileTell};

FileStreamContext* fileContext(const qllStream* s)
{
    return s != nullptr && s->context != nullptr && s->read == kFileOps.read ? contextOf(s->context) : nullptr;
}

// Replacing removes whatever is there (a symbolic link is removed, not followed) and creates
// the new file exclusively.
bool replaceFile(const char* path)
{
    if (unlink(path) != 0 && errno != ENOENT)
        return false;
    const int fd = open(path, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

enum class Creation { Replace, Existing };

qllStream* makeFileStream(const char* path, Creation creation, uint16_t progressMode, qllProgressProc progress)
{
    if (path == nullptr || path[0] == '\0' || strnlen(path, 256) >= 256)
        return nullptr;
    auto* context = static_cast<FileStreamContext*>(qlAllocBlock(sizeof(FileStreamContext)));
    if (context == nullptr)
        return nullptr;
    std::strcpy(context->path, path);
    context->fd = -1;
    qllStream* record = ql::newStreamRecord(context, kFileOps, progressMode, progress);
    if (record == nullptr) {
        qlFreeMem(context);
        return nullptr;
    }
    if (creation == Creation::Replace && !replaceFile(path)) {
        qlFreeMem(context);
        qlFreeMem(record);
        return nullptr;
    }
    return record;
}

}  // namespace

extern "C" qllStream* qlCreateFileStream(const char* path, uint16_t creationMode, uint16_t progressMode,
                                         qllProgressProc progress)
{
    return makeFileStream(path, creationMode == QL_FILE_REPLACE ? Creation::Replace : Creation::Existing,
                          progressMode, progress);
}

extern "C" qllStream* qlCreateTempFileStream(uint16_t progressMode, qllProgressProc progress)
{
    char path[266];
    int32_t error = 0;
    qlMakeTempFileName(path, sizeof path, &error);
    if (error != 0)
        return nullptr;
    // The name was made by creating the file, so there is nothing to replace.
    qllStream* stream = makeFileStream(path, Creation::Existing, progressMode, progress);
    if (stream == nullptr)
        unlink(path);
    return stream;
}

extern "C" int qlDisposeFileStream(qllStream* stream, int16_t deleteFile)
{
    FileStreamContext* c = fileContext(stream);
    if (c == nullptr)
        return 0;
    closeFile(c);
    if (deleteFile == 1)
        unlink(c->path);
    qlFreeMem(c);
    qlFreeMem(stream);
    return 0;
}
