/*
 * Collects records in memory and serialises them as a heap: record data first, then a directory,
 * then the directory's offset in the last four bytes. A sub-heap is built when it is added and
 * stored as plain data, so later changes to the child do not reach the parent. Offsets count from
 * the start of their own heap, which lets vkfHeapImage put a header in front without adjusting
 * them.
 */
#include "VkfHeapWriter.h"

#include <bit>
#include <stdexcept>

namespace qltest {

VkfHeapWriter& VkfHeapWriter::bytes(uint16_t type, Bytes data)
{
    records_.push_back({type, std::move(data), false});
    return *this;
}

VkfHeapWriter& VkfHeapWriter::text(uint16_t type, std::string_view value)
{
    Bytes data(value.begin(), value.end());
    data.push_back(0);
    return bytes(type, std::move(data));
}

VkfHeapWriter& VkfHeapWriter::u16s(uint16_t type, const std::vector<uint16_t>& values)
{
    ByteWriter w(order_);
    for (uint16_t v : values)
        w.u16(v);
    return bytes(type, w.take());
}

VkfHeapWriter& VkfHeapWriter::u32s(uint16_t type, const std::vector<uint32_t>& values)
{
    ByteWriter w(order_);
    for (uint32_t v : values)
        w.u32(v);
    return bytes(type, w.take());
}

VkfHeapWriter& VkfHeapWriter::inEntry(uint16_t type, Bytes data)
{
    if (data.size() > 8)
        throw std::invalid_argument("in-entry data holds at most 8 bytes");
    // These 8 bytes take the place of an entry's length and offset, so shorter data is padded to
    // keep the entry at 10 bytes.
    data.resize(8, 0);
    records_.push_back({static_cast<uint16_t>(type | 0x4000), std::move(data), true});
    return *this;
}

VkfHeapWriter& VkfHeapWriter::subHeap(uint16_t type, const VkfHeapWriter& child)
{
    if (child.order_ != order_)
        throw std::invalid_argument("a sub-heap shares its parent's byte order");
    return bytes(type, child.build());
}

VkfHeapWriter& VkfHeapWriter::freeSpace(uint32_t length)
{
    return bytes(1, Bytes(length, 0));
}

VkfHeapWriter& VkfHeapWriter::emptySlot()
{
    records_.push_back({0, Bytes(8, 0), true});
    return *this;
}

// The text "AB" alone gives 3 data bytes, a directory at 3 (2-byte count, 10-byte entry) and the
// closing offset 3, 19 bytes in all.
Bytes VkfHeapWriter::build() const
{
    ByteWriter out(order_);
    std::vector<uint32_t> offsets;
    for (const Record& r : records_) {
        // In-entry records get an offset too, though unused, so that offsets[i] belongs to
        // records_[i].
        offsets.push_back(static_cast<uint32_t>(out.size()));
        if (!r.inEntry)
            out.bytes(r.data);
    }
    const auto directory = static_cast<uint32_t>(out.size());
    out.u16(static_cast<uint16_t>(records_.size()));
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        out.u16(r.tag);
        if (r.inEntry) {
            out.bytes(r.data);
        } else {
            out.u32(static_cast<uint32_t>(r.data.size()));
            out.u32(offsets[i]);
        }
    }
    out.u32(directory);
    return out.take();
}

Bytes vkfHeader(Endian order, std::string_view heapType, uint32_t version, uint32_t headerLength)
{
    if (heapType.size() != 4)
        throw std::invalid_argument("heap types have four characters");
    ByteWriter w(order);
    w.text(order == Endian::Little ? "II" : "MM");
    w.u32(headerLength);
    w.text("HEAP");
    w.text(heapType);
    w.u32(version);
    w.zeros(8);
    // The fields above take 2 + 4 + 4 + 4 + 4 + 8 = 26 bytes; the test keeps the unsigned
    // subtraction from wrapping.
    if (headerLength > 26)
        w.zeros(headerLength - 26);
    return w.take();
}

Bytes vkfHeapImage(const VkfHeapWriter& heap, std::string_view heapType, uint32_t version)
{
    return concat({vkfHeader(heap.order(), heapType, version), heap.build()});
}

uint32_t floatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

std::vector<uint16_t> recordWords(size_t count, std::initializer_list<std::pair<size_t, uint16_t>> set)
{
    std::vector<uint16_t> w(count, 0);
    // Each position must be below count; of two pairs for one position the later wins.
    for (const auto& [at, value] : set)
        w[at] = value;
    return w;
}

}  // namespace qltest
