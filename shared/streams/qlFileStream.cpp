// File streams on a path. The file is opened by the stream's open operation; every failure of
// the file system reaches the consumer as QL_STREAM_FILE_BASE plus the classic result code.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "memory/qlHandleMemory.h"
#include "streams/qlFileFork.h"
#include "streams/qlStreamRecord.h"
#include "streams/qlStreams.h"
#include "temp/qlTempFiles.h"

namespace {

using ql::StatusOut;

struct FileStreamContext {
    char path[256];
    qlFileFork fork;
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

// Mode 3 starts the file anew; modes 1 and 2 keep its content.
void fileOpen(void* context, uint16_t mode, qllStatus* status)
{
    StatusOut out(status);
    FileStreamContext* c = contextOf(context);
    qlForkClose(&c->fork);
    if (mode != QLL_OPEN_READ && mode != QLL_OPEN_READ_WRITE && mode != QLL_OPEN_WRITE) {
        out = QL_STREAM_BAD_MODE;
        return;
    }
    if (const int error = qlForkOpen(&c->fork, c->path, mode == QLL_OPEN_READ, mode == QLL_OPEN_WRITE))
        out = statusFromErrno(error);
}

void fileClose(void* context, qllStatus* status)
{
    StatusOut out(status);
    qlForkClose(&contextOf(context)->fork);
}

// Reads up to the count; the end of the file is a short read, not an error.
void fileRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    if (const int error = qlForkRead(&contextOf(context)->fork, buffer, length))
        out = statusFromErrno(error);
}

void fileWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    StatusOut out(status);
    if (ql::rejectTransfer(buffer, length, out))
        return;
    qlFileFork& fork = contextOf(context)->fork;
    if (fork.fd >= 0 && fork.readOnly) {
        out = fileStatus(QL_FS_PERMISSION);
        *length = 0;
        return;
    }
    if (const int error = qlForkWrite(&fork, buffer, length))
        out = statusFromErrno(error);
}

// Seeking beyond the end extends a file opened for writing to the target; a file opened only
// for reading is never extended.
void fileSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    StatusOut out(status);
    int error = 0;
    switch (qlForkSeek(&contextOf(context)->fork, origin, offset, {false, true}, &error)) {
    case qlForkSeekEnd::kDone: break;
    case qlForkSeekEnd::kFailed: out = statusFromErrno(error); break;
    case qlForkSeekEnd::kBeforeStart:
    case qlForkSeekEnd::kPastLimit: out = fileStatus(QL_FS_POSITION_ERROR); break;
    case qlForkSeekEnd::kBeyondEnd: out = fileStatus(QL_FS_END_OF_FILE); break;
    }
}

uint32_t fileTell(void* context, qllStatus* status)
{
    StatusOut out(status);
    uint32_t position = 0;
    if (const int error = qlForkTell(&contextOf(context)->fork, &position)) {
        out = statusFromErrno(error);
        return 0;
    }
    return position;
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
    context->fork = qlFileFork{};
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
    qlForkClose(&c->fork);
    if (deleteFile == 1)
        unlink(c->path);
    qlFreeMem(c);
    qlFreeMem(stream);
    return 0;
}
