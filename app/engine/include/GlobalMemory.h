// Memory handles: a handle names a block record (data pointer and size). Blocks never
// move, so locking only returns the data pointer and there is no unlock. Whoever
// allocates a block frees it. A DIB handle is a memory handle holding a packed DIB.
#pragma once

#include <cstddef>

using HGLOBAL = unsigned long;

constexpr short GMEM_MOVEABLE = 0x0002;
constexpr short GMEM_ZEROINIT = 0x0040;
constexpr short GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Only GMEM_ZEROINIT has an effect; every other flag is accepted and ignored.
// Returns 0, with nothing left allocated, when the block cannot be allocated.
HGLOBAL GlobalAlloc(short flags, unsigned long size);
// Frees the block and its record; 0 is ignored. Always returns 0.
HGLOBAL GlobalFree(HGLOBAL handle);
// The handle must be valid and non-zero.
void* GlobalLock(HGLOBAL handle);
unsigned long GlobalSize(HGLOBAL handle);

// The same functions under the names the user interface uses.
HGLOBAL MemUtil_GlobalAlloc(short flags, unsigned long size);
HGLOBAL MemUtil_GlobalFree(HGLOBAL handle);
void* MemUtil_GlobalLock(HGLOBAL handle);

// Large freed blocks are kept for the next large allocation; this frees them, for when
// no more are coming (a stitch has ended).
void GlobalReleaseKept();

// Test hook: the n-th allocation from now fails (1 = the next one); 0 turns it off.
void GlobalAllocFailAfter(int n);
