// Whole transfers through a client stream's hooks: a hook may move fewer bytes than asked, so
// the rest is asked for again until every byte has gone. Each library keeps its own status
// words, so the caller names the one for a missing stream or hook and the one for a hook that
// stalls (moves nothing, or claims more than was asked).
#pragma once

#include <stdint.h>

#include "qllStream.h"

#ifdef __cplusplus
extern "C" {
#endif

// 0 when all length bytes moved; a hook's own nonzero status unchanged; missingStatus for a null
// stream or a stream without the hook (also when length is 0); stallStatus for a stalled hook.
qllStatus qlReadAll(qllStream* stream, void* buffer, uint32_t length, qllStatus missingStatus,
                    qllStatus stallStatus);
qllStatus qlWriteAll(qllStream* stream, const void* buffer, uint32_t length, qllStatus missingStatus,
                     qllStatus stallStatus);

#ifdef __cplusplus
}
#endif
