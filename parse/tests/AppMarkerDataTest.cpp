// APP segments and TIFF tag values built from a photograph's profile, IIM and XMP properties.
#include <gtest/gtest.h>

#include <cstring>

#include "memory/qlHandleMemory.h"
#include "payload/AppMarkerData.h"
#include "qlParse.h"
#include "support/PropertyLists.h"

using namespace qltest;

namespace {

// The bytes 0x0C 0x58 give 0x0C58, which is 3160.
uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

TEST(AppMarkerData, SegmentsOfEachPayload)
{
    struct Case {
        uint8_t code;
        uint16_t id;
        uint32_t payload;
        uint32_t total;
        const char* identifier;
        size_t identifierLength;
    };
    // The total is 4 bytes of marker and length, the identifier and the payload: 4 + 14 + 3144 =
    // 3162. The 0xED rows add one pad byte, 4 + 26 + 7 + 1 = 38, and the last 4 identifier bytes
    // repeat the payload size. The length 29 counts the string's closing zero.
    const Case cases[] = {
        {0xE2, 262, 3144, 3162, "ICC_PROFILE\0\x01\x01", 14},
        {0xED, 263, 0, 31, "Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\0", 26},
        {0xED, 263, 7, 38, "Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\x07", 26},
        {0xE1, 334, 100, 133, "http://ns.adobe.com/xap/1.0/", 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Bytes payload(c.payload);
        // A step of 7 runs through all 256 byte values before it repeats, so a shifted or
        // shortened copy shows up.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 7 + 1);
        PropertyList p;
        // A property of another id comes first and a second one of the same id last, so the lookup
        // has to go by id and stop at the first match.
        p.add<uint8_t>(1, {9}).add(c.id, payload).add(c.id, Bytes(3, 0xEE));
        qlAppMarkerData marker{};
        marker.code = c.code;
        MemoryFile file;
        ASSERT_EQ(QLParseCreateAppMarkerData(file.stream(), 0, 0, 0, p.list(), &marker), 0);
        EXPECT_EQ(file.opens, 1);
        EXPECT_EQ(file.closes, 1);
        ASSERT_EQ(marker.length, c.total);
        ASSERT_EQ(qlMemSize(marker.segment), c.total);
        const uint8_t* s = marker.segment;
        EXPECT_EQ(s[0], 0xFF);
        EXPECT_EQ(s[1], c.code);
        // The length field counts itself but not the two marker bytes before it.
        EXPECT_EQ(be16(s + 2), c.total - 2);
        // The identifiers contain zero bytes, so they are compared by a stored length and not as
        // strings.
        EXPECT_EQ(std::memcmp(s + 4, c.identifier, c.identifierLength), 0);
        const size_t at = 4 + c.identifierLength;
        EXPECT_EQ(Bytes(s + at, s + at + c.payload), payload) << "the first property of the id is used";
        if (c.code == 0xED) {
            EXPECT_EQ(s[c.total - 1], 0) << "the pad byte";
        }
        // Freeing clears the whole record, its code included, so the code must be set again before
        // the record is reused.
        EXPECT_EQ(QLParseFreeAppMarkerData(&marker), 0);
        EXPECT_EQ(marker.segment, nullptr);
        EXPECT_EQ(marker.code, 0);
        EXPECT_EQ(marker.length, 0);
    }
}

TEST(AppMarkerData, RefusedInputLeavesTheRecordUnchanged)
{
    PropertyList p;
    p.add(262, Bytes(10, 1)).add(334, Bytes{}).add(263, Bytes(65505, 2));
    struct Case {
        uint8_t code;
        bool withList;
        int32_t status;
    };
    // 0xE0 is a code with no payload to build and has its own status. The other three share one
    // status: no list, an empty 334 property, and a 263 property of 65505 bytes. An empty 263
    // property, by contrast, builds a segment in the test above.
    for (const Case c : {Case{0xE0, true, 0x04000050}, Case{0xE2, false, 0x04000002},
                         Case{0xE1, true, 0x04000002}, Case{0xED, true, 0x04000002}}) {
        qlAppMarkerData marker{};
        marker.code = c.code;
        EXPECT_EQ(QLParseCreateAppMarkerData(nullptr, 0, 0, 0, c.withList ? p.list() : nullptr, &marker), c.status)
            << int(c.code);
        EXPECT_EQ(marker.code, c.code);
        EXPECT_EQ(marker.length, 0);
        EXPECT_EQ(marker.segment, nullptr);
    }
}

TEST(AppMarkerData, StreamFailuresArePassedOn)
{
    PropertyList p;
    p.add(262, Bytes(10, 1));
    qlAppMarkerData marker{};
    marker.code = 0xE2;
    MemoryFile failingOpen;
    failingOpen.failOpen = 0x1234;
    EXPECT_EQ(QLParseCreateAppMarkerData(failingOpen.stream(), 0, 0, 0, p.list(), &marker), 0x1234);
    EXPECT_EQ(marker.segment, nullptr);
    MemoryFile failingClose;
    failingClose.failClose = 0x4321;
    EXPECT_EQ(QLParseCreateAppMarkerData(failingClose.stream(), 0, 0, 0, p.list(), &marker), 0x4321);
    // The record is freed without a check of its segment, because this test fixes only the status
    // of a failed close.
    QLParseFreeAppMarkerData(&marker);
    // A failed build keeps its own status over the close's.
    marker.code = 0xE0;
    EXPECT_EQ(QLParseCreateAppMarkerData(failingClose.stream(), 0, 0, 0, p.list(), &marker), 0x04000050);
}

TEST(TiffTagData, TagsCopyTheirProperty)
{
    Bytes xmp(5000);
    for (size_t i = 0; i < xmp.size(); ++i)
        xmp[i] = static_cast<uint8_t>(i);
    PropertyList p;
    p.add(334, xmp).add(262, Bytes(4, 3)).add(263, Bytes{});
    struct Case {
        uint16_t tag;
        int32_t status;
        uint32_t count;
    };
    // Tags 700, 34675 and 33723 take properties 334, 262 and 263. An empty property succeeds with
    // count 0, and so does a tag that has no property behind it.
    for (const Case c : {Case{700, 0, 5000}, Case{34675, 0, 4}, Case{33723, 0, 0}, Case{256, 0, 0}}) {
        qlTiffTagData tag{};
        tag.tag = c.tag;
        ASSERT_EQ(QLParseCreateTiffTagData(nullptr, 0, 0, 0, p.list(), &tag), c.status) << c.tag;
        // The unary plus hands EXPECT_EQ a copied value in place of a reference to the field
        // itself.
        EXPECT_EQ(+tag.count, c.count);
        if (c.tag == 700) {
            EXPECT_EQ(Bytes(tag.data, tag.data + tag.count), xmp);
        }
        if (c.tag == 256) {
            EXPECT_EQ(tag.data, nullptr) << "another tag builds nothing";
        }
        // Freeing also succeeds for a record that holds no data, as after tag 256.
        EXPECT_EQ(QLParseFreeTiffTagData(&tag), 0);
        EXPECT_EQ(tag.data, nullptr);
    }
    qlTiffTagData missing{};
    // For a tag that needs a property, a null list is an error, unlike an empty property.
    missing.tag = 700;
    EXPECT_EQ(QLParseCreateTiffTagData(nullptr, 0, 0, 0, nullptr, &missing), 0x04000002);
}
