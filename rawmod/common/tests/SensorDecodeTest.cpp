// The sensor data of the fixture kit's files decodes bit-exactly to the mosaic that was
// encoded, for every profile and table set; damaged coded data is an error, never a read or
// write outside a buffer.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "decode/qlVkfDecoder.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

using namespace rawtest;
using qltest::Bytes;

namespace {

// Keeps the byte source and the raw object that reads it together, so that the two end in the
// right order.
struct Created {
    explicit Created(const TestProfile& p, const Bytes& file) : stream(file)
    {
        // The stream member is already built when this body runs, so its address can be handed
        // over. A failed creation is kept in status, which callers check before they use raw.
        status = qlCreateRawObject(p.profile, &readInfoWithLinkedParse, stream.stream, &raw);
    }
    // A destructor's body runs before the members are destroyed, so the object is disposed of
    // while its own stream still exists.
    ~Created() { qlDisposeRawObject(raw); }
    BytesStream stream;
    qlcRawInfo* raw = nullptr;
    int32_t status;
};

// Each case pairs a profile with a table set. The profile is held by shared pointer, so the
// parameter keeps it alive for the test.
class SensorDecode : public ::testing::TestWithParam<std::tuple<std::shared_ptr<TestProfile>, uint32_t>> {
protected:
    const TestProfile& P() const { return *std::get<0>(GetParam()); }
    uint32_t TableSet() const { return std::get<1>(GetParam()); }
};

TEST_P(SensorDecode, DecodesTheEncodedMosaicBitExactly)
{
    const RawFile& f = rawFileOf(P(), TableSet());
    Created c(P(), f.bytes);
    ASSERT_EQ(c.status, 0);
    // Starts at a value that is not success, so a decode that never sets the status fails the
    // check below.
    int32_t status = -1;
    const std::vector<uint16_t> plane = decodedPlane(*c.raw, &status);
    ASSERT_EQ(status, 0);
    // The sizes must match before the loop, which indexes both planes by the decoded one's length.
    ASSERT_EQ(plane.size(), f.plane.samples.size());
    // Mismatches are counted and checked once, so a broken decode gives one failure and not one
    // for each sample.
    size_t differing = 0;
    for (size_t i = 0; i < plane.size(); ++i)
        differing += plane[i] != f.plane.samples[i];
    EXPECT_EQ(differing, 0u);
}

// Every profile runs with table sets 0, 1 and 2, except EC140, which runs with set 0 alone.
std::vector<std::tuple<std::shared_ptr<TestProfile>, uint32_t>> decodeCases()
{
    std::vector<std::tuple<std::shared_ptr<TestProfile>, uint32_t>> cases;
    for (const auto& p : testProfiles())
        for (uint32_t set : {0u, 1u, 2u})
            if (p->name != "EC140" || set == 0)
                cases.emplace_back(p, set);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ProfilesAndTableSets, SensorDecode, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) {
                             // Gives names such as EC140_Set0. GoogleTest wants them unique and
                             // made of letters, digits and underscores, which the profile names
                             // must respect.
                             return std::get<0>(info.param)->name + "_Set" + std::to_string(std::get<1>(info.param));
                         });

// A source with the file's bytes, of which only the first `length` are served.
int32_t decodeFrom(const TestProfile& p, const Bytes& served)
{
    // The object is created from the intact file, and its stream is replaced afterwards. The
    // damage thus meets the decode and not the parsing, which could otherwise fail first.
    Created c(p, rawFileOf(p).bytes);
    if (c.status != 0)
        return -1;
    BytesStream replacement(served);
    qlReplaceStreamOfRaw(c.raw, replacement.stream);
    int32_t status = -1;
    decodedPlane(*c.raw, &status);
    if (status != 0) {
        EXPECT_EQ(c.raw->cash->DecodedPlane(), nullptr) << "a failed decode keeps no plane";
    }
    return status;
}

TEST(SensorDecodeDamage, CodedDataCutShortIsCorrupt)
{
    const TestProfile& p = *smallProfile();
    const Bytes& whole = rawFileOf(p).bytes;
    const size_t coded = qltest::codedDataOffset(p.desc, rawFileOf(p).plane);
    // The cuts move forward through the layout: 30 is just past the 26-byte header, 26 + 96 * 40 /
    // 4 = 986 is the end of the low bits of a 96 x 40 frame at four samples a byte, and the rest
    // leave 0, 1 and 100 coded bytes.
    for (size_t length : {size_t(30), size_t(26 + 96 * 40 / 4), coded, coded + 1, coded + 100}) {
        const Bytes cut(whole.begin(), whole.begin() + ptrdiff_t(length));
        EXPECT_EQ(decodeFrom(p, cut), 2) << "cut at " << length;
    }
}

// Noise codes with long values, so its coded data holds a 0xFF (and the stuffing byte behind it)
// at every offset from an 8-byte boundary: the decode takes the bytes around them several at a time.
TEST(SensorDecode, NoiseWithStuffingBytesAtEveryOffsetDecodesBitExactly)
{
    const TestProfile& p = *smallProfile();
    for (const auto& [set, seed] : {std::pair{0u, 40u}, std::pair{1u, 41u}, std::pair{2u, 42u}}) {
        qltest::SensorPlane plane;
        plane.width = rawFileOf(p).plane.width;
        plane.height = rawFileOf(p).plane.height;
        std::mt19937 random(seed);
        for (int i = 0; i < plane.width * plane.height; ++i)
            plane.samples.push_back(uint16_t(random() & 0xFFF));
        const qltest::Bytes coded = qltest::encodeSensorData(plane, int(set)).coded;
        // Offsets count from the start of the coded data. The loop stops one byte early because a
        // 0xFF in last place has no byte behind it.
        std::set<size_t> offsets;
        for (size_t i = 0; i + 1 < coded.size(); ++i)
            if (coded[i] == 0xFF)
                offsets.insert(i % 8);
        // Guards the test itself: a seed whose noise missed one of the eight offsets would leave
        // that case untried.
        ASSERT_EQ(offsets.size(), 8u) << "set " << set;

        // The profile is shared and const, so the table set is changed in a copy of its layout.
        qltest::VkfRawLayout desc = p.desc;
        desc.tableSet = set;
        const Bytes file = qltest::buildVkfRawFile(desc, plane);
        Created c(p, file);
        ASSERT_EQ(c.status, 0);
        int32_t status = -1;
        const std::vector<uint16_t> decoded = decodedPlane(*c.raw, &status);
        ASSERT_EQ(status, 0) << "set " << set;
        EXPECT_EQ(decoded, plane.samples) << "set " << set;
    }
}

// The cameras' samples are 12-bit, their coded upper bits 10-bit: a sum beyond those, which the
// code can carry, is damaged data.
TEST(SensorDecodeDamage, ASumBeyondTheCamerasTenBitsIsCorrupt)
{
    const TestProfile& p = *smallProfile();
    qltest::SensorPlane plane = rawFileOf(p).plane;
    const Bytes cleanFile = qltest::buildVkfRawFile(p.desc, plane);  // the object reads it in place
    // The unchanged plane must decode first, so that the later failure can come from the one
    // altered sample.
    Created clean(p, cleanFile);
    ASSERT_EQ(clean.status, 0);
    int32_t status = -1;
    decodedPlane(*clean.raw, &status);
    ASSERT_EQ(status, 0);
    // The upper bits become 1100, above the 1023 that ten bits hold, and the two low bits are
    // zero. The sample is 4400, which still fits its 16-bit element.
    plane.samples[plane.samples.size() / 2] = 1100 << 2;
    const Bytes damagedFile = qltest::buildVkfRawFile(p.desc, plane);
    Created damaged(p, damagedFile);
    ASSERT_EQ(damaged.status, 0);
    decodedPlane(*damaged.raw, &status);
    EXPECT_EQ(status, 2);
}

// Whatever byte the coded data is cut at, the bits behind it are missing, never read from
// outside the data.
TEST(SensorDecodeDamage, CodedDataCutAtAnyByteIsCorrupt)
{
    const TestProfile& p = *smallProfile();
    const RawFile& f = rawFileOf(p);
    const size_t coded = qltest::codedDataOffset(p.desc, f.plane);
    // The length comes from encoding the plane again with set 0, so it holds for this file as long
    // as the file uses that set.
    const size_t codedBytes = qltest::encodeSensorData(f.plane, 0).coded.size();
    // Keeps from 0 up to codedBytes - 2 coded bytes. Losing just the final byte is left out, since
    // it may hold nothing but padding bits.
    for (size_t length = coded; length + 1 < coded + codedBytes; ++length) {
        const Bytes cut(f.bytes.begin(), f.bytes.begin() + ptrdiff_t(length));
        ASSERT_EQ(decodeFrom(p, cut), 2) << "cut at " << length - coded << " of " << codedBytes;
    }
}

TEST(SensorDecodeDamage, FlippedBitsInTheCodedStreamDecodeOrFailWithStatus2)
{
    const TestProfile& p = *smallProfile();
    const Bytes& whole = rawFileOf(p).bytes;
    const size_t coded = qltest::codedDataOffset(p.desc, rawFileOf(p).plane);
    int failures = 0;
    // A step of 7 lowers at % 8 by one each time, so the flipped bit moves through all eight
    // positions: a remainder of 3 flips 0x10, the next one, 2, flips 0x20. At most 286 flips are
    // tried.
    for (size_t at = coded; at < coded + 2000 && at < whole.size(); at += 7) {
        Bytes damaged = whole;
        damaged[at] ^= uint8_t(0x80u >> (at % 8));
        const int32_t s = decodeFrom(p, damaged);
        // A flipped bit can still form valid codes for other samples, so success is allowed here
        // and the samples are not compared.
        EXPECT_TRUE(s == 0 || s == 2) << "flip at " << at << " gave " << s;
        failures += s == 2;
    }
    EXPECT_GT(failures, 0) << "some flips must break the code";
}

TEST(SensorDecodeDamage, StreamsWithoutTheNeededOperationsAreRefused)
{
    const TestProfile& p = *smallProfile();
    Created c(p, rawFileOf(p).bytes);
    ASSERT_EQ(c.status, 0);
    qllStream* plane = qlCreateGrowMemStream(0, QLL_PROGRESS_NONE, nullptr, "plane");
    // The operation is removed from a copy of the stream's struct, so the original stays whole for
    // the second check.
    qllStream noRead = *c.stream.stream;
    noRead.read = nullptr;
    EXPECT_EQ(qlVkfDecode(&noRead, c.raw->info, plane, nullptr), 98);
    qllStream noWrite = *plane;
    noWrite.write = nullptr;
    EXPECT_EQ(qlVkfDecode(c.stream.stream, c.raw->info, &noWrite, nullptr), 98);
    // The stream that was created is disposed of, not the altered copy, which owns nothing of its
    // own.
    qlDisposeMemStream(plane, 1);
}

// The callback is a plain function pointer, so the log travels as the context. Status 0 lets the
// decode go on.
struct ProgressLog {
    std::vector<uint16_t> values;
    static void report(void* context, uint16_t value, qllStatus* status)
    {
        static_cast<ProgressLog*>(context)->values.push_back(value);
        *status = 0;
    }
};

TEST(SensorDecodeProgress, AFullSensorReportsAfterEachSlabButTheLast)
{
    const TestProfile& p = *ec140Profile();
    Created c(p, rawFileOf(p).bytes);
    ASSERT_EQ(c.status, 0);
    ProgressLog log;
    qllStream progress{};
    progress.context = &log;
    progress.progressMode = QLL_PROGRESS_EVERY_STEP;
    progress.progress = &ProgressLog::report;
    int32_t status = -1;
    ASSERT_NE(c.raw->cash->GetPlaneStream(&progress, &status), nullptr);
    // 20 + 20 + 5 = 45 reports, one fewer than the slabs. Their values add up to 100 + 120 + 35 =
    // 255, with the larger steps last.
    std::vector<uint16_t> expected(20, 5);
    expected.insert(expected.end(), 20, 6);
    expected.insert(expected.end(), 5, 7);
    EXPECT_EQ(log.values, expected);
}

}  // namespace
