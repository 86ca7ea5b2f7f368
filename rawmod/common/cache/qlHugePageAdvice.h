// Advice to the system that a large work buffer be backed by huge pages: on a virtual machine
// the first touch of each small page of a fresh buffer can cost as much as the work on it.
#pragma once

#include <stddef.h>

// Advises the whole huge pages that lie inside bytes at block (none for a smaller buffer). The
// buffer's contents and its owner's way of freeing it are unchanged; the advice is only a hint,
// so that a system without huge pages works as before.
void qlAdviseHugePages(void* block, size_t bytes);
