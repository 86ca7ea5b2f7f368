// The file reference of the image handling library's programming interface: it names an
// existing file by its absolute, resolved path and is copied by value.
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FSRef {
    char path[PATH_MAX];
} FSRef;

enum {
    IHL_FSREF_NOT_FOUND = -43,
    IHL_FSREF_BAD_PATH = -50
};

// Makes a reference to an existing file: 0, -43 when it does not exist, -50 for a null or
// overlong path.
static inline int ihl_MakeFileRef(const char* path, FSRef* ref)
{
    if (path == NULL || ref == NULL || path[0] == '\0' || strlen(path) >= PATH_MAX)
        return IHL_FSREF_BAD_PATH;
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == NULL)
        return IHL_FSREF_NOT_FOUND;
    memcpy(ref->path, resolved, strlen(resolved) + 1);
    return 0;
}

#ifdef __cplusplus
}
#endif
