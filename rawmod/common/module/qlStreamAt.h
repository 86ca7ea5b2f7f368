// Moving bytes at a place in a stream: one seek from the start, then one read or write. Every
// module's work planes are reached this way, so the checks are written once: the stream's own
// status wins, and fewer bytes moved than asked answers the caller's status for a short move.
#pragma once

#include <stdint.h>

#include "qllStream.h"

qllStatus qlReadAt(qllStream* s, uint32_t offset, void* to, uint32_t bytes, qllStatus shortStatus);
qllStatus qlWriteAt(qllStream* s, uint32_t offset, const void* from, uint32_t bytes, qllStatus shortStatus);
