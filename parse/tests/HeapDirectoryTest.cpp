// The heap directory codec: byte-order flips, lookups, tiling checks and space reservation.
#include <gtest/gtest.h>

#include <cstring>

#include "VkfHeapWriter.h"
#include "heap/ByteAccess.h"
#include "heap/HeapDirectory.h"

using namespace qltest;

namespace {

// A directory of n entries in little-endian order, entries given as {tag, length, offset}.
struct Entry {
    uint16_t tag;
    uint32_t length;
    uint32_t offset;
};

Bytes directoryOf(std::initializer_list<Entry> entries)
{
    // The count takes 2 bytes and each entry 10: tag at 0, length at 2, offset at 6.
    Bytes d(2 + 10 * entries.size());
    qlStore16(d.data(), static_cast<uint16_t>(entries.size()), false);
    size_t i = 0;
    for (const Entry& e : entries) {
        uint8_t* p = d.data() + 2 + 10 * i++;
        qlStore16(p, e.tag, false);
        qlStore32(p + 2, e.length, false);
        qlStore32(p + 6, e.offset, false);
    }
    return d;
}

TEST(HeapDirectoryTest, FlipToBigEndianAndBackIsByteIdenticalAndSparesInEntryData)
{
    VkfHeapWriter heap(Endian::Big);
    heap.u32s(0x1803, {0x00020000, 7}).inEntry(0x1010, {1, 2, 3, 4, 5, 6, 7, 8}).text(0x0815, "type");
    const Bytes image = heap.build();
    const uint32_t D = qlLoad32(image.data() + image.size() - 4, true);
    // The directory runs from D up to the 4-byte trailer, and D is also the length of the data
    // area before it.
    Bytes dir(image.begin() + D, image.end() - 4);
    const Bytes original = dir;

    qlHeapDirectory h{dir.data(), D, 0};
    // Attaching a big-endian directory turns its numbers to host order in place, which is why the
    // test works on dir and keeps original for the comparison.
    ASSERT_EQ(qlHeapDirAttach(&h, 1, 0, static_cast<uint32_t>(dir.size())), 0);
    qlHeapEntryInfo info{};
    qlHeapDirGetEntry(&h, 1, &info);
    EXPECT_EQ(info.id, 0x1803);
    EXPECT_EQ(info.length, 8u);
    qlHeapDirGetEntry(&h, 2, &info);
    EXPECT_EQ(info.storage, 0x4000);
    EXPECT_EQ(info.length, 8u);
    // In-entry data starts right after its tag: entry 2 begins at D + 12, so its data is at D +
    // 14, which is 10 * 2 - 6.
    EXPECT_EQ(info.offset, D + 10 * 2 - 6);
    EXPECT_EQ(0, std::memcmp(dir.data() + 2 + 10 + 2, "\1\2\3\4\5\6\7\10", 8));
    qlHeapDirSetByteOrder(&h, 1);
    EXPECT_EQ(dir, original);
    // The size must match the count exactly; room for one more entry is refused. The flip back
    // above matters here, since attach reads the count as big-endian again.
    EXPECT_EQ(qlHeapDirAttach(&h, 1, 0, static_cast<uint32_t>(dir.size()) + 10), qlstatus::kBadDirectory);
}

TEST(HeapDirectoryTest, LookupComparesFourteenBitsAndEmptySetsMatchNothing)
{
    Bytes dir = directoryOf({{0x1803, 8, 0}, {0x4000 | 0x1010, 0, 0}});
    qlHeapDirectory h{dir.data(), 8, 0};
    // The first element counts the ids that follow. Only the low 14 bits are compared, so 0x8000 |
    // 0x1010 finds the entry tagged 0x4000 | 0x1010. Indexes start at 1.
    const uint16_t set[] = {2, 0x9999, 0x8000 | 0x1010};
    uint16_t index = 0;
    qlHeapEntryInfo info{};
    ASSERT_EQ(qlHeapDirFind(&h, 1, set, &index, &info), 0);
    EXPECT_EQ(index, 2);
    const uint16_t none[] = {0};
    EXPECT_EQ(qlHeapDirFind(&h, 1, none, &index, &info), qlstatus::kNotFound);
    const uint16_t first[] = {1, 0x1803};
    EXPECT_EQ(qlHeapDirFind(&h, 2, first, &index, &info), qlstatus::kNotFound) << "search starts at index 2";
}

TEST(HeapDirectoryTest, ValidationWantsRecordsThatTileTheDataArea)
{
    // Records must cover the data area from 0 to its end without gap or overlap, in any entry
    // order; a free-space entry (id 1) counts as cover. In-entry records are left out, whatever
    // their length and offset fields hold.
    const struct {
        const char* name;
        Bytes dir;
        uint32_t dataLength;
        qlInternalStatus expected;
    } cases[] = {
        {"tiled in any order", directoryOf({{0x0815, 6, 10}, {0x1803, 10, 0}}), 16, 0},
        {"one-byte gap", directoryOf({{0x1803, 10, 0}, {0x0815, 5, 11}}), 16, qlstatus::kBadDirectory},
        {"gap under free space", directoryOf({{0x1803, 10, 0}, {1, 1, 10}, {0x0815, 5, 11}}), 16, 0},
        {"one-byte overlap", directoryOf({{0x1803, 10, 0}, {0x0815, 6, 9}}), 16, qlstatus::kBadDirectory},
        {"past the data area", directoryOf({{0x1803, 17, 0}}), 16, qlstatus::kBadDirectory},
        {"short of the end", directoryOf({{0x1803, 15, 0}}), 16, qlstatus::kBadDirectory},
        {"in-entry and empty records hold no data", directoryOf({{0x4000 | 0x10, 0xFFFF, 0xFFFF}, {0, 0, 0}}), 0, 0},
        {"no entries, no data", directoryOf({}), 0, 0},
        {"no entries, some data", directoryOf({}), 4, qlstatus::kBadDirectory},
    };
    for (const auto& c : cases) {
        Bytes dir = c.dir;
        qlHeapDirectory h{dir.data(), c.dataLength, 0};
        EXPECT_EQ(qlHeapDirValidate(&h, c.dataLength), c.expected) << c.name;
    }
}

TEST(HeapDirectoryTest, ReservingSpaceSplitsTheLargestFreeRecord)
{
    Bytes dir(qlHeapTableSize(3));
    qlHeapDirectory h{};
    qlHeapDirInit(dir.data(), 3, 100, &h);
    uint16_t index = 0;
    qlHeapEntryInfo slot{};
    // A reserved slot keeps the free-space tag until the caller names the record.
    auto reserve = [&](uint32_t length, uint16_t id) {
        // The call returns the slot and its place but leaves it unnamed, so the entry is written
        // again under the record's id. Without that the next reservation could take the same
        // bytes.
        const qlInternalStatus s = qlHeapDirAllocate(&h, length, &index, &slot);
        if (s == 0) {
            slot.id = id;
            qlHeapDirSetEntry(&h, index, &slot);
        }
        return s;
    };
    // The free space shrinks from 100 to 60, then 10, then nothing, so the offsets come out as 0,
    // 40 and 90.
    ASSERT_EQ(reserve(40, 0x0815), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(slot.offset, 0u);
    EXPECT_EQ(slot.length, 40u);
    ASSERT_EQ(reserve(50, 0x0816), 0);
    EXPECT_EQ(slot.offset, 40u);
    // Two slots hold records, the third the last 10 free bytes: an exact fit needs no slot.
    ASSERT_EQ(reserve(10, 0x0817), 0);
    EXPECT_EQ(slot.offset, 90u);
    EXPECT_EQ(qlHeapDirValidate(&h, 100), 0);

    qlHeapDirInit(dir.data(), 1, 100, &h);
    EXPECT_EQ(qlHeapDirAllocate(&h, 30, &index, &slot), qlstatus::kNoRoom) << "no slot for the remainder";
    EXPECT_EQ(qlHeapDirAllocate(&h, 101, &index, &slot), qlstatus::kNotFound);

    qlHeapDirInit(dir.data(), 2, 100, &h);
    qlHeapEntryInfo wanted{};
    wanted.storage = 0;
    EXPECT_EQ(qlHeapDirAllocateInEntry(&h, 4, &index, &wanted), qlstatus::kInconsistent);
    wanted.storage = 0x4000;
    // An entry has eight bytes for data, so nine do not fit.
    EXPECT_EQ(qlHeapDirAllocateInEntry(&h, 9, &index, &wanted), qlstatus::kNoRoom);
    ASSERT_EQ(qlHeapDirAllocateInEntry(&h, 6, &index, &wanted), 0);
    EXPECT_EQ(index, 1) << "the free record moves to the empty slot";
    qlHeapDirGetEntry(&h, 2, &slot);
    EXPECT_EQ(slot.id, 1);
    // The 100 free bytes stay whole, since in-entry data takes nothing from the data area.
    EXPECT_EQ(slot.length, 100u);
}

}  // namespace
