#include "memory/qlHandleMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

// Every live block is recorded, so that freeing or measuring a pointer that is not ours never
// reads memory in front of it.
struct BlockTable {
    std::mutex mutex;
    std::unordered_map<const void*, uint32_t> sizes;
    uint64_t liveBytes = 0;
    uint64_t peakBytes = 0;
    uint64_t limitBytes = 0;  // 0: none
};

BlockTable& blocks()
{
    // Never destroyed: blocks may still be freed by other objects' destructors at exit.
    static BlockTable* table = new BlockTable;
    return *table;
}

// -1: no failure planned; n >= 0: that many allocations still succeed before one fails.
std::atomic<int64_t> g_failCountdown{-1};

bool plannedFailure()
{
    int64_t current = g_failCountdown.load();
    while (current >= 0) {
        if (g_failCountdown.compare_exchange_weak(current, current - 1))
            return current == 0;
    }
    return false;
}

void* allocCounted(uint32_t size, bool cleared)
{
    if (plannedFailure())
        return nullptr;
    // A block of 0 bytes is still a distinct live block, as a zero-sized handle was.
    BlockTable& table = blocks();
    // The bytes are counted before the block is had, in the same hold of the lock as the test
    // against the ceiling, so that threads allocating at once never pass it together.
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        if (table.limitBytes != 0 && table.liveBytes + size > table.limitBytes)
            return nullptr;
        table.liveBytes += size;
        table.peakBytes = std::max(table.peakBytes, table.liveBytes);
    }
    void* block = cleared ? std::calloc(size == 0 ? 1 : size, 1) : std::malloc(size == 0 ? 1 : size);
    try {
        if (block != nullptr) {
            std::lock_guard<std::mutex> lock(table.mutex);
            table.sizes.emplace(block, size);
            return block;
        }
    } catch (...) {
        std::free(block);
    }
    std::lock_guard<std::mutex> lock(table.mutex);
    table.liveBytes -= size;
    return nullptr;
}

}  // namespace

extern "C" void* qlAllocMem(uint32_t size)
{
    return allocCounted(size, true);
}

extern "C" void* qlAllocMemUncleared(uint32_t size)
{
    return allocCounted(size, false);
}

extern "C" void* qlAllocBlock(uint32_t size)
{
    return qlAllocMem(size);
}

extern "C" int qlFreeMem(void* block)
{
    if (block == nullptr)
        return 0;
    BlockTable& table = blocks();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto found = table.sizes.find(block);
        if (found == table.sizes.end())
            return 0;
        table.liveBytes -= found->second;
        table.sizes.erase(found);
    }
    std::free(block);
    return 0;
}

extern "C" uint32_t qlMemSize(const void* block)
{
    if (block == nullptr)
        return 0;
    BlockTable& table = blocks();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.sizes.find(block);
    return found == table.sizes.end() ? 0 : found->second;
}

extern "C" void qlMemTestFailAfter(uint32_t successes)
{
    g_failCountdown.store(successes);
}

extern "C" void qlMemTestClearFailure(void)
{
    g_failCountdown.store(-1);
}

extern "C" uint32_t qlMemTestLiveBlocks(void)
{
    BlockTable& table = blocks();
    std::lock_guard<std::mutex> lock(table.mutex);
    return static_cast<uint32_t>(table.sizes.size());
}

extern "C" void qlMemTestLimitLiveBytes(uint64_t limit)
{
    BlockTable& table = blocks();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.limitBytes = limit;
}

extern "C" uint64_t qlMemTestPeakLiveBytes(void)
{
    BlockTable& table = blocks();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.peakBytes;
}

extern "C" void qlMemTestResetPeak(void)
{
    BlockTable& table = blocks();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.peakBytes = table.liveBytes;
}
