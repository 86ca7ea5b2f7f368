// The property stream files records of known ids at their fixed slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DevPropertyStream.h"

namespace devtest {
namespace {

using devlib::kPropertyAreaSize;

// A record is a 2-byte id, a 4-byte data length in host byte order and then the data, so four data
// bytes make a record of ten.
std::vector<uint8_t> Record(uint16_t id, std::vector<uint8_t> data)
{
    std::vector<uint8_t> r(6);
    const uint32_t n = static_cast<uint32_t>(data.size());
    std::memcpy(&r[0], &id, 2);
    std::memcpy(&r[2], &n, 4);
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

struct Area {
    // Declared before the stream, since members are initialised in order and the stream is made
    // over this buffer. The 0xEE fill shows whether creation really clears the area.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kPropertyAreaSize, 0xEE);
    qllStream* stream = devlib::qlDevCreatePropertyStream(bytes.data());
    ~Area() { devlib::qlDevDisposePropertyStream(stream); }
    // The status goes in as 77, so a write that leaves it alone returns 77 and a successful one
    // returns 0.
    qllStatus Write(const std::vector<uint8_t>& data, qllStatus start = 77)
    {
        qllStatus status = start;
        uint32_t length = static_cast<uint32_t>(data.size());
        stream->write(stream->context, data.data(), &length, &status);
        return status;
    }
};

TEST(PropertyStream, FilesKnownIdsAndDropsOthers)
{
    Area a;
    EXPECT_EQ(a.bytes[100], 0) << "made over a cleared area";
    std::vector<uint8_t> data = Record(58, {0x00, 0x00, 0x39, 0x01});
    const std::vector<uint8_t> unknown = Record(999, {1, 2, 3, 4});
    data.insert(data.end(), unknown.begin(), unknown.end());
    EXPECT_EQ(a.Write(data), 0);
    const std::vector<uint8_t> expected = Record(58, {0x00, 0x00, 0x39, 0x01});
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), a.bytes.begin() + 2258));
    // Counting over the whole area also proves that nothing of record 999 was filed anywhere: 58,
    // the length 4, 0x39 and 0x01 are the four.
    size_t nonZero = 0;
    for (uint8_t b : a.bytes)
        nonZero += b != 0;
    EXPECT_EQ(nonZero, 4u) << "id, length and two nonzero model bytes";
}

TEST(PropertyStream, LongRecordsAreCutToTheirSlot)
{
    Area a;
    // The 46-byte record keeps its 6-byte header and ten data bytes; offset 2258 already belongs
    // to id 58.
    a.Write(Record(134, std::vector<uint8_t>(40, 0x11)));
    EXPECT_EQ(a.bytes[2242 + 15], 0x11);
    EXPECT_EQ(a.bytes[2242 + 16], 0) << "the next slot is untouched";
}

TEST(PropertyStream, ShortWritesStoreNothingAndKeepTheStatus)
{
    Area a;
    // A bare header: id 6 with a length of zero.
    EXPECT_EQ(a.Write({6, 0, 0, 0, 0, 0}), 77);
    EXPECT_EQ(a.bytes[42], 0);
}

TEST(PropertyStream, LaterRecordsOfOneIdWinAndOverlongClaimsEndTheWalk)
{
    Area a;
    std::vector<uint8_t> data = Record(6, {1, 0, 0, 0});
    const std::vector<uint8_t> second = Record(6, {2, 0, 0, 0});
    data.insert(data.end(), second.begin(), second.end());
    std::vector<uint8_t> liar = Record(10, {9, 9});
    // The claim starts at offset 20, so 20 + 6 + 0xFFFFFFF0 would wrap to 10 in 32 bits and seem
    // to fit.
    const uint32_t huge = 0xFFFFFFF0;
    std::memcpy(&liar[2], &huge, 4);
    data.insert(data.end(), liar.begin(), liar.end());
    EXPECT_EQ(a.Write(data), 0);
    EXPECT_EQ(a.bytes[42 + 6], 2);
    EXPECT_EQ(a.bytes[104], 0) << "the record that claims too much is not stored";
}

TEST(PropertyStream, RefusesNullDataAndHugeWrites)
{
    Area a;
    qllStatus status = 0;
    uint32_t length = 10;
    a.stream->write(a.stream->context, nullptr, &length, &status);
    EXPECT_EQ(status, 3);
    uint8_t byte = 0;
    // Only one byte stands behind this length, so the refusal has to come before any data is read.
    length = 10'000'001;
    a.stream->write(a.stream->context, &byte, &length, &status);
    EXPECT_EQ(status, 45);
    EXPECT_EQ(devlib::qlDevDisposePropertyStream(nullptr), 98);
}

}  // namespace
}  // namespace devtest
