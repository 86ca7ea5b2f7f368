// Laying out item lists as Exif blocks: exact bytes of small blocks, inline and out-of-line values,
// chained IFDs, sub-IFDs with their counts and footers, both byte orders, and refused lists.
#include <gtest/gtest.h>

#include <cstring>

#include "exif/ExifRequests.h"
#include "exif/ExifSerializer.h"
#include "memory/qlHandleMemory.h"
#include "qlParse.h"
#include "support/ClientStreams.h"

using namespace qltest;
using namespace qlexifitem;

namespace {

// The request struct also serves for reading, so its data pointer is not const and the cast is
// needed. The length is in bytes, not in elements.
qlExifPropRequest value(uint16_t tag, uint16_t type, const void* data, uint32_t length)
{
    return {kValue, tag, type, 0, const_cast<void*>(data), length, 0};
}

// Length and data come before tag and type here, the reverse of value().
qlExifPropRequest item(uint16_t kind, uint32_t length = 0, const void* data = nullptr, uint16_t tag = 0,
                       uint16_t type = 0)
{
    return {kind, tag, type, 0, const_cast<void*>(data), length, 0};
}

// The block's bytes from the TIFF header on.
Bytes tiffOf(const qlExifPropBuffer& b)
{
    // Leaving out the six-byte prefix makes indices into the result equal to TIFF offsets.
    return Bytes(b.tiff, b.tiff + b.tiffLength);
}

uint16_t le16(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t le32(const Bytes& b, size_t at)
{
    return le16(b, at) | uint32_t(le16(b, at + 2)) << 16;
}

// Builds a block and frees it when the test ends.
struct Built {
    // Keeps its own copy of the list because the serializer writes sizes and offsets back into the
    // items, and the tests read them there afterwards.
    explicit Built(std::vector<qlExifPropRequest> list, uint8_t order = 0, uint16_t identifier = 0) : items(list)
    {
        status = qlCreateExifBuffer(items.data(), &buffer, identifier, order);
    }
    ~Built() { qlParseFreeExifBuffer(&buffer); }
    std::vector<qlExifPropRequest> items;
    qlExifPropBuffer buffer{};
    int32_t status = -1;
};

}  // namespace

TEST(ExifSerializer, OneAsciiEntryGivesTheDocumentedBlock)
{
    const char make[] = "A";
    std::vector<qlExifPropRequest> list{value(271, 2, make, 2), item(kEnd)};
    qlExifPropBuffer b{};
    ASSERT_EQ(qlParseCreateExifProperty(list.data(), &b, 0), 0);
    // 6 bytes of prefix, 8 of header, 2 of entry count, 12 of entry and 4 of next-IFD link make
    // 32. The two-byte value sits inside the entry, padded with zeros.
    const Bytes expected{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                         0x0F, 0x01, 2, 0, 2, 0, 0, 0, 'A', 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(qlMemSize(b.data), expected.size());
    EXPECT_EQ(Bytes(b.data, b.data + expected.size()), expected);
    EXPECT_EQ(b.tiff, b.data + 6);
    EXPECT_EQ(+b.tiffLength, expected.size() - 6);
    EXPECT_EQ(+b.ifd0Offset, 8u);
    qlParseFreeExifBuffer(&b);

    // Starts from a fresh list, since the serializer can write into the items it is given. The
    // last argument, 1, changes the prefix. The literal's five characters and its own terminator
    // make up the six bytes compared.
    qlExifPropRequest lossless[] = {value(271, 2, make, 2), item(kEnd)};
    ASSERT_EQ(qlParseCreateExifProperty(lossless, &b, 1), 0);
    EXPECT_EQ(std::memcmp(b.data, "LoLe\0", 6), 0);
    qlParseFreeExifBuffer(&b);
}

TEST(ExifSerializer, ValuesGoInlineUpToFourBytesAndCountByType)
{
    struct Case {
        const char* name;
        uint16_t type;
        uint32_t length;
        uint32_t count;
        bool inlineValue;
    };
    // A length that is no multiple of the element size is cut to whole elements: 5 bytes of shorts
    // count 2, 9 bytes of longs count 2, 12 bytes of srationals count 1. What then fits in four
    // bytes goes into the entry.
    const Case cases[] = {
        {"ascii of 4 bytes", 2, 4, 4, true},   {"ascii of 5 bytes", 2, 5, 5, false},
        {"short of 5 bytes", 3, 5, 2, true},   {"long", 4, 4, 1, true},
        {"two longs", 4, 9, 2, false},         {"rational", 5, 8, 1, false},
        {"srational cut", 10, 12, 1, false},   {"undefined", 7, 3, 3, true},
    };
    const uint8_t bytes[16] = {'a', 'b', 'c', 0, 'e', 'f', 'g', 'h', 9, 10, 11, 12, 13, 14, 15, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b({value(0x0100, c.type, bytes, c.length), item(kEnd)});
        ASSERT_EQ(b.status, 0);
        const Bytes t = tiffOf(b.buffer);
        EXPECT_EQ(le32(t, 8 + 2 + 4), c.count);
        const uint32_t stored = c.count * (c.type == 3 ? 2 : c.type == 4 ? 4 : c.type >= 5 && c.type != 7 ? 8 : 1);
        // A block with one inline entry takes 26 bytes; the five-byte text makes it 31, so no
        // padding follows the last value.
        EXPECT_EQ(t.size(), 8u + 2 + 12 + 4 + (c.inlineValue ? 0 : stored));
        const size_t at = c.inlineValue ? 8 + 2 + 8 : le32(t, 8 + 2 + 8);
        ASSERT_LE(at + stored, t.size());
        // Only the byte types are compared raw; numbers are written in the block's byte order,
        // which need not be the host's.
        if (c.type == 2 || c.type == 7) {
            EXPECT_EQ(Bytes(t.begin() + at, t.begin() + at + stored), Bytes(bytes, bytes + stored));
        }
    }
}

TEST(ExifSerializer, ChainedIfdsArePaddedAndReadBack)
{
    const char odd[] = "five";  // 5 bytes: the data area of IFD0 ends on an odd offset
    const uint32_t width = 640;
    Built b({value(271, 2, odd, 5), item(kNextIfd), value(256, 4, &width, 4), item(kEnd)});
    ASSERT_EQ(b.status, 0);
    const Bytes t = tiffOf(b.buffer);
    // The link to the next IFD follows the single entry, at 8 + 2 + 12 = 22. The data ends at 8 +
    // 18 + 5 = 31, which is rounded up to 32.
    const uint32_t ifd1 = le32(t, 8 + 2 + 12);
    EXPECT_EQ(ifd1, 8u + 18 + 5 + 1) << "one pad byte before the next IFD";
    EXPECT_EQ(ifd1 % 2, 0u);
    uint32_t got = 0;
    qlExifPropRequest read[] = {qlExifKind(QL_EXIF_NEXT_IFD), qlExifRead(256, 4, 4), qlExifKind(QL_EXIF_END)};
    read[1].data = &got;
    ASSERT_EQ(qlParseExifProperty(&b.buffer, read), 0);
    EXPECT_EQ(read[1].found, 1);
    EXPECT_EQ(got, 640u);
}

TEST(ExifSerializer, SubIfdsTakeTheirSizeAsCountOnlyWhenAskedAndCarryTheirFooter)
{
    const uint16_t one = 1;
    // The 0xAA bytes only hold the place that the serializer overwrites with the maker note's
    // offset.
    const uint8_t footer[8] = {'M', 'M', 0, 42, 0xAA, 0xAA, 0xAA, 0xAA};
    const uint16_t iso = 200;
    for (const uint8_t order : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(order ? "big-endian" : "little-endian");
        // In a sub-IFD item a length of 1 is kept as the entry's count, while 0 asks for the size
        // in bytes to be filled in. Each kEndSubIfd closes the innermost open sub-IFD, so the
        // first one, with the footer, ends the maker note.
        Built b({item(kSubIfd, 1, nullptr, 34665, 4), value(34855, 3, &iso, 2),
                 item(kSubIfd, 0, nullptr, 37500, 7), value(25, 3, &one, 2), item(kEndSubIfd, 8, footer),
                 item(kEndSubIfd), item(kEnd)},
                order);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(b.items[0].capacity, 1u) << "the Exif-IFD pointer form keeps its count";
        EXPECT_EQ(b.items[2].capacity, 2u + 12 + 4 + 8) << "the maker note's count is its size";
        EXPECT_EQ(+b.buffer.byteOrder, order);

        // Read back through the walker in the block's own order.
        uint16_t gotIso = 0;
        qlExifPropRequest read[] = {qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665), qlExifRead(34855, 3, 2),
                                    qlExifPropRequest{QL_EXIF_LOCATE, 37500, 0, 0, nullptr, 0, 0},
                                    qlExifKind(QL_EXIF_END)};
        read[1].data = &gotIso;
        ASSERT_EQ(qlParseExifProperty(&b.buffer, read), 0);
        EXPECT_EQ(gotIso, 200);
        ASSERT_EQ(read[2].found, 1);
        const auto noteOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(read[2].data));
        EXPECT_EQ(read[2].capacity, 26u);
        // The footer's last four bytes name the maker note's own offset, in the block's order.
        const uint8_t* f = b.buffer.tiff + noteOffset + 18;
        const uint32_t named = order ? uint32_t(f[4]) << 24 | f[5] << 16 | f[6] << 8 | f[7]
                                     : uint32_t(f[7]) << 24 | f[6] << 16 | f[5] << 8 | f[4];
        EXPECT_EQ(named, noteOffset);
    }
}

TEST(ExifSerializer, ReservedAreasReportTheirOffsets)
{
    const uint32_t length = 10;
    // On input the data pointer carries the number of bytes to reserve, 10. Afterwards it holds
    // the offset of the area: 8 + 2 + 24 + 4 = 38, behind two entries and the link, which makes
    // the TIFF part 48 bytes long.
    Built b({item(kReserve, 1, reinterpret_cast<void*>(uintptr_t(10)), 513, 4), value(514, 4, &length, 4),
             item(kEnd)});
    ASSERT_EQ(b.status, 0);
    const auto at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b.items[0].data));
    EXPECT_EQ(at, 8u + 2 + 24 + 4);
    EXPECT_EQ(+b.buffer.tiffLength, at + 10);
    EXPECT_EQ(le32(tiffOf(b.buffer), 8 + 2 + 8), at);
}

TEST(ExifSerializer, RefusesListsItCannotLayOut)
{
    const uint8_t v[4] = {};
    const std::vector<std::vector<qlExifPropRequest>> bad = {
        {value(1, 6, v, 1), item(kEnd)},                          // SBYTE is not written
        {item(9), item(kEnd)},                                    // no such kind
        {item(kSubIfd, 0, nullptr, 37500, 7), value(1, 3, v, 2), item(kEnd)},  // sub-IFD never closed
    };
    for (const auto& list : bad) {
        Built b(list);
        EXPECT_EQ(b.status, 0x04000060);
        EXPECT_EQ(b.buffer.data, nullptr);
    }
    // Items with tag 0 and skip items are left out of the block.
    Built skipped({value(0, 3, v, 2), item(kSkip), item(kEnd)});
    ASSERT_EQ(skipped.status, 0);
    // What remains is an empty IFD behind the header: a two-byte entry count and a four-byte link.
    EXPECT_EQ(+skipped.buffer.tiffLength, 8u + 6);
}
