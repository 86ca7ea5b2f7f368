// Working memory of every bundle: zero-filled blocks that go back through the same helper.
// Each bundle compiles in its own copy, so a block is freed by the library that allocated it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A zero-filled block of size bytes, or null when the memory cannot be had.
void* qlAllocMem(uint32_t size);
// A block of size bytes as qlAllocMem gives, counted alike, but not zero-filled: for buffers
// written whole before they are read, where clearing a block the heap reuses would cost a pass.
void* qlAllocMemUncleared(uint32_t size);
// Identical to qlAllocMem; both names are in use across the libraries.
void* qlAllocBlock(uint32_t size);
// Always 0. Null, and pointers that are not a live block of this helper, are ignored.
int qlFreeMem(void* block);
// The size asked for when the block was made; 0 for null or for a pointer that is not a block.
uint32_t qlMemSize(const void* block);

// Test hooks. After `successes` more allocations succeed, the next one fails (once).
void qlMemTestFailAfter(uint32_t successes);
void qlMemTestClearFailure(void);
// Blocks handed out and not yet freed.
uint32_t qlMemTestLiveBlocks(void);
// A ceiling on the bytes of all live blocks (0: none): an allocation that would pass it fails.
void qlMemTestLimitLiveBytes(uint64_t limit);
// The most bytes live at once since the last reset, and the reset (to what is live now).
uint64_t qlMemTestPeakLiveBytes(void);
void qlMemTestResetPeak(void);

#ifdef __cplusplus
}
#endif
