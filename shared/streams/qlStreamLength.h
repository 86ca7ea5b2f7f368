// The length a client stream says it has, asked through its own hooks, so that a reader can
// refuse a stream too short for what it describes before taking memory for the description.
#pragma once

#include <stdint.h>

#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// Opens the stream for reading, seeks to its end, tells and closes it again. 0 when the stream
// cannot say (null, without a seek or tell hook, or a hook that fails) or is empty: a caller
// treats 0 as not known and leaves the short stream to its reads.
uint32_t qlTellStreamLength(qllStream* stream);

#ifdef __cplusplus
}
#endif
