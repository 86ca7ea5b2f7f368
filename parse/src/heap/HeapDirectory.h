// The directory of a VKF heap in memory: a u16 count and 10-byte entries (tag, length, offset)
// after the data area. Every operation but the two entry primitives and the attach first brings
// the directory to little-endian order; the handle's order bit says which order it is in.
#pragma once

#include <cstdint>

#include "stream/Status.h"

struct qlHeapDirectory {
    uint8_t* directory;   // the count word
    uint32_t dataLength;  // the data area's length, which is the directory's offset
    uint8_t order;        // 1 while big-endian, 0 while little-endian
};

struct qlHeapEntryInfo {
    uint16_t id;       // tag & 0x3FFF
    uint16_t storage;  // tag & 0xC000
    uint32_t length;
    uint32_t offset;  // from the heap start
};

namespace qlheap {
constexpr uint16_t kIdMask = 0x3FFF;
constexpr uint16_t kStorageMask = 0xC000;
constexpr uint16_t kInEntry = 0x4000;
constexpr uint16_t kEmptyId = 0;
constexpr uint16_t kFreeId = 1;
constexpr uint32_t kEntrySize = 10;

inline bool isInEntry(uint16_t tag)
{
    return (tag & kInEntry) != 0;
}
}  // namespace qlheap

uint32_t qlHeapTableSize(uint16_t n);

uint16_t qlHeapDirCount(const qlHeapDirectory* h);

// Entry i counts from 1; read as little-endian words.
void qlHeapDirReadEntry(const uint8_t* directory, uint16_t i, uint16_t* tag, uint32_t* length, uint32_t* offset);
void qlHeapDirWriteEntry(uint8_t* directory, uint16_t i, uint16_t tag, uint32_t length, uint32_t offset,
                         uint8_t order);
void qlHeapDirSetByteOrder(qlHeapDirectory* h, uint8_t order);
qlInternalStatus qlHeapDirAttach(qlHeapDirectory* h, uint8_t currentOrder, uint8_t wantedOrder, uint32_t expectedSize);
void qlHeapDirInit(uint8_t* directory, uint16_t n, uint32_t dataLength, qlHeapDirectory* h);
void qlHeapDirGetEntry(qlHeapDirectory* h, uint16_t i, qlHeapEntryInfo* descriptor);
// tagSet: a count m followed by m ids; only the low 14 bits are compared.
qlInternalStatus qlHeapDirFind(qlHeapDirectory* h, uint16_t firstIndex, const uint16_t* tagSet, uint16_t* foundIndex,
                               qlHeapEntryInfo* descriptor);
void qlHeapDirSetEntry(qlHeapDirectory* h, uint16_t i, const qlHeapEntryInfo* descriptor);
qlInternalStatus qlHeapDirValidate(qlHeapDirectory* h, uint32_t dataLength);
qlInternalStatus qlHeapDirFindLargestFree(qlHeapDirectory* h, uint16_t* foundIndex, qlHeapEntryInfo* descriptor);
qlInternalStatus qlHeapDirAllocate(qlHeapDirectory* h, uint32_t length, uint16_t* foundIndex,
                                   qlHeapEntryInfo* descriptor);
qlInternalStatus qlHeapDirAllocateInEntry(qlHeapDirectory* h, uint32_t length, uint16_t* foundIndex,
                                          qlHeapEntryInfo* descriptor);
