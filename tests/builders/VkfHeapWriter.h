// Writes VKF heaps the way the camera lays them out: record data packed from offset 0, then the
// directory (a u16 count and 10-byte entries of tag, length and offset), then the directory's
// offset in the last four bytes. Sub-heaps are whole heaps inside a record.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "ByteWriter.h"

namespace qltest {

class VkfHeapWriter {
public:
    explicit VkfHeapWriter(Endian order = Endian::Little) : order_(order) {}

    VkfHeapWriter& bytes(uint16_t type, Bytes data);
    // The text and its terminating zero.
    VkfHeapWriter& text(uint16_t type, std::string_view value);
    // Element arrays are stored in the heap's byte order.
    VkfHeapWriter& u16s(uint16_t type, const std::vector<uint16_t>& values);
    VkfHeapWriter& u32s(uint16_t type, const std::vector<uint32_t>& values);
    // Data kept in the entry's own 8 bytes (storage bit 0x4000); shorter data is zero-padded.
    VkfHeapWriter& inEntry(uint16_t type, Bytes data);
    VkfHeapWriter& subHeap(uint16_t type, const VkfHeapWriter& child);
    // A free-space record (id 1) over unused data-area bytes.
    VkfHeapWriter& freeSpace(uint32_t length);
    // An empty directory slot (tag 0).
    VkfHeapWriter& emptySlot();

    Endian order() const { return order_; }
    size_t recordCount() const { return records_.size(); }
    Bytes build() const;

private:
    struct Record {
        uint16_t tag;
        Bytes data;
        bool inEntry;
    };
    Endian order_;
    std::vector<Record> records_;
};

// The 26-byte header: byte-order mark, header length, "HEAP", heap type, version, 8 zero bytes.
// A record of `count` 16-bit words, zero but for the (index, value) pairs given.
std::vector<uint16_t> recordWords(size_t count, std::initializer_list<std::pair<size_t, uint16_t>> set);

Bytes vkfHeader(Endian order, std::string_view heapType, uint32_t version, uint32_t headerLength = 26);

// Header followed by the heap: a whole "KMDR" heap file, or the heap image of a JPEG APP0 ("JPGM")
// or of a TIFF-based RAW file ("TIFP").
Bytes vkfHeapImage(const VkfHeapWriter& heap, std::string_view heapType, uint32_t version = 0x00010002);

uint32_t floatBits(float value);

}  // namespace qltest
