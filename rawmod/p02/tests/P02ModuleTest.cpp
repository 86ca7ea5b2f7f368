// The module of the 110, 111 and 112 codecs: which files it makes RAW objects of and with which
// status it refuses the others, the sensor planes of the kit's files decoded bit-exactly, damaged
// coded data refused, the caller's parameter block translated, the request set up, and the
// exports as the develop library finds them in the bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

#include "P02AwbTable.h"
#include "P02CameraFile.h"
#include "bundle/Bundle.h"
#include "qlP02Decoder.h"
#include "qlP02DevelopInfo.h"
#include "qlP02DevelopSteps.h"
#include "qlP02Params.h"
#include "qlP02Profile.h"
#include "qlP02WhiteSample.h"
#include "streams/qlStreams.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/DevelopScene.h"
#include "support/ModuleExports.h"
#include "support/RawFixtures.h"

using namespace rawtest;
using qltest::Bytes;

namespace p02_module_test {

constexpr uint32_t kCodecs[] = {0x1100000, 0x1110000, 0x1120000};

// The stream object is local to this call, so the object handed back outlives it. Callers use only
// what creation has already read, such as the record and the settings; planeOf makes its own
// stream, which stays alive while the decode reads from it.
int32_t createFrom(const Bytes& file, qlcRawInfo** raw)
{
    BytesStream s(file);
    return qlCreateRawObject(kP02Profile, &readInfoWithLinkedParse, s.stream, raw);
}

// Creation reads only the develop information, so its files need no real sensor data.
int32_t createWith(const P02FileLayout& layout)
{
    // 64 zero bytes take the place of the coded data and the plane passed below is empty. They
    // suffice for the checks of creation, but a decode of such a file proves nothing.
    const Bytes coded(64, 0);
    qlcRawInfo* raw = nullptr;
    const int32_t s = createFrom(p02CameraFile(layout, {}, &coded), &raw);
    // The disposal runs after a refused creation too. The pointer starts as null, so what arrives
    // here is either null or what creation stored.
    qlDisposeRawObject(raw);
    return s;
}

// A kit file of a codec and its plane, built once per codec and table set.
struct KitFile {
    P02FileLayout layout;
    qltest::SensorPlane plane;
    Bytes bytes;
};

// Building a file means encoding a whole plane, so each pair of codec and table set is built on
// its first use and kept until the program ends. The reference handed out stays valid while other
// files are added, because std::map does not move its elements.
const KitFile& kitFile(uint32_t codec, uint32_t tableSet = 0)
{
    static std::map<std::pair<uint32_t, uint32_t>, KitFile> files;
    auto it = files.find({codec, tableSet});
    if (it == files.end()) {
        KitFile f;
        f.layout = p02FileLayout(codec);
        // The table set must be in the layout before the plane and the file are made from it; set
        // afterwards, it would disagree with the bytes already encoded.
        f.layout.tableSet = tableSet;
        f.plane = p02Plane(f.layout);
        f.bytes = p02CameraFile(f.layout, f.plane);
        it = files.emplace(std::pair{codec, tableSet}, std::move(f)).first;
    }
    return it->second;
}

TEST(P02Creation, AcceptsTheFilesOfItsThreeCodecsAndKeepsTheirRecord)
{
    for (uint32_t codec : kCodecs) {
        P02FileLayout layout = p02FileLayout(codec);
        layout.developRecord.assign(5788, 0);
        // Since 7 is odd, i * 7 + 3 takes 256 different values before it repeats: bytes 0, 1 and
        // 37 are 3, 10 and 6. A record copied to a place a few bytes off therefore fails the
        // comparison below.
        for (size_t i = 0; i < layout.developRecord.size(); ++i)
            layout.developRecord[i] = uint8_t(i * 7 + 3);
        layout.shotWhiteBalance = 14;
        const Bytes coded(64, 0);
        qlcRawInfo* raw = nullptr;
        ASSERT_EQ(createFrom(p02CameraFile(layout, {}, &coded), &raw), 0) << std::hex << codec;
        // 8792 is 3004 + 5788, so the develop record ends exactly where the whole record does. The
        // size is asserted first because the memcmp below reads up to that end.
        ASSERT_EQ(raw->record.size(), 8792u);
        EXPECT_EQ(raw->info.codecId, codec);
        EXPECT_EQ(raw->info.sensor.width, layout.sensor[1]);
        EXPECT_EQ(raw->info.shot[7], 14);
        EXPECT_EQ(std::memcmp(raw->record.data() + 3004, layout.developRecord.data(), 5788), 0)
            << "the develop record lands at 3004, unscrambled";
        // Creation alone leaves the plane unprepared; the bundle test below sees this flag turn to
        // 1 once a develop has run its white-balance step.
        EXPECT_EQ(raw->prepared, 0);
        EXPECT_EQ(raw->crop, 0);
        qlDisposeRawObject(raw);
    }
}

// Each case starts from a layout that is accepted and spoils one thing in it, so the status
// belongs to that change. A codec id outside the three gives 7; a known codec whose other fields
// do not fit gives 45.
TEST(P02Creation, RefusesForeignFilesWithTheStatusOfTheFirstFailingCheck)
{
    struct Case {
        const char* name;
        // The codec whose layout is the starting point, not necessarily the one written to the
        // file: "111 with the sizes of 112" starts from the 112 layout and changes the id alone,
        // which gives 45 and not 7.
        uint32_t codec;
        void (*change)(P02FileLayout&);
        int32_t status;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The change is a plain function pointer, and only a lambda without captures converts to one.
    // A static variable can be used inside such a lambda, which a capture of the local value could
    // not achieve.
    static float s_nan;
    // A NaN makes both < and > false, so a check that only looked for values too small or too
    // large would let this aspect pass.
    s_nan = nan;
    const Case cases[] = {
        {"codec 0x1140000", 0x1100000, [](P02FileLayout& s) { s.codecId = 0x1140000; }, 7},
        {"codec 0x1380000", 0x1100000, [](P02FileLayout& s) { s.codecId = 0x1380000; }, 7},
        {"111 with the sizes of 112", 0x1120000, [](P02FileLayout& s) { s.codecId = 0x1110000; }, 45},
        {"version", 0x1100000, [](P02FileLayout& s) { s.version = 0x20002; }, 45},
        {"version number", 0x1100000, [](P02FileLayout& s) { s.versionNumber = 10.5f; }, 45},
        {"aspect NaN", 0x1100000, [](P02FileLayout& s) { s.aspect = s_nan; }, 45},
        {"image word 8", 0x1110000, [](P02FileLayout& s) { s.imageWords[0] = 9; }, 45},
        {"image word 24", 0x1110000, [](P02FileLayout& s) { s.imageWords[1] = 0; }, 45},
        {"image word 257", 0x1110000, [](P02FileLayout& s) { s.imageWords[2] = 256; }, 45},
        {"0x100a word", 0x1120000, [](P02FileLayout& s) { s.r100a = 1; }, 45},
        {"white-sample size", 0x1100000, [](P02FileLayout& s) { s.sample[0] = 118; }, 45},
        {"white-sample width", 0x1100000, [](P02FileLayout& s) { s.sample[1] = 7; }, 45},
        {"white-sample height", 0x1100000, [](P02FileLayout& s) { s.sample[2] = 9; }, 45},
        {"white-sample bits", 0x1100000, [](P02FileLayout& s) { s.sample[5] = 12; }, 45},
        {"white-sample tail", 0x1100000, [](P02FileLayout& s) { s.sampleTail = 3; }, 45},
        {"white-sample x", 0x1120000, [](P02FileLayout& s) { s.sample[3] = 1168; }, 45},
        {"white-sample y", 0x1110000, [](P02FileLayout& s) { s.sample[4] = 782; }, 45},
        {"table set 3", 0x1100000, [](P02FileLayout& s) { s.tableSet = 3; }, 45},
        {"table set 0xFFFFFFFF", 0x1100000, [](P02FileLayout& s) { s.tableSet = 0xFFFFFFFF; }, 45},
        {"coded offset A", 0x1100000, [](P02FileLayout& s) { s.codedOffsetA = 2; }, 45},
        {"coded offset B", 0x1100000, [](P02FileLayout& s) { s.codedOffsetB = 512; }, 45},
        {"shot record code", 0x1100000, [](P02FileLayout& s) { s.shotCode = 68; }, 45},
        {"settings record code", 0x1120000, [](P02FileLayout& s) { s.settingsCode = 92; }, 45},
        {"image width", 0x1100000, [](P02FileLayout& s) { s.imageWidth = 2048; }, 45},
        {"image height", 0x1120000, [](P02FileLayout& s) { s.imageHeight = 1704; }, 45},
        {"0x1029 word", 0x1110000, [](P02FileLayout& s) { s.r1029 = 1; }, 45},
        {"sensor of 112 with 110", 0x1100000,
         [](P02FileLayout& s) { s.sensor = p02FileLayout(0x1120000).sensor; }, 45},
    };
    for (const Case& c : cases) {
        P02FileLayout layout = p02FileLayout(c.codec);
        c.change(layout);
        EXPECT_EQ(createWith(layout), c.status) << c.name;
    }
    // The counterpart to the refusals of 3 and 0xFFFFFFFF above: the three sets below them are
    // accepted, which pins the limit between 2 and 3.
    for (uint32_t set : {0u, 1u, 2u}) {
        P02FileLayout layout = p02FileLayout(0x1100000);
        layout.tableSet = set;
        EXPECT_EQ(createWith(layout), 0) << "table set " << set;
    }
}

TEST(P02Creation, ASensorRecordThatDiffersInAnyWordIs45)
{
    for (uint32_t codec : {0x1110000u, 0x1120000u})
        for (size_t word = 0; word < 17; ++word) {
            // The layout is made anew for each word, so exactly one of the 17 differs. Adding 1
            // changes the word even at 65535, where the cast wraps it to 0.
            P02FileLayout layout = p02FileLayout(codec);
            layout.sensor[word] = uint16_t(layout.sensor[word] + 1);
            EXPECT_EQ(createWith(layout), 45) << std::hex << codec << std::dec << " word " << word;
        }
}

TEST(P02WhiteSample, TheCamerasSampleUnpacksAndSumsAboveItsBlackLevelsPerChannel)
{
    for (uint32_t codec : {0x1100000u, 0x1120000u}) {
        P02FileLayout layout = p02FileLayout(codec);
        // 97 shares no factor with 1024, so the 64 samples all differ at first and a swapped pair
        // shows: sample 10 is 983 and sample 11 wraps from 1080 to 56. Samples 5 and 6 are then
        // set to the two ends of the 10-bit range.
        for (int i = 0; i < 64; ++i)
            layout.samples[i] = uint16_t((i * 97 + 13) % 1024);
        layout.samples[5] = 1023;
        layout.samples[6] = 0;
        layout.sampleBlack[0] = 40;
        layout.sampleBlack[1] = 41;
        layout.sampleBlack[2] = 1000;  // most samples of that channel lie below it: they count 0
        layout.sampleBlack[3] = 43;
        layout.sampleKey = p02::kWhiteSampleKey;
        const Bytes coded(64, 0);
        const Bytes file = p02CameraFile(layout, {}, &coded);
        qlcRawInfo* raw = nullptr;
        ASSERT_EQ(createFrom(file, &raw), 0);
        // The white-sample record lies at 2850 of the object's record. Its 102 bytes end at 2952,
        // ahead of the develop record at 3004.
        const uint8_t* record = raw->record.data() + 2850;
        uint16_t unpacked[64];
        ASSERT_EQ(p02::qlAwbUnpackWhiteSample(record, unpacked), 0);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(unpacked[i], layout.samples[i]) << "sample " << i;
        // The AWB channel of a pixel: entry (column parity) + 2 x (row parity) of {1, 0, 3, 2},
        // at the sample's place on the sensor.
        const int table[4] = {1, 0, 3, 2};
        int32_t sums[4] = {}, counts[4] = {};
        for (int r = 0; r < 8; ++r)
            for (int q = 0; q < 8; ++q) {
                // The place on the sensor decides the channel, not the place in the patch. With an
                // even origin the first row runs 1, 0, 1, 0 and the second 3, 2, 3, 2; an odd x
                // swaps the two within a row, an odd y swaps the rows. Either way each channel
                // gets 16 of the 64 pixels.
                const int c = table[(q + layout.sample[3]) % 2 + 2 * ((r + layout.sample[4]) % 2)];
                ++counts[c];
                // The black level is taken off each sample and the result held at 0 before it is
                // added. In channel 2, with its black of 1000, a sample of 56 adds 0 and not -944,
                // yet it is still counted above.
                sums[c] += std::max(0, int(layout.samples[r * 8 + q]) - int(layout.sampleBlack[c]));
            }
        int32_t gotSums[4] = {}, gotCounts[4] = {};
        ASSERT_EQ(p02::qlAwbIntegrateWhiteSample(gotSums, gotCounts, record), 0);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(gotCounts[c], counts[c]) << "channel " << c;
            EXPECT_EQ(gotSums[c], sums[c]) << "channel " << c;
        }
        qlDisposeRawObject(raw);
    }
    // A patch of one pixel reaches one channel only; a record of 12-bit samples is not this form.
    uint8_t record[102] = {};
    // The header's words are size, width, height, x, y and bits, in the order of the layout's
    // sample array. With a patch of 1 x 1, three of the four channels would have a count of 0.
    const uint16_t head[6] = {102, 1, 1, 0, 0, 10};
    std::memcpy(record, head, sizeof head);
    int32_t sums[4], counts[4];
    EXPECT_EQ(p02::qlAwbIntegrateWhiteSample(sums, counts, record), 96);
    const uint16_t twelve[6] = {102, 8, 8, 0, 0, 12};
    std::memcpy(record, twelve, sizeof twelve);
    uint16_t samples[64];
    EXPECT_EQ(p02::qlAwbUnpackWhiteSample(record, samples), 96);
}

// The plane of a RAW object made of the bytes, decoded through its cache.
std::vector<uint16_t> planeOf(const Bytes& file, int32_t* status)
{
    // Declared here so that it outlives the decode and the disposal below. The status is written
    // first by the creation and then by the decode, so the caller learns of either failure through
    // the one pointer.
    BytesStream s(file);
    qlcRawInfo* raw = nullptr;
    *status = qlCreateRawObject(kP02Profile, &readInfoWithLinkedParse, s.stream, &raw);
    // A refused file gives an empty plane, so callers look at the status before they compare
    // samples.
    if (*status)
        return {};
    std::vector<uint16_t> plane = decodedPlane(*raw, status);
    if (*status) {
        EXPECT_EQ(raw->cash->DecodedPlane(), nullptr) << "a failed decode keeps no plane";
    }
    qlDisposeRawObject(raw);
    return plane;
}

TEST(P02Decode, TheKitFilesOfEveryCodecAndTableSetDecodeBitExactly)
{
    // The first three cases take each codec with table set 0; the last two bring in sets 1 and 2
    // with one codec each.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x1100000, 0}, {0x1110000, 0}, {0x1120000, 0}, {0x1120000, 1}, {0x1100000, 2}};
    for (const auto& [codec, set] : cases) {
        const KitFile& f = kitFile(codec, set);
        // Starts at a value that is neither success nor an expected refusal, so a status that was
        // not written fails the test.
        int32_t status = -1;
        const std::vector<uint16_t> plane = planeOf(f.bytes, &status);
        ASSERT_EQ(status, 0) << std::hex << codec << " set " << set;
        // Asserted before the loop, which indexes the expected samples by the size of the decoded
        // plane.
        ASSERT_EQ(plane.size(), size_t(f.layout.sensor[1]) * f.layout.sensor[2]);
        // Differences are counted and reported once. A plane of 2376 x 1728 has 4,105,728 samples,
        // and a check for each would bury the result in messages.
        size_t differing = 0;
        for (size_t i = 0; i < plane.size(); ++i)
            differing += plane[i] != f.plane.samples[i];
        EXPECT_EQ(differing, 0u) << std::hex << codec << " set " << set;
    }
}

TEST(P02Decode, EveryRowStartsFromFiveHundredTwelveAndTheFirstValueCarriesOn)
{
    // Rows whose last group ends far from 512 and a first sample that differs from it: a decoder
    // that carried the predictors across rows, or reset the first value, decodes other samples.
    P02FileLayout layout = p02FileLayout(0x1120000);
    qltest::SensorPlane plane{layout.sensor[1], layout.sensor[2], {}};
    plane.samples.resize(size_t(plane.width) * plane.height);
    // The row's samples are 40 to 46, depending on y, up to its last eight, which are 998 to 1000.
    // The jump from the end of one row to the start of the next is thus more than 900, and a
    // predictor kept across it gives visibly other values.
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            plane.samples[size_t(y) * plane.width + x] = uint16_t(x < plane.width - 8 ? 40 + (y % 7) : 1000 - (x % 3));
    const Bytes file = p02CameraFile(layout, plane);
    int32_t status = -1;
    const std::vector<uint16_t> decoded = planeOf(file, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(decoded, plane.samples);
}

TEST(P02Decode, CodedDataCutShortOrOverrunningItsBlocksInsideIsCorrupt)
{
    const KitFile& f = kitFile(0x1110000);
    const Bytes coded = p02CodedData(f.layout, f.plane);
    // The cuts run from no data at all to a single missing byte. The last is the tightest: even
    // then the decode must report 2 rather than deliver a plane with an invented end.
    for (size_t keep : {size_t(0), size_t(1), coded.size() / 2, coded.size() - 40, coded.size() - 1}) {
        const Bytes cut(coded.begin(), coded.begin() + ptrdiff_t(keep));
        int32_t status = -1;
        planeOf(p02CameraFile(f.layout, f.plane, &cut), &status);
        EXPECT_EQ(status, 2) << "coded data cut to " << keep << " bytes";
    }
    // A block whose runs reach past its 64th value: run 15 then run 15 ... (symbol 0xF0 needs a
    // code of the set; table set 0's code for 0xF0 and for 0x00 are known to the encoder alone,
    // so ones all the way give the longest codes, which no table ends inside a block).
    const Bytes ones(40000, 0xFF);
    int32_t status = -1;
    planeOf(p02CameraFile(f.layout, f.plane, &ones), &status);
    EXPECT_EQ(status, 2);
}

// The record may hold any padding behind the last block, more than a chunk of it too: the
// decode reads the blocks it needs and never looks past them.
TEST(P02Decode, PaddingOfAnyLengthBehindTheLastBlockDecodes)
{
    const KitFile& f = kitFile(0x1110000);
    const Bytes coded = p02CodedData(f.layout, f.plane);
    for (const size_t extra : {size_t(8), size_t(9), size_t(5000), size_t(0xA0000 + 17)}) {
        // Two opposite bit patterns, so that a decoder which read on into the padding would have
        // to cope with both runs of zeros and runs of ones.
        for (const uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
            Bytes longer = coded;
            longer.insert(longer.end(), extra, fill);
            int32_t status = -1;
            const std::vector<uint16_t> decoded = planeOf(p02CameraFile(f.layout, f.plane, &longer), &status);
            EXPECT_EQ(status, 0) << extra << " bytes of " << int(fill) << " behind the coded data";
            EXPECT_EQ(decoded, f.plane.samples) << extra << " bytes of " << int(fill);
        }
    }
}

TEST(P02Decode, FlippedBitsDecodeOrFailWithStatus2)
{
    const KitFile& f = kitFile(0x1120000);
    Bytes coded = p02CodedData(f.layout, f.plane);
    int failures = 0;
    // The step of 97 leaves a remainder of 1 on division by 8, so the flipped bit moves one place
    // down with each step and eight steps touch every bit position. Up to 31 damaged copies are
    // tried, from byte 0 to byte 2910.
    for (size_t at = 0; at < 3000 && at < coded.size(); at += 97) {
        Bytes damaged = coded;
        damaged[at] ^= uint8_t(0x80u >> (at % 8));
        int32_t status = -1;
        planeOf(p02CameraFile(f.layout, f.plane, &damaged), &status);
        // A flipped bit can turn one valid code into another, so a decode that succeeds is allowed
        // and its samples are not compared. What is ruled out is any third status.
        EXPECT_TRUE(status == 0 || status == 2) << "flip at " << at << " gave " << status;
        failures += status == 2;
    }
    // At least one flip has to be noticed; without this the loop would also pass with a decoder
    // that accepted everything.
    EXPECT_GT(failures, 0);
}

TEST(P02Decode, ASensorRecordTheBlocksCannotFillIsRefusedBeforeDecoding)
{
    const KitFile& f = kitFile(0x1100000);
    qlDevelopInfo info{};
    // Creation answers a sensor record that differs with 45, so these sizes would not get as far
    // as the decoder through it. The decoder is called directly, with the fields filled in by
    // hand.
    std::memcpy(&info.sensor, f.layout.sensor.data(), sizeof info.sensor);
    info.decoder[2] = 514;
    struct Size {
        uint16_t width, height;
    };
    // The sizes go to 0 and just below the real ones in each direction, one at a time. The last is
    // the file's own, which shows that the others fail for their size and not for the rest of the
    // hand-made information.
    for (const Size& s : {Size{0, 1728}, Size{2376, 0}, Size{2374, 1728}, Size{2376, 1727}, Size{2376, 1728}}) {
        info.sensor.width = s.width;
        info.sensor.height = s.height;
        // Each size gets its own source and plane, so a refused attempt leaves no read position or
        // written bytes to the next.
        BytesStream source(f.bytes);
        qllStream* plane = qlCreateGrowMemStream(0, QLL_PROGRESS_NONE, nullptr, "plane");
        const int32_t status = p02::qlVkfDecode(source.stream, info, plane, nullptr);
        qlDisposeMemStream(plane, 1);
        if (s.height == 1728 && s.width == 2376) {
            EXPECT_EQ(status, 0) << "the file's own record decodes";
        } else {
            EXPECT_EQ(status, 2) << s.width << " x " << s.height;
        }
    }
}

// The caller's 484-byte block with distinct values in every field the module reads.
struct CallerBlock {
    uint8_t bytes[p02::kCallerBlockBytes] = {};
    // Copies bytes because the block's offsets are not aligned: the gains start at 58, which is no
    // multiple of 4, and a store through an int32_t pointer there would be undefined.
    template <typename T>
    void put(size_t at, T v) { std::memcpy(bytes + at, &v, sizeof v); }
    // The caller's block only borrows the type. Its fields lie at other offsets than the working
    // block's: the gains are at 58 here and at 12 there, so the members of qlcDevelopParams must
    // not be used on it.
    qlcDevelopParams* params() { return reinterpret_cast<qlcDevelopParams*>(bytes); }
};

template <typename T>
T at(const void* block, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, sizeof v);
    return v;
}

TEST(P02Params, TheCallersBlockGoesFieldByFieldIntoTheWorkingBlock)
{
    CallerBlock c;
    // Background bytes from 0xA0 to 0xAC: a field read from an offset that was not set below shows
    // up as one of them. They also serve as the tone curves, which take the last 200 of the 484
    // bytes, from 284.
    for (size_t i = 0; i < sizeof c.bytes; ++i)
        c.bytes[i] = uint8_t(0xA0 + i % 13);
    c.put<uint16_t>(0, 0x1111);
    c.put<uint16_t>(2, 1);
    c.put<uint16_t>(4, 0x3333);
    c.put<uint16_t>(6, 0x4444);
    c.put<int16_t>(8, -2);
    c.put<int16_t>(10, 3);
    c.put<int16_t>(12, -1);
    c.put<int16_t>(40, -1);
    c.put<int32_t>(44, 300);
    // Only the low half of this word counts. Together with the 300 at 44 it becomes (300 << 16) +
    // 200 = 19661000 at working offset 32; the 0xFFFF above must not leak into it.
    c.put<uint32_t>(48, 0xFFFF0000u | 200u);
    c.put<uint16_t>(52, 1);
    c.put<int32_t>(58, 1100);
    c.put<int32_t>(62, -5);
    c.put<int32_t>(66, 900);
    c.put<int32_t>(70, 1500);
    qlcDevelopParams block;
    // A non-zero background, so that a field which the translation leaves alone is not mistaken
    // for one it set to 0.
    std::memset(&block, 0x77, sizeof block);
    p02::qlTakeCallerParams(c.params(), block);
    const struct {
        size_t offset;
        int bytes;
        int64_t value;
    } expected[] = {
        {0, 2, 0x1111}, {2, 2, 1}, {4, 2, 0x3333}, {6, 2, 0x4444}, {8, 2, 0}, {10, 2, 1},
        {12, 4, 1100}, {16, 4, -5}, {20, 4, 900}, {24, 4, 1500}, {28, 4, -1}, {32, 4, (300 << 16) + 200},
        {36, 4, 0}, {40, 4, 0}, {44, 4, 0}, {48, 4, -2}, {52, 4, 3}, {56, 4, -1}, {60, 4, 1}, {64, 4, 0},
        {68, 2, 1}, {70, 2, 0}, {72, 2, 0},
    };
    for (const auto& e : expected) {
        // Two-byte fields are read unsigned and four-byte fields signed, so -5 at offset 16
        // compares as it stands, while a negative two-byte value would have to be listed as its
        // unsigned counterpart.
        const int64_t got = e.bytes == 2 ? int64_t(at<uint16_t>(&block, e.offset)) : int64_t(at<int32_t>(&block, e.offset));
        EXPECT_EQ(got, e.value) << "working block offset " << e.offset;
    }
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&block) + 74, c.bytes + 284, 200), 0) << "the tone curves";
    const auto* b = reinterpret_cast<const uint8_t*>(&block);
    // The curves fill 74 to 273; the 32 bytes behind them, up to 305, are cleared rather than
    // taken from the caller.
    for (size_t i = 274; i < 306; ++i)
        EXPECT_EQ(b[i], 0) << "working block byte " << i;

    qlcDevelopParams none;
    std::memset(&none, 0x77, sizeof none);
    p02::qlTakeCallerParams(nullptr, none);
    for (size_t i = 0; i < 306; ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t*>(&none)[i], 0) << "no block: all zero, byte " << i;
}

TEST(P02Params, TheResultGoesBackBehindTheCallersFlagAndIntoIt)
{
    qlcDevelopParams block{};
    block.wbGiven = 1;
    const int32_t gains[4] = {1500, 1024, 1030, 1900};
    std::memcpy(block.wbGains, gains, sizeof gains);
    CallerBlock c;
    std::memset(c.bytes, 0xEE, sizeof c.bytes);
    p02::qlGiveCallerResult(block, *c.params());
    EXPECT_EQ(at<uint16_t>(c.bytes, 52), 1);
    EXPECT_EQ(at<uint16_t>(c.bytes, 54), 0xEEEE) << "between the flag and the result nothing is written";
    EXPECT_EQ(at<uint16_t>(c.bytes, 56), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(at<int32_t>(c.bytes, 58 + 4 * size_t(k)), gains[k]);
    // The four gains take 58 to 73, so this is the first byte behind the result and must still
    // hold the background.
    EXPECT_EQ(c.bytes[74], 0xEE);
}

// An object whose file carries a different value in each of its five settings, so that two swapped
// fields are noticed. The constructor cannot use ASSERT, which returns from the function, so the
// tests check raw themselves before using it.
struct SettingsFile {
    SettingsFile()
    {
        P02FileLayout layout = p02FileLayout(0x1100000);
        layout.shotWhiteBalance = 3;
        layout.luminance = -1;
        layout.colour = 5;      // copied as it stands: the module checks none of the three
        layout.sharpness = -3;
        layout.effect = 2;
        const Bytes coded(64, 0);
        file = p02CameraFile(layout, {}, &coded);
        EXPECT_EQ(createFrom(file, &raw), 0);
    }
    ~SettingsFile() { qlDisposeRawObject(raw); }
    Bytes file;
    qlcRawInfo* raw = nullptr;
};

TEST(P02Request, ABlockWithoutValuesTakesTheFileSettingsAsTheyAre)
{
    SettingsFile s;
    ASSERT_NE(s.raw, nullptr);
    // The flag for given values stays 0, which lets the file's settings in: the exposure of 10 set
    // below ends as 0. The white-balance result has its own flag and survives.
    qlcDevelopParams block{};
    block.wbGiven = 1;
    block.wbGains[0] = 1200;
    block.exposure = 10;
    qlcDevelopRequest request{2, 0, 0, 0, 0, 4096};
    ASSERT_EQ(p02::qlSetDevelopRequest(*s.raw, 7, &block, &request, nullptr), 0);
    // The unary plus passes a copy of the value; EXPECT_EQ takes references, which cannot be bound
    // to a packed member.
    EXPECT_EQ(+block.skip, 0);
    EXPECT_EQ(+block.detail, 1);
    EXPECT_EQ(+block.wbSetting, 3);
    EXPECT_EQ(+block.luminance, -1);
    EXPECT_EQ(+block.colour, 5);
    EXPECT_EQ(+block.sharpness, -3);
    EXPECT_EQ(+block.effect, 2);
    EXPECT_EQ(+block.matrixOption, 0);
    EXPECT_EQ(+block.exposure, 0);
    EXPECT_EQ(+block.chromaMedian, 1);
    EXPECT_EQ(+block.noiseReduction, 0);
    EXPECT_EQ(+block.wbGiven, 1);
    EXPECT_EQ(+block.wbGains[0], 1200) << "a given result stays";
    // Ends what the request began before the object is disposed of; the next test does the same
    // after each mode.
    s.raw->EndDevelop();
}

TEST(P02Request, TheModeDecidesTheGraphAndThePath)
{
    SettingsFile s;
    ASSERT_NE(s.raw, nullptr);
    struct Case {
        int32_t mode;
        int32_t scale;
        int16_t kind, detail, chromaMedian;
        int32_t outScale;
    };
    // Mode 2 turns on the scale: 4096 takes kind 0, while 4095 already takes kind 1 and keeps its
    // scale. The other modes end with 4096 whatever was asked, and only mode 0 among them takes
    // kind 0.
    const Case cases[] = {
        {0, 1024, 0, 0, 9, 4096}, {1, 1024, 1, 0, 1, 4096}, {2, 4096, 0, 0, 9, 4096},
        {2, 4095, 1, 0, 1, 4095}, {2, 512, 1, 0, 1, 512},   {3, 2048, 1, 0, 0, 4096},
    };
    for (const Case& c : cases) {
        // The block and the request are changed by the call, so each case starts with fresh ones.
        // Their values are non-zero to show what gets overwritten: a detail of 5 becomes 0, and a
        // chroma median of 9 stays for kind 0 alone.
        qlcDevelopParams block{};
        block.valuesGiven = 1;
        block.detail = 5;
        block.chromaMedian = 9;
        block.noiseReduction = 4;
        block.skip = 1;
        block.exposure = -7;
        qlcDevelopRequest request{2, 1, 9, 1, 9, c.scale};
        ASSERT_EQ(p02::qlSetDevelopRequest(*s.raw, c.mode, &block, &request, nullptr), 0);
        EXPECT_EQ(+request.kind, c.kind) << "mode " << c.mode << " scale " << c.scale;
        EXPECT_EQ(+request.scale, c.outScale) << "mode " << c.mode;
        EXPECT_EQ(+block.detail, c.detail) << "mode " << c.mode;
        EXPECT_EQ(+block.chromaMedian, c.chromaMedian) << "mode " << c.mode;
        EXPECT_EQ(+block.noiseReduction, c.kind == 1 ? 0 : 4) << "mode " << c.mode;
        const bool keepsSkip = c.mode == 0 || c.mode == 1;
        EXPECT_EQ(+block.skip, keepsSkip ? 1 : 0) << "mode " << c.mode;
        // -7 x 3.2 = -22.4 rounds to -22; a skipping develop has no exposure adjustment.
        EXPECT_EQ(+block.exposure, keepsSkip ? 0 : -22) << "mode " << c.mode;
        // The OR of the four edges is 0 only if each is. Modes 0, 1 and 3 thus drop the crop asked
        // for, while mode 2 keeps it.
        if (c.mode != 2) {
            EXPECT_EQ(+request.left | request.right | request.top | request.bottom, 0) << "mode " << c.mode;
        } else {
            EXPECT_EQ(+request.right, 9);
        }
        s.raw->EndDevelop();
    }
}


TEST(P02Bundle, TheExportsCreateDevelopWhiteBalanceAndRefuseBadArguments)
{
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmodP02", bundle), 0);
    ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "110_111_112"));
    // The kit's scene as the camera exposes it, for its highlights, with its white-balance block.
    P02FileLayout layout = p02FileLayout(0x1120000);
    layout.awbBlock = p02DevelopAwbTable();
    qltest::MosaicOptions mosaic = p02Mosaic(layout);
    mosaic.exposure = 0.35;
    const Bytes file = p02SceneFile(layout, mosaic);
    BytesStream s(file);
    p02::qlVKFdevelopInfo info;
    // The information is read from a stream that the test opens and closes around the call,
    // whereas the creation further down is handed the closed stream.
    s.stream->open(s.stream->context, QLL_OPEN_READ, nullptr);
    ASSERT_EQ(e.readInfo(s.stream, &info), 0);
    qllStatus ignored = 0;
    s.stream->close(s.stream->context, &ignored);
    EXPECT_EQ(info.codecId, 0x1120000u);
    EXPECT_EQ(info.sensor.width, 2144);

    qlcRawInfo* raw = nullptr;
    ASSERT_EQ(e.create(s.stream, &raw), 0);
    ASSERT_NE(raw, nullptr);

    // White balance only, with the gains given: no output stream needed, the gains come back.
    CallerBlock c;
    c.put<uint16_t>(2, 1);
    c.put<uint16_t>(52, 1);
    const int32_t gains[4] = {1800, 1024, 1024, 1400};
    for (int k = 0; k < 4; ++k)
        c.put<int32_t>(58 + 4 * size_t(k), gains[k]);
    EXPECT_EQ(e.develop(raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, c.params(), nullptr), 0);
    EXPECT_EQ(at<uint16_t>(c.bytes, 56), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(at<int32_t>(c.bytes, 58 + 4 * size_t(k)), gains[k]);
    EXPECT_EQ(raw->prepared, 1) << "the white-balance step decoded and prepared the plane";

    // A bad output kind is refused after the develop tables were rebuilt.
    raw->context.developTable[0] = 0;
    // The entry cleared just above reads 312 again although the call fails, which shows that the
    // rebuilding comes before the refusal.
    EXPECT_EQ(e.develop(raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 5, c.params(), s.stream), 96);
    EXPECT_EQ(raw->context.developTable[0], 312);
    EXPECT_EQ(raw->context.developTable[2], 5788);
    // The same mode with a valid kind but no output stream gives 98, unlike mode 7 above, which
    // writes no picture and succeeds without one.
    EXPECT_EQ(e.develop(raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, c.params(), nullptr), 98);
    // With the given gains every mode develops its lines (P02DevelopTest.cpp counts them), each
    // held to its record: the whole frame (mode 0 whatever the scale) and the half size (2) show
    // the kit's scene, its greys tinted by the gains; the thumbnails (1, 3) have too few pixels
    // to a patch for the fitted measure.
    const int w = int(layout.imageWidth), h = int(layout.imageHeight);
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        // Left empty for the thumbnails. Where it is set, it has to live until the develop below
        // has finished, hence its place in the loop's body.
        std::optional<ExpectScene> scene;
        if (mode == 0 || mode == 2)
            scene.emplace(qltest::SceneFrame{layout.sensor[1], layout.sensor[2], layout.sensor[5], layout.sensor[6],
                                             mode == 0 ? w : w / 2, mode == 0 ? h : h / 2, mode == 0 ? 1.0 : 2.0},
                          1, false);
        CaptureStream out;
        const int32_t status = developRecorded(
            [&](qllStream* teed) {
                return e.develop(raw, mode, qlcDevelopRequest{2, 0, 0, 0, 0, 2048}, 4, c.params(), teed);
            },
            out.stream(), nullptr, 0);
        EXPECT_EQ(status, 0) << "mode " << mode;
        EXPECT_GT(out.bytesWritten, 0u) << "mode " << mode;
    }

    // The order matters: the object is released last, since nothing may use it after that. The
    // calls with null that follow check that each export refuses a missing object with 96.
    EXPECT_EQ(e.unfocus(raw), 0);
    EXPECT_EQ(e.replace(raw, s.stream), 0);
    EXPECT_EQ(e.dispose(raw), 0);
    EXPECT_EQ(e.dispose(nullptr), 96);
    EXPECT_EQ(e.replace(nullptr, s.stream), 96);
    EXPECT_EQ(e.unfocus(nullptr), 96);
    EXPECT_EQ(e.develop(nullptr, 0, qlcDevelopRequest{}, 4, nullptr, s.stream), 96);
}

}  // namespace p02_module_test
