#include "GlobalMemory.h"
#include "port/UniformBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct GlobalBlock {
    void* data;
    unsigned long size;
    size_t capacity;  // bytes behind data, at least size
    bool uniform;     // a copy-on-write mapping of a uniform source, unmapped when freed
};

// Atomic, since photos are loaded on a thread of their own while another draws.
std::atomic<int> g_failCountdown{0};

bool InjectedFailure()
{
    int left = g_failCountdown.load();
    while (left > 0)
        if (g_failCountdown.compare_exchange_weak(left, left - 1))
            return left == 1;
    return false;
}

// Blocks this large are photographs and panoramas. They start on a huge-page boundary
// and ask for huge pages: faulting them in 4 KB at a time costs more than the work the
// engine then does on them, many times over on a virtual machine.
constexpr size_t kLargeBlock = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

void ReleaseLarge(void* data, size_t capacity);

// Freed large blocks kept for the next large allocation of about their size: the
// full-size render loads and warps one photograph after another, all of one size, and
// reusing a block spares faulting in fresh pages for each. Off under AddressSanitizer,
// which must see every block freed.
class LargeBlockCache {
public:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kKept = 0;
#else
    static constexpr size_t kKept = 2;
#endif

    // A kept block of at least `bytes` that wastes no more than half of itself (blocks
    // are made with a quarter to spare).
    void* Take(size_t bytes, size_t* capacity)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_kept.size(); ++i) {
            const Kept k = m_kept[i];
            if (k.capacity >= bytes && k.capacity - bytes <= k.capacity / 2) {
                m_kept.erase(m_kept.begin() + std::ptrdiff_t(i));
                *capacity = k.capacity;
                return k.data;
            }
        }
        return nullptr;
    }

    // Keeps the block, in place of the smallest kept one when the cache is full, since
    // the full-size render's blocks are the largest. Returns the block the caller is to
    // release, with its capacity in *capacity: the smallest one, or null.
    void* Keep(void* data, size_t* capacity)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_kept.size() < kKept) {
            m_kept.push_back({data, *capacity});
            return nullptr;
        }
        auto smallest = std::min_element(m_kept.begin(), m_kept.end(),
                                         [](const Kept& a, const Kept& b) { return a.capacity < b.capacity; });
        if (smallest == m_kept.end() || smallest->capacity >= *capacity)
            return data;
        const Kept evicted = *smallest;
        *smallest = Kept{data, *capacity};
        *capacity = evicted.capacity;
        return evicted.data;
    }

    // The kept block with the most room that fits within `room`, for its pages to be
    // moved into a new block; null when none does.
    void* TakeLargestWithin(size_t room, size_t* capacity)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto best = m_kept.end();
        for (auto k = m_kept.begin(); k != m_kept.end(); ++k)
            if (k->capacity <= room && (best == m_kept.end() || k->capacity > best->capacity))
                best = k;
        if (best == m_kept.end())
            return nullptr;
        void* data = best->data;
        *capacity = best->capacity;
        m_kept.erase(best);
        return data;
    }

    void ReleaseAll()
    {
        std::vector<Kept> kept;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            kept.swap(m_kept);
        }
        for (const Kept& k : kept)
            ReleaseLarge(k.data, k.capacity);
    }

private:
    struct Kept {
        void* data;
        size_t capacity;
    };
    std::mutex m_mutex;
    std::vector<Kept> m_kept;
};

LargeBlockCache& Cache()
{
    static LargeBlockCache* cache = new LargeBlockCache;  // outlives every static CDib
    return *cache;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLarge = false;  // AddressSanitizer sees only blocks of the allocator
#else
constexpr bool kMapLarge = true;
#endif

size_t RoundUp(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// A fresh large block straight from the kernel, which hands its pages over zeroed, so
// that they are not cleared twice; on a huge-page boundary, with room to grow by a
// quarter: each merge step's preview is a little larger than the last, and a kept block
// with that room serves the next one. Room never touched costs address space only.
void* MapLarge(size_t bytes, size_t* capacity)
{
    const size_t room = RoundUp(bytes + bytes / 4, kHugePage);
    void* raw = mmap(nullptr, room + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + room + kHugePage;
    if (end > aligned + room)
        munmap(reinterpret_cast<void*>(aligned + room), end - (aligned + room));
    void* data = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // The advice changes speed, never content.
    madvise(data, room, MADV_HUGEPAGE);
#endif
    *capacity = room;
    return data;
}

// A fresh block whose first pages are those of a kept block too small for the request,
// moved rather than faulted in anew: a preview panorama grows a little at every merge
// step, and on a virtual machine a fresh page costs far more than filling it. Sets
// *moved to the bytes that hold an earlier owner's contents.
void* MapLargeReusing(size_t bytes, size_t* capacity, size_t* moved)
{
    *moved = 0;
    void* data = MapLarge(bytes, capacity);
    if (!data)
        return nullptr;
    size_t keptCapacity = 0;
    void* kept = Cache().TakeLargestWithin(*capacity, &keptCapacity);
    if (!kept)
        return data;
    // Both start on a huge-page boundary, so whole huge pages move as they are.
    if (mremap(kept, keptCapacity, keptCapacity, MREMAP_MAYMOVE | MREMAP_FIXED, data) == MAP_FAILED)
        munmap(kept, keptCapacity);
    else
        *moved = keptCapacity;
    return data;
}

void ReleaseLarge(void* data, size_t capacity)
{
    if (!data)
        return;
    if (kMapLarge)
        munmap(data, capacity);
    else
        std::free(data);
}

void* AllocateData(short flags, size_t bytes, size_t* capacity)
{
    const bool zero = flags & GMEM_ZEROINIT;
    *capacity = bytes;
    if (bytes < kLargeBlock)
        return zero ? std::calloc(1, bytes) : std::malloc(bytes);
    void* data = Cache().Take(bytes, capacity);
    if (!data && kMapLarge) {
        size_t moved = 0;
        data = MapLargeReusing(bytes, capacity, &moved);
        if (data && zero)
            std::memset(data, 0, std::min(bytes, moved));
        return data;
    }
    if (!data) {
        if (posix_memalign(&data, kHugePage, bytes) != 0)
            return nullptr;
#ifdef MADV_HUGEPAGE
        madvise(data, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    }
    if (zero)
        std::memset(data, 0, bytes);
    return data;
}

void FreeData(void* data, size_t capacity)
{
    if (capacity < kLargeBlock) {
        std::free(data);
        return;
    }
    void* released = Cache().Keep(data, &capacity);
    ReleaseLarge(released, capacity);
}

// The in-memory files behind uniform blocks, one per byte value, each as long as the
// largest block asked of it so far. The files only ever grow, so what a mapping shows
// of them stays the value.
class UniformSources {
public:
    void* Map(size_t bytes, unsigned char byte)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Source& source = m_sources[byte];
        if (source.fd < 0)
            source.fd = memfd_create("qlengine-uniform", MFD_CLOEXEC);
        if (source.fd < 0 || !Grow(source, bytes, byte))
            return nullptr;
        void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, source.fd, 0);
        return data == MAP_FAILED ? nullptr : data;
    }

    void ReleaseAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [byte, source] : m_sources)
            if (source.fd >= 0)
                close(source.fd);
        m_sources.clear();
    }

private:
    struct Source {
        int fd = -1;
        size_t size = 0;
    };

    static bool Grow(Source& source, size_t bytes, unsigned char byte)
    {
        if (bytes <= source.size)
            return true;
        if (ftruncate(source.fd, off_t(bytes)) != 0)
            return false;
        // A small chunk, written again and again: a large one would itself be fresh
        // memory to fault in.
        unsigned char chunk[size_t(16) << 10];
        std::memset(chunk, byte, sizeof chunk);
        for (size_t at = source.size; at < bytes;) {
            const ssize_t written = pwrite(source.fd, chunk, std::min(sizeof chunk, bytes - at), off_t(at));
            if (written <= 0)
                return false;
            at += size_t(written);
        }
        source.size = bytes;
        return true;
    }

    std::mutex m_mutex;
    std::map<unsigned char, Source> m_sources;
};

UniformSources& Uniform()
{
    static UniformSources* sources = new UniformSources;  // outlives every static CDib
    return *sources;
}

}  // namespace

void GlobalAllocFailAfter(int n)
{
    g_failCountdown = n > 0 ? n : 0;
}

void GlobalReleaseKept()
{
    Cache().ReleaseAll();
    Uniform().ReleaseAll();
}

namespace {

// A block of the allocator, the injected failures aside.
HGLOBAL AllocateBlock(short flags, unsigned long size)
{
    auto* block = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock)));
    if (!block)
        return 0;
    // A zero-sized block still gets a distinct data pointer.
    size_t bytes = size ? size : 1;
    block->data = AllocateData(flags, bytes, &block->capacity);
    if (!block->data) {
        std::free(block);
        return 0;
    }
    block->size = size;
    block->uniform = false;
    return reinterpret_cast<HGLOBAL>(block);
}

}  // namespace

HGLOBAL GlobalAlloc(short flags, unsigned long size)
{
    return InjectedFailure() ? 0 : AllocateBlock(flags, size);
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (handle) {
        auto* block = reinterpret_cast<GlobalBlock*>(handle);
        if (block->uniform)
            munmap(block->data, block->capacity);
        else
            FreeData(block->data, block->capacity);
        std::free(block);
    }
    return 0;
}

HGLOBAL GlobalAllocUniform(unsigned long size, unsigned char byte)
{
    // AddressSanitizer sees only blocks of the allocator, and a system without in-memory
    // files still has those: an ordinary block, filled.
    auto ordinary = [&] {
        const HGLOBAL handle = AllocateBlock(GMEM_MOVEABLE, size);
        if (handle)
            std::memset(GlobalLock(handle), byte, size);
        return handle;
    };
    if (InjectedFailure())
        return 0;
    if (!kMapLarge)
        return ordinary();
    auto* block = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock)));
    if (!block)
        return 0;
    const size_t bytes = size ? size : 1;
    block->data = Uniform().Map(bytes, byte);
    if (!block->data) {
        std::free(block);
        return ordinary();
    }
    block->size = size;
    block->capacity = bytes;
    block->uniform = true;
    return reinterpret_cast<HGLOBAL>(block);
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
