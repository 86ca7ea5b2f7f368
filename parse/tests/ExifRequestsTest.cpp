// Request lists over Exif blocks in memory and TIFF files through streams: reading, locating,
// IFD navigation, the strict in-memory bounds and the maker-note footer.
#include <gtest/gtest.h>

#include <cstring>

#include "CameraFiles.h"
#include "TiffWriter.h"
#include "exif/ExifRequests.h"
#include "stream/BufReader.h"
#include "support/Fixtures.h"

using namespace qltest;

namespace {

// Adds the destination, which qlExifRead takes no argument for. With capacity 0, data must point
// to a pointer, which receives a newly allocated value that the caller frees with qlFreeMem.
qlExifPropRequest rd(uint16_t tag, uint16_t type, void* data, uint32_t capacity)
{
    qlExifPropRequest r = qlExifRead(tag, type, capacity);
    r.data = data;
    return r;
}

// Runs a list over an Exif block in memory and over the same TIFF through a stream.
struct BothForms {
    explicit BothForms(const TiffIfd& ifd0, Endian order = Endian::Little)
        : tiff(buildTiff(ifd0, {.order = order})), order(order)
    {
    }
    // Puts the six-byte Exif prefix in front of the TIFF. The buffer is freed before returning, so
    // what a test reads from the list afterwards must be copies or offsets, never pointers into
    // the block.
    int32_t memory(qlExifPropRequest* list)
    {
        Bytes payload{'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), tiff.begin(), tiff.end());
        qlExifPropBuffer b = exifBufferOf(payload);
        const int32_t s = qlParseExifProperty(&b, list);
        qlParseFreeExifBuffer(&b);
        return s;
    }
    int32_t stream(qlExifPropRequest* list)
    {
        ParserOver p(tiff);
        // IFD0 starts at 8, directly behind the TIFF header; the 1 selects big-endian.
        return qlReadIfdPropertiesFromStream(p.stream(), 8, order == Endian::Big ? 1 : 0, list);
    }
    Bytes tiff;
    Endian order;
};

TEST(ExifReadTest, ValuesArriveInHostOrderWithinTheirCapacity)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        TiffIfd ifd0;
        ifd0.ascii(271, "ORVAN Camera Maker").shorts(258, {8, 9, 10}).rational(282, 300, 7).longs(256, {4000});
        BothForms forms(ifd0, order);
        for (int form = 0; form < 2; ++form) {
            void* make = nullptr;
            uint16_t bits[4] = {};
            uint32_t resolution[2] = {};
            uint16_t wrongType = 0;
            // Tag 256 is stored as LONG and asked for as SHORT. The mismatch leaves that one
            // request not found while the call still returns 0.
            qlExifPropRequest list[] = {rd(271, 2, &make, 0), rd(258, 3, bits, 2), rd(282, 5, resolution, 8),
                                        rd(256, 3, &wrongType, 2), qlExifKind(QL_EXIF_END)};
            ASSERT_EQ(form ? forms.stream(list) : forms.memory(list), 0);
            ASSERT_TRUE(list[0].found);
            EXPECT_STREQ(static_cast<char*>(make), "ORVAN Camera Maker");
            EXPECT_EQ(list[0].capacity, 19u) << "the whole value, terminator included";
            qlFreeMem(make);
            EXPECT_EQ(bits[0], 8);
            EXPECT_EQ(bits[1], 0) << "capacity 2 holds one element";
            EXPECT_EQ(list[1].capacity, 2u);
            EXPECT_EQ(resolution[0], 300u);
            EXPECT_EQ(resolution[1], 7u);
            EXPECT_FALSE(list[3].found) << "a SHORT request does not take a LONG";
        }
    }
}

TEST(ExifReadTest, ListsWalkSubIfdsAndTheNextIfd)
{
    TiffIfd exif;
    exif.ascii(36867, "2001:02:03 04:05:06");
    TiffIfd ifd1;
    ifd1.longs(513, {4242});
    TiffIfd ifd0;
    ifd0.subIfd(34665, exif).next(ifd1);
    BothForms forms(ifd0);
    for (int form = 0; form < 2; ++form) {
        char date[20] = {};
        uint32_t thumb = 0;
        // Kind 4 enters the sub-IFD, 5 returns to its parent, 3 moves to the next IFD and 0 ends
        // the list. The 5 has to come before the 3, since the link to IFD1 belongs to IFD0.
        qlExifPropRequest list[] = {qlExifKind(4, 34665), rd(36867, 2, date, 20), qlExifKind(5), qlExifKind(3),
                                    rd(513, 4, &thumb, 4), qlExifKind(0)};
        ASSERT_EQ(form ? forms.stream(list) : forms.memory(list), 0);
        EXPECT_STREQ(date, "2001:02:03 04:05:06");
        EXPECT_EQ(thumb, 4242u);
        EXPECT_TRUE(list[0].found && list[2].found && list[3].found);
    }
    // A missing pointer skips to the matching kind 5; without one the list is malformed.
    TiffIfd bare;
    bare.shorts(274, {1});
    BothForms plain(bare);
    uint16_t orientation = 0;
    // The missing 34665 skips the nested 4 together with its own 5, so the second 5 is the match
    // and the orientation is read in IFD0. The request with the null destination lies in the
    // skipped part and is not filled.
    qlExifPropRequest skips[] = {qlExifKind(4, 34665), qlExifKind(4, 40965), rd(1, 2, nullptr, 4), qlExifKind(5),
                                 qlExifKind(5), rd(274, 3, &orientation, 2), qlExifKind(0)};
    ASSERT_EQ(plain.memory(skips), 0);
    EXPECT_EQ(orientation, 1);
    qlExifPropRequest broken[] = {qlExifKind(4, 34665), rd(36867, 2, nullptr, 4), qlExifKind(0)};
    EXPECT_EQ(plain.memory(broken), 0x04000060);
    EXPECT_EQ(plain.stream(broken), 0x04000060);
}

TEST(ExifReadTest, AValueEndingAtTheLastByteIsInsideTheBlockOneBytePastIsNot)
{
    TiffIfd ifd0;
    ifd0.ascii(270, "last value in the block");
    BothForms forms(ifd0);
    // 23 characters and a terminator make 24 bytes. This confirms that the writer put the value at
    // the very end; otherwise dropping one byte below would not touch it.
    ASSERT_EQ(std::string(forms.tiff.end() - 24, forms.tiff.end() - 1), "last value in the block");
    for (int form = 0; form < 2; ++form) {
        char text[32] = {};
        qlExifPropRequest list[] = {rd(270, 2, text, 32), qlExifKind(0)};
        ASSERT_EQ(form ? forms.stream(list) : forms.memory(list), 0);
        EXPECT_TRUE(list[0].found) << form;
        EXPECT_STREQ(text, "last value in the block");
    }
    // Removes the terminator, so the entry still claims 24 bytes where 23 are left. The value is
    // refused as a whole, not shortened, and the call still succeeds.
    forms.tiff.pop_back();
    for (int form = 0; form < 2; ++form) {
        char text[32] = {};
        qlExifPropRequest list[] = {rd(270, 2, text, 32), qlExifKind(0)};
        ASSERT_EQ(form ? forms.stream(list) : forms.memory(list), 0);
        EXPECT_FALSE(list[0].found) << form;
    }
}

TEST(ExifReadTest, OffsetsAndCountsOutsideTheDataLeaveRequestsNotFound)
{
    TiffIfd ifd0;
    // 0xFFFFFFF0 + 64 and 8 + 0xFFFFFFFF wrap in 32 bits to 0x30 and 7, which would pass an end
    // check made on the wrapped sum. The third needs no wrap: 40000 shorts are 80000 bytes, far
    // past the block.
    ifd0.rawEntry(270, 2, 64, 0xFFFFFFF0).rawEntry(271, 2, 0xFFFFFFFF, 8).rawEntry(272, 3, 40000, 8);
    BothForms forms(ifd0);
    for (int form = 0; form < 2; ++form) {
        void* a = nullptr;
        void* b = nullptr;
        void* c = nullptr;
        qlExifPropRequest list[] = {rd(270, 2, &a, 0), rd(271, 2, &b, 0), rd(272, 3, &c, 0), qlExifKind(0)};
        ASSERT_EQ(form ? forms.stream(list) : forms.memory(list), 0);
        EXPECT_FALSE(list[0].found || list[1].found || list[2].found);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(c, nullptr);
    }
}

TEST(MakerNoteFooterTest, AMovedNoteIsReadAtItsShiftedOffsets)
{
    for (bool relocatedFlag : {true, false}) {
        TiffIfd note;
        // The text takes 17 bytes, too many for the entry's four value bytes, so it is reached
        // through an offset that the move has made wrong. Tag 25 fits inside its entry and stays
        // readable; its value 1 is what lets the shifted offsets be used.
        note.ascii(6, "VKF picture type").shorts(25, {static_cast<uint16_t>(relocatedFlag ? 1 : 0)});
        TiffIfd exif;
        exif.makerNote(note, 9000u);
        TiffIfd ifd0;
        ifd0.subIfd(34665, exif);
        BothForms forms(ifd0);
        uint32_t noteOffset = 0, noteLength = 0;
        {
            qlExifPropRequest where[] = {qlExifKind(4, 34665), qlExifKind(2, 37500), qlExifKind(5), qlExifKind(0)};
            ASSERT_EQ(forms.memory(where), 0);
            // A locate request hands back the offset in the data pointer and the length in the
            // capacity. The same offset serves the stream below, because that file begins with the
            // TIFF header.
            noteOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(where[1].data));
            noteLength = where[1].capacity;
        }
        char text[32] = {};
        qlExifPropRequest list[] = {rd(6, 2, text, 32), qlExifKind(0)};
        Bytes payload{'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), forms.tiff.begin(), forms.tiff.end());
        qlExifPropBuffer b = exifBufferOf(payload);
        b.ifd0Offset = noteOffset;
        ASSERT_EQ(qlReadExifProperties(&b, list, noteOffset, noteLength), 0);
        qlParseFreeExifBuffer(&b);
        EXPECT_EQ(list[0].found != 0, relocatedFlag);
        if (relocatedFlag) {
            EXPECT_STREQ(text, "VKF picture type");
        }

        // The text and the request are both reset: the walker overwrites the request's found flag
        // and capacity, and text left from the memory pass could hide a failed read.
        std::memset(text, 0, sizeof text);
        list[0] = rd(6, 2, text, 32);
        ParserOver p(forms.tiff);
        ASSERT_EQ(qlReadExifPropertiesInStream(p.stream(), noteOffset, noteLength, 0, list), 0);
        EXPECT_EQ(list[0].found != 0, relocatedFlag);
    }
}

TEST(ExifLocateTest, LocatingHandsBackPlacesNotCopies)
{
    TiffIfd ifd0;
    // The writer keeps this order instead of sorting by tag, so 274 is the second entry. Its value
    // field is at 8 + 2 + 12 + 8 = 30: the header, the entry count, the first entry, then its own
    // tag, type and count.
    ifd0.ascii(36867, "2001:02:03 04:05:06").shorts(274, {6}).undefined(37500, Bytes(30, 7));
    for (Endian order : {Endian::Little, Endian::Big}) {
        const Bytes tiff = buildTiff(ifd0, {.order = order});
        Bytes payload{'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), tiff.begin(), tiff.end());
        qlExifPropBuffer b = exifBufferOf(payload);
        qlExifPropRequest list[] = {qlExifRead(36867, 2, 0), qlExifRead(274, 3, 0), qlExifKind(0)};
        ASSERT_EQ(qlLocateExifProperty(&b, list), 0);
        ASSERT_TRUE(list[0].found && list[1].found);
        EXPECT_EQ(list[0].capacity, 20u);
        // The located pointers lead into the buffer, so these checks have to come before it is
        // freed.
        EXPECT_EQ(0, std::memcmp(list[0].data, "2001:02:03 04:05:06", 20));
        EXPECT_EQ(static_cast<uint8_t*>(list[1].data), b.tiff + 8 + 2 + 12 + 8) << "the entry's own value field";
        EXPECT_EQ(list[1].capacity, 2u);
        qlParseFreeExifBuffer(&b);

        // In a stream: raw bytes in file order, offsets from the TIFF header, here at 100.
        Bytes file(100, 0);
        file.insert(file.end(), tiff.begin(), tiff.end());
        ParserOver p(file);
        qlBufReader reader;
        ASSERT_EQ(qlBufReaderOpen(p.stream(), 1024, &reader), 0);
        uint8_t raw[2] = {};
        qlExifPropRequest located[] = {qlExifRead(274, 3, 2), qlExifKind(2, 37500), qlExifKind(0)};
        located[0].data = raw;
        qlExifStreamContext context{p.stream(), &reader, nullptr, 100, static_cast<uint8_t>(order == Endian::Big),
                                    0, 8};
        ASSERT_EQ(qlLocateExifPropertyInStream(&context, located), 0);
        qlBufReaderClose(&reader);
        // The bytes stay in file order: the value 6 is 06 00 in little-endian and 00 06 in
        // big-endian.
        EXPECT_EQ(raw[order == Endian::Big ? 1 : 0], 6);
        EXPECT_EQ(raw[order == Endian::Big ? 0 : 1], 0);
        EXPECT_EQ(located[0].reserved, 8u + 2 + 12 + 8);
        ASSERT_TRUE(located[1].found);
        // For a located value, data holds the offset in the whole file and reserved the offset
        // from the TIFF header; they differ by the 100 bytes in front.
        const auto noteAt = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(located[1].data));
        EXPECT_EQ(located[1].reserved, noteAt - 100);
        EXPECT_EQ(located[1].capacity, 30u);
    }
}

TEST(ExifBufferTest, MakerNamesAndFreeFunctions)
{
    // The name matches without regard to case and may be followed by more text, but the given
    // length counts: the first four letters of the right name are refused.
    EXPECT_EQ(qlIsMakerName(reinterpret_cast<const uint8_t*>("oRvAn corp"), 10), 1);
    EXPECT_EQ(qlIsMakerName(reinterpret_cast<const uint8_t*>("ORVAN"), 4), 0);
    EXPECT_EQ(qlIsMakerName(reinterpret_cast<const uint8_t*>("ORVIN"), 5), 0);
    qlOutputInfo info{};
    info.xmpPacket = static_cast<uint8_t*>(qlAllocBlock(4));
    info.xmpLength = 4;
    EXPECT_EQ(qlParseFreeOutPutInfo(&info), 0);
    EXPECT_EQ(info.xmpPacket, nullptr);
    EXPECT_EQ(info.xmpLength, 0u);
    EXPECT_EQ(qlParseFreeOutPutInfo(nullptr), 0);
}

}  // namespace
