// Stage streams: client streams whose hooks change the bytes on their way to the stream they
// wrap. The progress stage turns the progress of consecutive passes into one 0 to 100 report on
// the caller's stream; small stages change the sample format of rows written through them.
// Nothing here knows a camera line.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// Shared by the progress stages of one conversion; the pass count is also its reference count.
struct qlDevProgressState {
    qllStream* finalStream;
    int32_t lastReported;
    int32_t currentPass;
    int32_t passCount;
    int32_t passesCompleted;
};

struct qlDevProgressContext {
    qllStream* wrapped;
    qlDevProgressState* state;
    int32_t step;
};

// A stage record around a context: bytes 0 and 2, the wrapped stream's progress mode.
qllStream* qlDevNewStageRecord(void* context, const qllStream* wrapped);

qllStream* qlDevCreateProgressStage(qllStream* previous, qllStream* wrapped, int32_t step, int32_t* status);
int32_t qlDevDisposeProgressStage(qllStream* stage);

qllStream* qlDevCreate16To8WriteStage(qllStream* source, qllStream* wrapped,
                                      const qlBaseFullViewProperties* description, int32_t* status);
int32_t qlDevDisposeSimpleStage(qllStream* stage);

// Rows of 8-bit samples widened to native 16-bit ones (v x 257), for writers of 16-bit files.
qllStream* qlDevCreate8To16WriteStage(qllStream* wrapped, uint16_t width, int32_t* status);
int32_t qlDevDispose8To16WriteStage(qllStream* stage);

qllStream* qlDevCreateGreyToRgbWriteStage(qllStream* wrapped, uint16_t width, uint8_t bitsPerSample, uint8_t ignored);
int32_t qlDevDisposeGreyToRgbWriteStage(qllStream* stage);

}  // namespace devlib
