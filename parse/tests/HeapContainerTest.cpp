// Reading records out of heaps by request lists, on well-formed and broken heaps, and merging new
// records into a new "JPGM" heap.
#include <gtest/gtest.h>

#include <cstring>

#include "VkfHeapWriter.h"
#include "heap/ByteAccess.h"
#include "heap/HeapContainer.h"
#include "memory/qlHandleMemory.h"

using namespace qltest;

namespace {

// A heap image in a handle-memory block, as the library holds them.
class HeapImage {
public:
    // Copies the heap into a block from the library's own allocator and describes it as a bare
    // heap: no file header comes first, so image and heapData point to the same byte. byteOrder is
    // 1 for big-endian and 0 for little-endian.
    HeapImage(const Bytes& heap, Endian order)
    {
        block_ = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(heap.size())));
        std::memcpy(block_, heap.data(), heap.size());
        descriptor_.image = block_;
        descriptor_.heapData = block_;
        descriptor_.heapLength = static_cast<uint32_t>(heap.size());
        descriptor_.byteOrder = order == Endian::Big ? 1 : 0;
        descriptor_.version = 0x00010002;
    }
    // The block belongs to this object, so a descriptor taken from it is valid only while the
    // HeapImage lives.
    ~HeapImage() { qlFreeMem(block_); }
    const qlPropHeapObject& descriptor() const { return descriptor_; }
    Bytes bytes() const { return Bytes(block_, block_ + descriptor_.heapLength); }

private:
    uint8_t* block_;
    qlPropHeapObject descriptor_{};
};

// Builds a request for reading. The second field starts at 0 and is the result flag the tests read
// back as found; type 0 with no destination closes a level of the list.
qlHeapRequest req(uint16_t type, void* destination = nullptr, uint32_t size = 0)
{
    return qlHeapRequest{type, 0, destination, size};
}

std::string longText(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(HeapWalkTest, RequestsCopyCutAndConvertRecords)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        VkfHeapWriter sub(order);
        sub.u32s(0x1805, {123456});
        VkfHeapWriter heap(order);
        // The 0x1033 record has seven bytes, three 16-bit values and one byte over, and 0x0085 has
        // 70000 bytes, more than the 65535 that fit in 16 bits.
        heap.text(0x0810, longText(63))
            .bytes(0x1033, order == Endian::Big ? Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xEE}
                                                 : Bytes{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xEE})
            .u32s(0x1803, {0x00020000, floatBits(2.5f)})
            .subHeap(0x3002, sub)
            .bytes(0x0085, Bytes(70000, 0x5A));
        HeapImage image(heap.build(), order);
        const Bytes before = image.bytes();

        char cut[32], tiny[3];
        uint16_t shorts[4] = {};
        void* copy = nullptr;
        void* bigCopy = nullptr;
        uint32_t sub1805 = 0;
        // The list mirrors the nesting: a sub-heap request opens a level and req(0) closes it. The
        // requests under 0x2804, which this heap lacks, must be skipped up to their req(0) so that
        // 0x3002 is again looked up in the root. A size of 0 with a pointer's address asks for an
        // allocated copy, and no destination at all asks only whether the record is there and how
        // long it is.
        qlHeapRequest list[] = {
            req(0x0810, cut, 32), req(0x0810, tiny, 3), req(0x1033, shorts, 8), req(0x1803, &copy, 0),
            req(0x2804), req(0x0815, cut, 32), req(0),  // absent sub-heap
            req(0x3002), req(0x1805, &sub1805, 4), req(0), req(0x0085, &bigCopy, 0), req(0x0085), req(0),
        };
        ASSERT_EQ(qlParseHeapObject(image.descriptor(), list), 0);
        // Text too long for its buffer ends in dots: 28 characters, three dots and the terminator
        // fill the 32 bytes.
        EXPECT_EQ(std::string(cut, 28) + "...", std::string(cut)) ;
        EXPECT_EQ(list[0].size, 32u);
        // Three bytes leave no room for dots or a terminator, so the buffer is compared as raw
        // bytes.
        EXPECT_EQ(0, std::memcmp(tiny, "abc", 3));
        EXPECT_EQ(list[1].size, 3u);
        EXPECT_EQ(shorts[0], 0x1234);
        EXPECT_EQ(shorts[2], 0x9ABC);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(shorts)[6], 0xEE) << "the odd byte stays as stored";
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(static_cast<uint32_t*>(copy)[0], 0x00020000u);
        qlFreeMem(copy);
        EXPECT_EQ(list[4].found, 0);
        EXPECT_EQ(list[5].found, 0);
        EXPECT_EQ(list[7].found, 1);
        EXPECT_EQ(sub1805, 123456u);
        EXPECT_EQ(list[10].found, 1);
        EXPECT_EQ(list[10].size, 70000u);
        EXPECT_EQ(bigCopy, nullptr) << "records past 0xFFFF bytes are not copied";
        EXPECT_EQ(list[11].size, 70000u);
        EXPECT_EQ(image.bytes(), before) << "the heap image is never converted in place";
    }
}

TEST(HeapWalkTest, BrokenHeapsAreInconsistentAndLeaveTheImageAlone)
{
    VkfHeapWriter good;
    good.text(0x0815, "abc").u16s(0x1010, {1, 2});
    const Bytes valid = good.build();
    // Patches one 32-bit field in a copy of the valid heap, so a case differs from it in a single
    // place.
    auto with = [&](size_t at, uint32_t value) {
        Bytes b = valid;
        qlStore32(b.data() + at, value, false);
        return b;
    };
    const uint32_t D = qlLoad32(valid.data() + valid.size() - 4, false);
    // From D the directory holds a 2-byte count and 10-byte entries of tag, length and offset. So
    // D + 2 + 2 is the first entry's length and D + 2 + 10 + 6 the second entry's offset. An
    // offset of size - 5 leaves one byte before the 4-byte trailer, too few for the count.
    const struct {
        const char* name;
        Bytes heap;
    } cases[] = {
        {"shorter than a trailer", Bytes{1, 2, 3}},
        {"directory past the end", with(valid.size() - 4, static_cast<uint32_t>(valid.size()))},
        {"directory offset at the very end", with(valid.size() - 4, static_cast<uint32_t>(valid.size() - 5))},
        {"count larger than the heap", [&] { Bytes b = valid; qlStore16(b.data() + D, 5000, false); return b; }()},
        {"record past the data area", with(D + 2 + 2, 100)},
        {"records that overlap", with(D + 2 + 10 + 6, 1)},
    };
    for (const auto& c : cases) {
        HeapImage image(c.heap, Endian::Little);
        const Bytes before = image.bytes();
        char text[8];
        qlHeapRequest list[] = {req(0x0815, text, 8), req(0)};
        EXPECT_EQ(qlParseHeapObject(image.descriptor(), list), 0x0400002D) << c.name;
        EXPECT_EQ(image.bytes(), before) << c.name;
    }

    // A present sub-heap of no bytes is no heap.
    VkfHeapWriter outer;
    outer.bytes(0x3002, {});
    HeapImage image(outer.build(), Endian::Little);
    uint32_t value = 0;
    // Unlike the absent sub-heap in the test of well-formed heaps, one that is present but empty
    // fails the whole parse.
    qlHeapRequest list[] = {req(0x3002), req(0x1805, &value, 4), req(0), req(0)};
    EXPECT_EQ(qlParseHeapObject(image.descriptor(), list), 0x0400002D);
}

// Every record of a heap: {type, data}, nested sub-heaps flattened with their parent's type.
std::vector<std::pair<uint16_t, Bytes>> recordsOf(const uint8_t* heap, uint32_t length, bool big)
{
    std::vector<std::pair<uint16_t, Bytes>> out;
    const uint32_t D = qlLoad32(heap + length - 4, big);
    const uint16_t n = qlLoad16(heap + D, big);
    for (uint16_t i = 0; i < n; ++i) {
        const uint8_t* e = heap + D + 2 + 10 * i;
        const uint16_t tag = qlLoad16(e, big);
        // Ids 0 and 1 mark empty slots and free space, which hold no record.
        if ((tag & 0x3FFF) <= 1)
            continue;
        // In-entry data has no stored length here, so all eight bytes after the tag are compared,
        // padding included.
        if (tag & 0x4000) {
            out.push_back({static_cast<uint16_t>(tag & 0x3FFF), Bytes(e + 2, e + 10)});
        } else {
            const uint32_t len = qlLoad32(e + 2, big), off = qlLoad32(e + 6, big);
            out.push_back({static_cast<uint16_t>(tag & 0x3FFF), Bytes(heap + off, heap + off + len)});
        }
    }
    // Sorting makes the comparison independent of the order in which a merge writes the entries.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(HeapMergeTest, AnEmptyListCarriesEveryRecordOver)
{
    VkfHeapWriter heap(Endian::Big);
    heap.text(0x0815, "image type text").u32s(0x1803, {1, 2}).inEntry(0x1010, {9, 8, 7, 6});
    HeapImage image(heap.build(), Endian::Big);
    qlPropHeapObject source = image.descriptor();
    qlHeapRequest list[] = {req(0)};
    qlPropHeapObject out{};
    ASSERT_EQ(qlParseMergePropertiesIntoHeapObject(&source, list, &out), 0);
    EXPECT_EQ(std::string(out.heapType), "JPGM");
    EXPECT_EQ(out.byteOrder, 1);
    EXPECT_EQ(0, std::memcmp(out.image, "MM", 2));
    EXPECT_EQ(recordsOf(out.heapData, out.heapLength, true), recordsOf(source.heapData, source.heapLength, true));
    qlParseFreeHeapObject(out);
}

TEST(HeapMergeTest, NewRecordsReplaceJoinAndLiveInTheirEntriesWhenSmall)
{
    VkfHeapWriter sub;
    sub.u32s(0x1805, {5});
    VkfHeapWriter heap;
    heap.text(0x0815, "old text that is long").subHeap(0x3002, sub);
    HeapImage image(heap.build(), Endian::Little);
    qlPropHeapObject source = image.descriptor();

    char newText[] = "new text, also long";
    uint16_t six[3] = {1, 2, 3};
    uint32_t serial = 77;
    // The second field is 1 for a record to include. Naming 0x3002 without data joins its existing
    // records: 0x180B is added there and 0x1805 stays. The first type 0 closes the sub-heap, the
    // second the root, where 0x1817 is marked 0 and dropped.
    qlHeapRequest list[] = {
        {0x0815, 1, newText, sizeof newText}, {0x1026, 1, six, 6},       {0x3002, 1, nullptr, 0},
        {0x180B, 1, &serial, 4},              {0, 0, nullptr, 0},        {0x1817, 0, &serial, 4},
        {0, 0, nullptr, 0},
    };
    qlPropHeapObject out{};
    ASSERT_EQ(qlParseMergePropertiesIntoHeapObject(&source, list, &out), 0);

    char text[32] = {};
    uint16_t got6[3] = {};
    uint32_t got1805 = 0, got180B = 0, got1817 = 0;
    qlHeapRequest read[] = {req(0x0815, text, 32), req(0x1026, got6, 6), req(0x3002), req(0x1805, &got1805, 4),
                            req(0x180B, &got180B, 4), req(0), req(0x1817, &got1817, 4), req(0)};
    ASSERT_EQ(qlParseHeapObject(out, read), 0);
    EXPECT_STREQ(text, newText);
    EXPECT_EQ(got6[2], 3);
    EXPECT_EQ(got1805, 5u);
    EXPECT_EQ(got180B, 77u);
    EXPECT_EQ(read[6].found, 0) << "entries not included are left out";
    qlParseFreeHeapObject(out);

    // Without a source: a 6-byte record lives in its entry and adds no data-area bytes.
    qlHeapRequest small[] = {{0x1026, 1, six, 6}, {0, 0, nullptr, 0}};
    ASSERT_EQ(qlParseMergePropertiesIntoHeapObject(nullptr, small, &out), 0);
    EXPECT_EQ(qlLoad32(out.heapData + out.heapLength - 4, false), 0u);
    // The whole heap is the 2-byte count, one 10-byte entry and the 4-byte trailer, 16 bytes, with
    // the directory at offset 0.
    EXPECT_EQ(out.heapLength, 10u + 6u);
    EXPECT_EQ(out.version, 0x00010002u);
    qlParseFreeHeapObject(out);
}

}  // namespace
