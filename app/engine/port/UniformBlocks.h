// Blocks every byte of which holds one value, for pictures that are to stay empty: their
// pages are those of one in-memory file holding nothing but that value, mapped copy on
// write, so that a block costs no memory and no page faults until it is written, and a
// block larger than the last fills only the file's growth.
#pragma once

#include "GlobalMemory.h"

// A block of `size` bytes, each `byte`, freed with GlobalFree like any other; 0 when it
// cannot be had.
HGLOBAL GlobalAllocUniform(unsigned long size, unsigned char byte);
