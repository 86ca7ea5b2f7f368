/*
 * Holds the records one evaluation works on: it allocates three arrays, links them and copies in
 * the driver's sums. Build writes through the pointers unchecked, so Allocate must have returned 0
 * first.
 */
#include "qlP02AwbLists.h"

#include <cstddef>
#include <initializer_list>
#include <new>

#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

template <typename T>
T* Make(int n)
{
    void* block = qlAllocBlock(uint32_t(sizeof(T) * std::size_t(n)));
    if (!block)
        return nullptr;
    T* records = static_cast<T*>(block);
    // Constructing in place gives each record its member defaults, so averages and points start at
    // zero.
    for (int i = 0; i < n; ++i)
        new (records + i) T{};
    return records;
}

}  // namespace

int32_t AwbLists::Allocate()
{
    Free();
    blocks = Make<AwbBlockRecord>(64);
    zones = Make<AwbZoneRecord>(8);
    centre = Make<AwbBlockRecord>(1);
    if (blocks && zones && centre)
        return 0;
    // Whichever arrays were obtained are released, and the pointers are nulled so the destructor
    // does not release them again.
    Free();
    return QL_RAW_NO_MEMORY;
}

void AwbLists::Free()
{
    qlFreeMem(blocks);
    qlFreeMem(zones);
    qlFreeMem(centre);
    blocks = nullptr;
    zones = nullptr;
    centre = nullptr;
}

void AwbLists::Build(const AwbDriverSums& sums)
{
    for (int b = 0; b < 64; ++b) {
        AwbBlockRecord& r = blocks[b];
        r.index = uint16_t(b);
        r.previous = b > 0 ? &blocks[b - 1] : nullptr;
        r.next = b < 63 ? &blocks[b + 1] : nullptr;
        // Block 10 is row 1, column 2: its sums are words 8 to 11 and its count word 34.
        const uint32_t* row = sums.blocks[b / 8];
        const int column = b % 8;
        for (int c = 0; c < 4; ++c)
            r.sums[c] = row[4 * column + c];
        r.count = row[32 + column];
    }
    for (int z = 0; z < 8; ++z) {
        AwbZoneRecord& r = zones[z];
        r.index = uint8_t(z);
        r.previous = z > 0 ? &zones[z - 1] : nullptr;
        r.next = z < 7 ? &zones[z + 1] : nullptr;
        for (int c = 0; c < 4; ++c)
            r.sums[c] = sums.zones[4 * z + c];
        r.count = sums.zones[32 + z];
    }
    *centre = AwbBlockRecord{};
    // Pooling sums and counts weights the centre's later average by pixels.
    for (const int b : {27, 28, 35, 36}) {
        for (int c = 0; c < 4; ++c)
            centre->sums[c] += blocks[b].sums[c];
        centre->count += blocks[b].count;
    }
}

}  // namespace p02
