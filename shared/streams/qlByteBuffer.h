// The bytes of a memory stream and the arithmetic every memory stream kind shares: growth in
// exact amounts or whole steps, reads bounded by the valid data, and seek targets. Positions may
// lie beyond the capacity (a seek there only moves the position); memory is taken on write.
#pragma once

#include <cstdint>

namespace ql {

struct ByteBuffer {
    uint8_t* data;        // null while the capacity is 0
    uint32_t capacity;
    uint32_t position;
    uint16_t callerOwned; // 1: the memory is the caller's, never grown nor freed
    uint32_t length;      // end of the valid data
};

// Makes room for `needed` bytes: the new capacity is exactly `needed` (step 0) or the capacity
// plus whole steps, at least as many as make up half the old capacity. The first `keep` bytes (at most the old capacity) survive; the rest of the
// new block is zero. False, and nothing changed, when the size does not fit 32 bits or the
// memory cannot be had.
bool growBuffer(ByteBuffer& bytes, uint64_t needed, uint32_t step, uint32_t keep);

// Copies up to count bytes from the position, never past the valid data; advances the position.
uint32_t readBuffer(ByteBuffer& bytes, void* destination, uint32_t count);

// Writes count bytes at the position, which must already fit the capacity; bytes between the
// old end of the data and the position become zeros. Raises the end of the data.
void writeBuffer(ByteBuffer& bytes, const void* source, uint32_t count);

// The target of a seek. Origin 2 counts from the position, origin 3 back from `end` whatever
// the sign of the offset, every other origin from the start. Negative targets become 0.
int64_t seekTarget(const ByteBuffer& bytes, uint16_t origin, int32_t offset, uint32_t end);

// Gives a stream's own buffer `size` bytes (none for 0), zero-filled unless cleared is false;
// false when the memory cannot be had.
bool takeBuffer(ByteBuffer& bytes, uint32_t size, bool cleared = true);

// Frees the buffer when the stream owns it.
void releaseBuffer(ByteBuffer& bytes);

}  // namespace ql
