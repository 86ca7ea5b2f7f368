// The streams the image handling library makes for its clients: a file stream over a file
// reference, a growing buffer stream, and a stream over memory that the client owns.
#pragma once

#include <stdint.h>

#include "ihlFileRef.h"
#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// The client's progress function: (user data, code, status); a nonzero status it leaves stops
// the work that reports.
typedef void (*ihl_ClientProgressProc)(uintptr_t userData, uint16_t code, qllStatus* status);

// Progress information handed to the constructors; a null record means mode 1, no function.
typedef struct ihl_ProgressCallBackInfo {
    uint16_t progressMode;
    ihl_ClientProgressProc progress;
    uintptr_t userData;
} ihl_ProgressCallBackInfo;

// Statuses of the client streams.
enum {
    IHL_STRM_CANNOT_GROW = 1,
    IHL_STRM_OUT_OF_MEMORY = 2,
    IHL_STRM_NO_MEMORY = 3,
    IHL_STRM_NO_BUFFER = 8,
    IHL_STRM_CANNOT_OPEN = 35,
    IHL_STRM_CANNOT_TELL = 38,
    IHL_STRM_READ_FAILED = 39,
    IHL_STRM_WRITE_FAILED = 40,
    IHL_STRM_SHORT_TAKE = 42,
    IHL_STRM_BAD_ARGUMENT = 96,
    IHL_STRM_NULL_OBJECT = 97,
    IHL_STRM_NULL_POINTER = 98,
    IHL_STRM_COPY_CANNOT_OPEN = 163,
    IHL_STRM_BEYOND_CLIENT_BUFFER = 165,
    IHL_STRM_CLIENT_BUFFER_FULL = 168,
    IHL_STRM_IS_FILE_STREAM = 171,
    IHL_STRM_CANNOT_SEEK = 172
};

#define IHL_GROWING_STREAM_NAME "IHL Create Strm"
#define IHL_CLIENT_BUFFER_STREAM_NAME "IHL Created Client Buffer Stream"
#define IHL_DEFAULT_GROWTH_STEP 0x40000u

// A file stream on an existing file; the file is opened by the stream's first open or by the
// first operation that needs it.
int32_t IHL_CreateQllFileStream(const FSRef* file, const ihl_ProgressCallBackInfo* progress, qllStream** out);
// A growing buffer stream; the step is the given one, else the initial size, else 256 KB.
int32_t IHL_CreateQllBuffStream(uint32_t initialSize, uint32_t growthStep, const ihl_ProgressCallBackInfo* progress,
                                qllStream** out);
// A stream over the caller's memory, which the caller keeps alive until the stream is disposed.
int32_t IHL_CreateQllBuffStreamFromPtr(void* data, uint32_t size, const ihl_ProgressCallBackInfo* progress,
                                       qllStream** out);
// The data pointer and, when length is given, the content length of a buffer stream.
int32_t IHL_GetBufferStreamPtr(const qllStream* stream, void** data, uint32_t* length);
// Disposes a stream of the three constructors: a file stream keeps its file, a growing buffer
// frees its memory, a client buffer is left alone.
int32_t IHL_DisposeQllStream(qllStream* stream);

typedef int32_t (*IHL_CreateQllFileStreamProc)(const FSRef*, const ihl_ProgressCallBackInfo*, qllStream**);
typedef int32_t (*IHL_CreateQllBuffStreamProc)(uint32_t, uint32_t, const ihl_ProgressCallBackInfo*, qllStream**);
typedef int32_t (*IHL_CreateQllBuffStreamFromPtrProc)(void*, uint32_t, const ihl_ProgressCallBackInfo*,
                                                      qllStream**);
typedef int32_t (*IHL_GetBufferStreamPtrProc)(const qllStream*, void**, uint32_t*);
typedef int32_t (*IHL_DisposeQllStreamProc)(qllStream*);

#ifdef __cplusplus
}
#endif
