// Stand-in for shared/memory/qlHandleMemory.h until it lands.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares C-linkage calls for blocks that know their own size, with test hooks for a planned
// failure and a live count.
void* qlAllocMem(uint32_t size);
void* qlAllocBlock(uint32_t size);
int qlFreeMem(void* block);
uint32_t qlMemSize(const void* block);

void qlMemTestFailAfter(uint32_t successes);
void qlMemTestClearFailure(void);
uint32_t qlMemTestLiveBlocks(void);

#ifdef __cplusplus
}
#endif
