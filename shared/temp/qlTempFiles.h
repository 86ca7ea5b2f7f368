// Temporary files of the bundles: all of them live in one private folder of the process
// (mode 0700 under $TMPDIR), each created exclusively, and the folder goes away at exit.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { QL_TEMP_NAME_ERROR = 0x20100000 };

// Writes to out the full path of a new, empty file in the private folder. The file is created
// at once (exclusively, mode 0600), so that two names made at the same moment always differ and
// nobody else can slip a file of their own under that name. *error receives 0 or
// QL_TEMP_NAME_ERROR; out is left unchanged on failure.
void qlMakeTempFileName(char* out, uint16_t capacity, int32_t* error);

#ifdef __cplusplus
}

#include <string>

namespace ql {
// The private folder of this copy of the helpers, made on first use; empty when it cannot be
// made.
std::string privateTempFolder();

// The folder $TMPDIR names when it is absolute, else "": unset, empty and relative alike mean
// the default, since a relative one would put private files wherever the process happens to be.
// Every temporary folder of the program and of its bundles reads TMPDIR through this.
std::string tempDirFromEnvironment();

// Makes a new folder "<base>/<prefix>XXXXXX" (base "" meaning /tmp) that only this user may
// enter; answers its path, or "" with errno set when it cannot be made.
std::string makePrivateFolder(const std::string& base, const std::string& prefix);
}  // namespace ql
#endif
