/*
 * Wraps one descriptor on a regular file and keeps it at -1 while closed, which opening and
 * closing rely on. Reads, writes and seeks share the descriptor's own file position, so nothing
 * here stores a position of its own. Errors go back as errno values taken straight after the
 * failing call.
 */
#include "streams/qlFileFork.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qllStream.h"

int qlForkOpen(qlFileFork* fork, const char* path, bool readOnly, bool truncate)
{
    qlForkClose(fork);
    const int flags = (readOnly ? O_RDONLY : O_RDWR) | (truncate ? O_TRUNC : 0);
    // Without O_NONBLOCK, opening a pipe for reading would wait for a writer; the flag is cleared
    // again once the file is known to be regular.
    const int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return EISDIR;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fork->fd = fd;
    fork->readOnly = readOnly;
    return 0;
}

void qlForkClose(qlFileFork* fork)
{
    if (fork->fd >= 0)
        close(fork->fd);
    // With the descriptor back at -1, a second close does nothing.
    fork->fd = -1;
}

int qlForkRead(qlFileFork* fork, void* buffer, uint32_t* length)
{
    uint32_t done = 0;
    int error = 0;
    while (done < *length) {
        // One read may deliver less than asked. With 100 asked and 60 left in the file, the first
        // read gives 60 and the next 0, so *length becomes 60 and the result is 0.
        const ssize_t n = read(fork->fd, static_cast<uint8_t*>(buffer) + done, *length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    *length = done;
    return error;
}

int qlForkWrite(qlFileFork* fork, const void* buffer, uint32_t* length)
{
    uint32_t done = 0;
    int error = 0;
    while (done < *length) {
        const ssize_t n = write(fork->fd, static_cast<const uint8_t*>(buffer) + done, *length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    *length = done;
    return error;
}

qlForkSeekEnd qlForkSeek(qlFileFork* fork, uint16_t origin, int32_t offset, qlForkSeekRules rules, int* error)
{
    struct stat info {};
    const off_t current = lseek(fork->fd, 0, SEEK_CUR);
    if (current < 0 || fstat(fork->fd, &info) != 0) {
        *error = errno;
        return qlForkSeekEnd::kFailed;
    }
    // The sum is made in 64 bits, so a position near 4 GiB plus an offset cannot wrap before the
    // range checks below.
    int64_t target = offset;
    if (origin == QLL_SEEK_START && offset < 0 && rules.clampBeforeStart)
        target = 0;
    else if (origin == QLL_SEEK_CURRENT)
        target = int64_t{current} + offset;
    else if (origin == QLL_SEEK_END)
        target = int64_t{info.st_size} + offset;
    if (target < 0)
        return qlForkSeekEnd::kBeforeStart;
    if (rules.limitTo32Bits && target > int64_t{UINT32_MAX})
        return qlForkSeekEnd::kPastLimit;
    if (target > info.st_size) {
        if (fork->readOnly)
            return qlForkSeekEnd::kBeyondEnd;
        // The file grows before the position moves: in a file of 100 bytes, 20 past the end
        // extends it to 120. If growing fails, the position stays where it was.
        if (ftruncate(fork->fd, static_cast<off_t>(target)) != 0) {
            *error = errno;
            return qlForkSeekEnd::kFailed;
        }
    }
    if (lseek(fork->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        *error = errno;
        return qlForkSeekEnd::kFailed;
    }
    return qlForkSeekEnd::kDone;
}

int qlForkTell(const qlFileFork* fork, uint32_t* position)
{
    const off_t at = lseek(fork->fd, 0, SEEK_CUR);
    if (at < 0)
        return errno;
    *position = static_cast<uint32_t>(at);
    return 0;
}
