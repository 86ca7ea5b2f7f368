// The file under every file stream: a descriptor on a regular file, opened, read, written,
// moved and told. Each operation answers what went wrong in the file system's own terms (an
// errno value, or an outcome of a seek), so that each stream kind words it in its own statuses
// and keeps its own rules on top.
#pragma once

#include <cstdint>

struct qlFileFork {
    int fd = -1;            // -1 while the file is closed
    bool readOnly = false;  // opened for reading only
};

// Opens the regular file at path, closing what was open: for reading only, or for reading and
// writing; truncate starts it anew. 0, the errno of a failing open, or EISDIR for a path that
// is no regular file. A pipe or device under the path never blocks the caller.
int qlForkOpen(qlFileFork* fork, const char* path, bool readOnly, bool truncate);
void qlForkClose(qlFileFork* fork);

// Move up to *length bytes and set *length to what moved; 0 or the errno that stopped them.
// The end of the file is a short read; a write the disk takes nothing of is ENOSPC.
int qlForkRead(qlFileFork* fork, void* buffer, uint32_t* length);
int qlForkWrite(qlFileFork* fork, const void* buffer, uint32_t* length);

struct qlForkSeekRules {
    bool clampBeforeStart;  // a seek from the start to before 0 goes to 0
    bool limitTo32Bits;     // a target past 4 GiB is refused
};

enum class qlForkSeekEnd {
    kDone,
    kFailed,       // the file system refused; *error holds its errno
    kBeforeStart,  // the target lies before 0
    kPastLimit,    // the target lies past what a 32-bit position holds
    kBeyondEnd     // past the end of a file opened for reading only, which is never extended
};

// Moves to offset from the start (origin 1 and any other), the current position (2) or the end
// (3). Past the end, a file opened for writing is extended to the target first.
qlForkSeekEnd qlForkSeek(qlFileFork* fork, uint16_t origin, int32_t offset, qlForkSeekRules rules, int* error);

// 0 and the position, or the errno of the failure.
int qlForkTell(const qlFileFork* fork, uint32_t* position);
