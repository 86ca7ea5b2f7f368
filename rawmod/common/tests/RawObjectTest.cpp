// Creating RAW objects from the fixture kit's VKF files, for every profile: what is accepted,
// what is refused and with which status, and the unscrambled blocks the object keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "module/qlCreationChecks.h"
#include "support/RawFixtures.h"

using namespace rawtest;
using qltest::Bytes;

namespace {

// Runs each of its tests once for every profile that testProfiles() gives. Tests on bytes go
// through create(), which wraps them in a stream and hands them to qlCreateRawObject with the
// linked parse; tests on a layout change a copy of the profile's description and look only at the
// status from createWith(). The shared fixture files and descriptions are never altered.
class RawObject : public ::testing::TestWithParam<std::shared_ptr<TestProfile>> {
protected:
    const TestProfile& P() const { return *GetParam(); }

    int32_t create(const Bytes& file, qlcRawInfo** out)
    {
        // The stream ends with this call, so the tests inspect an object whose source is already
        // gone.
        BytesStream s(file);
        return qlCreateRawObject(P().profile, &readInfoWithLinkedParse, s.stream, out);
    }
    int32_t createWith(const qltest::VkfRawLayout& desc) { return createdStatusOf(P(), desc); }
};

TEST_P(RawObject, AcceptsItsOwnFilesAndKeepsTheBlocksUnscrambled)
{
    const RawFile& f = rawFileOf(P());
    qlcRawInfo* raw = nullptr;
    ASSERT_EQ(create(f.bytes, &raw), 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->info.codecId, P().desc.codecId);
    EXPECT_EQ(raw->prepared, 0);
    EXPECT_EQ(raw->crop, 0);
    // This has to stop the test on a mismatch, because the memcmp below reads as many bytes from
    // awbBlock as wbBlock holds.
    ASSERT_EQ(P().desc.awbBlock.size(), sizeof raw->info.wbBlock);
    EXPECT_EQ(std::memcmp(raw->info.wbBlock, P().desc.awbBlock.data(), sizeof raw->info.wbBlock), 0)
        << "the white-balance block comes back as the camera wrote it";
    EXPECT_EQ(raw->info.developTable[0], P().desc.tableId);
    EXPECT_EQ(raw->info.developTable[2], P().desc.tableBytes);
    // The demosaicing direction threshold, which the camera lines set apart.
    uint16_t threshold = 0;
    // A profile that doesn't list word 11 leaves the threshold at 0, which the table must then
    // hold too.
    for (const auto& [word, value] : P().desc.tableWords)
        if (word == 11)
            threshold = value;
    EXPECT_EQ(raw->info.developTable[11], threshold);
    EXPECT_EQ(qlDisposeRawObject(raw), 0);
}

TEST_P(RawObject, RefusesForeignFilesWithTheStatusOfTheFirstFailingGroup)
{
    struct Case {
        const char* name;
        void (*change)(qltest::VkfRawLayout&);
        int32_t status;
    };
    // The last row has two right answers: 0 where the profile's codecs include 0x1400000,
    // otherwise 7.
    const Case cases[] = {
        {"another codec", [](qltest::VkfRawLayout& s) { s.codecId = 0x1500000; }, 7},
        {"another image size", [](qltest::VkfRawLayout& s) { s.imageWidth = 1600; s.imageHeight = 1200; }, 45},
        {"the sensor record's last word", [](qltest::VkfRawLayout& s) { s.sensor[16] = 1; }, 7},
        {"no decoder record", [](qltest::VkfRawLayout& s) { s.withDecoderRecord = false; }, 45},
        {"a fourth table set", [](qltest::VkfRawLayout& s) { s.tableSet = 3; }, 45},
        {"another coded-data offset", [](qltest::VkfRawLayout& s) { s.codedOffsetB = 600; }, 45},
        {"the EC140 codec", [](qltest::VkfRawLayout& s) { s.codecId = 0x1400000; s.tableId = 320; },
         qlCodecOf(P().profile, 0x1400000) ? 0 : 7},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one row's change from deciding the status of the next.
        qltest::VkfRawLayout desc = P().desc;
        c.change(desc);
        EXPECT_EQ(createWith(desc), c.status) << c.name;
    }
    // Every other codec of the module is as welcome.
    for (const qlRawModCodec& codec : P().profile.codecs) {
        qltest::VkfRawLayout desc = P().desc;
        desc.codecId = codec.codecId;
        desc.tableId = codec.tableId;
        EXPECT_EQ(createWith(desc), 0) << std::hex << codec.codecId;
    }
}

TEST_P(RawObject, RefusesStreamsItCannotReadAndReportsTheParseLibrarysStatus)
{
    qlcRawInfo* raw = nullptr;
    EXPECT_EQ(qlCreateRawObject(P().profile, &readInfoWithLinkedParse, nullptr, &raw), 98);
    qllStream noSeek = *BytesStream(rawFileOf(P()).bytes).stream;
    noSeek.seek = nullptr;
    EXPECT_EQ(qlCreateRawObject(P().profile, &readInfoWithLinkedParse, &noSeek, &raw), 98);
    const Bytes notAHeap(4096, 0x11);
    const int32_t s = create(notAHeap, &raw);
    EXPECT_NE(s, 0);
    // The top byte tells the source of a status: 0x04000123 would pass, while the module's own 7,
    // 45 or 98 leave 0 here.
    EXPECT_EQ(uint32_t(s) & 0xFF000000u, 0x04000000u) << "the parse library's own code";
    EXPECT_EQ(raw, nullptr);
}

TEST_P(RawObject, EveryCutOfTheFileIsRefusedOrDecodesToAnError)
{
    const Bytes& whole = rawFileOf(P()).bytes;
    // Large files get about 97 cuts (1,000,000 bytes give steps of 10,309), small ones a cut every
    // 100 bytes. The loop stops short of the full length, which would be accepted.
    const size_t step = whole.size() > 100000 ? whole.size() / 97 : 100;
    for (size_t length = 100; length < whole.size(); length += step) {
        const Bytes cut(whole.begin(), whole.begin() + ptrdiff_t(length));
        qlcRawInfo* raw = nullptr;
        EXPECT_NE(create(cut, &raw), 0) << "cut at " << length;
        EXPECT_EQ(raw, nullptr);
    }
}

TEST_P(RawObject, FlippedBitsInTheDevelopInformationAreRefusedOrHarmless)
{
    const Bytes& whole = rawFileOf(P()).bytes;
    const size_t sensorEnd = qltest::codedDataOffset(P().desc, rawFileOf(P()).plane) + 1;
    // The property records follow the sensor data; flip one bit in every 37th byte of them.
    for (size_t at = whole.size() - 1; at > sensorEnd + whole.size() / 2000 && at + 12000 > whole.size(); at -= 37) {
        Bytes damaged = whole;
        // Since 37 leaves 5 when divided by 8, eight steps in a row flip eight different bit
        // positions.
        damaged[at] ^= uint8_t(1u << (at % 8));
        qlcRawInfo* raw = nullptr;
        const int32_t s = create(damaged, &raw);
        // Damage may go unnoticed, so both outcomes pass; success without an object does not.
        if (s == 0) {
            EXPECT_NE(raw, nullptr);
        }
        // Also reached after a refusal, when raw may still be null.
        qlDisposeRawObject(raw);
    }
}

// Google Test builds test names from these, so profile names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, RawObject, ::testing::ValuesIn(testProfiles()),
                         [](const auto& info) { return info.param->name; });

TEST(Descramble, IsItsOwnInverseAndTouchesWholeWordsOnly)
{
    // Ten bytes make two whole words and two bytes over.
    Bytes block(10);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 17);
    const Bytes original = block;
    qlDescrambleBlock(0xA1B2C3D4, int32_t(block.size()), block.data());
    EXPECT_EQ(block[0], uint8_t(original[0] ^ 0xD4)) << "little-endian words";
    // The key's highest byte falls on the word's last byte: 3 * 17 is 0x33, which becomes 0x92.
    EXPECT_EQ(block[3], uint8_t(original[3] ^ 0xA1));
    EXPECT_EQ(block[8], original[8]) << "a trailing half word stays";
    qlDescrambleBlock(0xA1B2C3D4, int32_t(block.size()), block.data());
    EXPECT_EQ(block, original);
}

}  // namespace
