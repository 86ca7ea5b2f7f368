#include "port/GlobalMemory.h"

#include <cstdlib>
#include <cstring>

namespace {

struct GlobalBlock {
    void* data;
    unsigned long size;
};

int g_failCountdown = 0;

bool InjectedFailure()
{
    if (g_failCountdown <= 0)
        return false;
    return --g_failCountdown == 0;
}

}  // namespace

void GlobalAllocFailAfter(int n)
{
    g_failCountdown = n > 0 ? n : 0;
}

HGLOBAL GlobalAlloc(short flags, unsigned long size)
{
    if (InjectedFailure())
        return 0;
    auto* block = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock)));
    if (!block)
        return 0;
    // A zero-sized block still gets a distinct data pointer.
    size_t bytes = size ? size : 1;
    block->data = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!block->data) {
        std::free(block);
        return 0;
    }
    block->size = size;
    return reinterpret_cast<HGLOBAL>(block);
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (handle) {
        auto* block = reinterpret_cast<GlobalBlock*>(handle);
        std::free(block->data);
        std::free(block);
    }
    return 0;
}

void* GlobalLock(HGLOBAL handle)
{
    return reinterpret_cast<GlobalBlock*>(handle)->data;
}

unsigned long GlobalSize(HGLOBAL handle)
{
    return reinterpret_cast<GlobalBlock*>(handle)->size;
}

HGLOBAL MemUtil_GlobalAlloc(short flags, unsigned long size) { return GlobalAlloc(flags, size); }
HGLOBAL MemUtil_GlobalFree(HGLOBAL handle) { return GlobalFree(handle); }
void* MemUtil_GlobalLock(HGLOBAL handle) { return GlobalLock(handle); }
