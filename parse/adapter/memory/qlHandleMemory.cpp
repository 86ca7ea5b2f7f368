// Stand-in: zero-filled blocks with their size in a small header, a live count and a failure hook.
#include "memory/qlHandleMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Each block is one zero-filled allocation of a Header followed by the payload. Callers hold the
// address just past the Header, so freeing and sizing step back by one Header and act only when
// the magic matches. Freeing clears the magic first, and the live count moves with each successful
// allocation and free.
constexpr uint64_t kMagic = 0x514C4D454D424C4BULL;
struct Header {
    uint64_t magic;
    uint64_t size;
};

std::atomic<int64_t> failAfter{-1};
std::atomic<uint32_t> live{0};

}  // namespace

extern "C" void* qlAllocMem(uint32_t size)
{
    // With failAfter at 2, two calls succeed (2 to 1, 1 to 0), the third returns null and resets
    // it to -1, which means no failure is planned.
    int64_t left = failAfter.load();
    if (left == 0) {
        failAfter.store(-1);
        return nullptr;
    }
    if (left > 0)
        failAfter.store(left - 1);
    auto* h = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
    if (!h)
        return nullptr;
    h->magic = kMagic;
    h->size = size;
    ++live;
    return h + 1;
}

extern "C" void* qlAllocBlock(uint32_t size)
{
    return qlAllocMem(size);
}

extern "C" int qlFreeMem(void* block)
{
    if (!block)
        return 0;
    Header* h = static_cast<Header*>(block) - 1;
    if (h->magic != kMagic)
        return 0;
    h->magic = 0;
    std::free(h);
    --live;
    return 0;
}

extern "C" uint32_t qlMemSize(const void* block)
{
    if (!block)
        return 0;
    const Header* h = static_cast<const Header*>(block) - 1;
    return h->magic == kMagic ? static_cast<uint32_t>(h->size) : 0;
}

extern "C" void qlMemTestFailAfter(uint32_t successes)
{
    failAfter.store(successes);
}

extern "C" void qlMemTestClearFailure(void)
{
    failAfter.store(-1);
}

extern "C" uint32_t qlMemTestLiveBlocks(void)
{
    return live.load();
}
