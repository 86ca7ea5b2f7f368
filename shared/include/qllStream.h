// The client stream record through which every library of the image-handling stack reads and
// writes bulk data. It crosses bundle boundaries, so its field order is fixed; the width of the
// context word and of the operation slots is the platform's pointer width.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Every operation reports through a trailing status word: 0 success, anything else a failure
// that consumers pass on unchanged.
typedef int32_t qllStatus;

// Open modes.
enum {
    QLL_OPEN_READ = 1,
    QLL_OPEN_READ_WRITE = 2,
    QLL_OPEN_WRITE = 3  // write from the start: a file is truncated, a buffer's content emptied
};

// Seek origins.
enum {
    QLL_SEEK_START = 1,
    QLL_SEEK_CURRENT = 2,
    QLL_SEEK_END = 3
};

// Progress modes, set by a stream's creator for the stream's consumers.
enum {
    QLL_PROGRESS_NONE = 1,          // no reports at all
    QLL_PROGRESS_FINAL_ONLY = 2,    // any mode other than 1 and 3: only the final 100
    QLL_PROGRESS_EVERY_STEP = 3     // intermediate reports as well
};

enum { QLL_PROGRESS_DONE = 100 };

typedef void (*qllOpenProc)(void* context, uint16_t mode, qllStatus* status);
typedef void (*qllCloseProc)(void* context, qllStatus* status);
// length: bytes wanted on entry, bytes delivered on return.
typedef void (*qllReadProc)(void* context, void* buffer, uint32_t* length, qllStatus* status);
// length: bytes offered on entry, bytes taken on return.
typedef void (*qllWriteProc)(void* context, const void* buffer, uint32_t* length, qllStatus* status);
typedef void (*qllSeekProc)(void* context, uint16_t origin, int32_t offset, qllStatus* status);
typedef uint32_t (*qllTellProc)(void* context, qllStatus* status);
// A nonzero status left by the progress operation asks the reporting work to stop.
typedef void (*qllProgressProc)(void* context, uint16_t code, qllStatus* status);

typedef struct qllStream {
    void* context;            // private state of the stream kind, first argument of every operation
    uint8_t reserved0;        // 0 in every stream the stack makes
    uint8_t reserved2;        // 2 in every stream the stack makes
    uint16_t progressMode;    // QLL_PROGRESS_...
    qllOpenProc open;         // any operation may be null; consumers test the ones they need
    qllCloseProc close;
    qllReadProc read;
    qllWriteProc write;
    qllSeekProc seek;
    qllTellProc tell;
    qllProgressProc progress;
} qllStream;

// Nine slots: the context, the word holding the two bytes and the mode, seven operations.
#define QLL_STREAM_RECORD_SLOTS 9

#ifdef __cplusplus
static_assert(sizeof(qllStream) == QLL_STREAM_RECORD_SLOTS * sizeof(void*), "qllStream layout");
static_assert(offsetof(qllStream, progressMode) == sizeof(void*) + 2, "qllStream layout");
static_assert(offsetof(qllStream, open) == 2 * sizeof(void*), "qllStream layout");
static_assert(offsetof(qllStream, progress) == 8 * sizeof(void*), "qllStream layout");
#else
_Static_assert(sizeof(qllStream) == QLL_STREAM_RECORD_SLOTS * sizeof(void*), "qllStream layout");
#endif

// The progress contract binds every consumer: intermediate reports only for mode 3, the final
// report of 100 for every mode but 1, a call only when the operation is set, with the consumer's
// own status cleared beforehand. The result is the status the stream left; nonzero means stop.
static inline qllStatus qllReportProgress(const qllStream* stream, uint16_t percent)
{
    qllStatus status = 0;
    if (stream != NULL && stream->progress != NULL && stream->progressMode == QLL_PROGRESS_EVERY_STEP)
        stream->progress(stream->context, percent, &status);
    return status;
}

static inline qllStatus qllReportCompletion(const qllStream* stream)
{
    qllStatus status = 0;
    if (stream != NULL && stream->progress != NULL && stream->progressMode != QLL_PROGRESS_NONE)
        stream->progress(stream->context, QLL_PROGRESS_DONE, &status);
    return status;
}

#ifdef __cplusplus
}
#endif
