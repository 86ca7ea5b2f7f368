// A record that a develop library wrote into a caller's scratch stream, as an entry of a property
// list: a list entry is a pointer, and only a memory stream of the library's own gives one to its
// bytes. Another library's stream (the image handling library passes its own) keeps the bytes
// where this library cannot point to them, so the entry is then a copy the library keeps.
#pragma once

#include <cstdint>

#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// The stream's buffer when it is one of this library's memory streams and holds the record at its
// start; else a copy of the record (at most 16 bytes, zeros after it) kept for the calling thread
// until its next call. Null for a record longer than that.
qlRuntimeTypeProperty* ScratchRecord(qllStream* scratch, const uint8_t* record, uint32_t size);

}  // namespace devlib
