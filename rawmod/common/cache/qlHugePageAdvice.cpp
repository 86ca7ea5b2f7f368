/*
 * Trims a buffer inward to 2 MiB boundaries and hands the rest to madvise; without MADV_HUGEPAGE
 * it does nothing.
 */
#include "cache/qlHugePageAdvice.h"

#include <stdint.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr uintptr_t kHugePageBytes = uintptr_t(2) << 20;

}  // namespace

void qlAdviseHugePages(void* block, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!block || bytes < kHugePageBytes)
        return;
    // A 4 MiB block at 3 MiB is advised from 4 to 6 MiB.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePageBytes - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
