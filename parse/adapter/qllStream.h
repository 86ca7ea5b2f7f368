// Stand-in for ihl/include/qllStream.h until it lands: the client stream record, field order fixed,
// pointer-wide context and operation slots.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A stream is a context pointer plus a table of callbacks; each callback takes that context first
// and reports through a status pointer last.
typedef int32_t qllStatus;

typedef void (*qllOpenProc)(void* context, uint16_t mode, qllStatus* status);
typedef void (*qllCloseProc)(void* context, qllStatus* status);
// The length goes by pointer, so the callback can write a count back through it.
typedef void (*qllReadProc)(void* context, void* buffer, uint32_t* length, qllStatus* status);
typedef void (*qllWriteProc)(void* context, const void* buffer, uint32_t* length, qllStatus* status);
typedef void (*qllSeekProc)(void* context, uint16_t origin, int32_t offset, qllStatus* status);
typedef uint32_t (*qllTellProc)(void* context, qllStatus* status);
typedef void (*qllProgressProc)(void* context, uint16_t code, qllStatus* status);

typedef struct qllStream {
    void* context;
    uint8_t reserved0;
    uint8_t reserved2;
    // With 8-byte pointers this sits at offset 10, and four padding bytes follow so that `open`
    // starts at 16.
    uint16_t progressMode;
    qllOpenProc open;
    qllCloseProc close;
    qllReadProc read;
    qllWriteProc write;
    qllSeekProc seek;
    qllTellProc tell;
    qllProgressProc progress;
} qllStream;

#ifdef __cplusplus
}
#endif
