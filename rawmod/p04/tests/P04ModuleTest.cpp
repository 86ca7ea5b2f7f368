// The EC131_129 module on the fixture kit's EC131 and EC129 files: its bundle and exports, the
// develop-information values it takes and refuses, its built-in tables and the check of the
// file's table that opens every develop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "P03DevelopTables.h"
#include "P04CameraFile.h"
#include "module/qlCreationChecks.h"
#include "module/qlDevelopTable.h"
#include "qlP04DevelopTables.h"
#include "qlP04Profile.h"
#include "support/BundleObjects.h"
#include "support/LonelyModule.h"
#include "support/RawFixtures.h"
#include "temp/qlTempFiles.h"

namespace p04module {

using namespace rawtest;
using qltest::Bytes;

// The high half of each codec value is also the id word of that codec's built-in table: 0x131 is
// 305 and 0x129 is 297.
constexpr uint32_t kEC131 = 0x1310000, kEC129 = 0x1290000;

// Reads a 16-bit word stored low byte first: the bytes 0x31, 0x01 give 305. Nothing checks the
// range, so at + 1 must lie inside the data.
uint16_t u16At(const uint8_t* p, size_t at)
{
    return uint16_t(p[at] | p[at + 1] << 8);
}

// Overwrites two bytes in place, low byte first. The record is not grown, so it must already reach
// past at + 1.
void putU16(std::vector<uint8_t>& r, size_t at, uint16_t v)
{
    r[at] = uint8_t(v);
    r[at + 1] = uint8_t(v >> 8);
}

void putU32(std::vector<uint8_t>& r, size_t at, uint32_t v)
{
    // Low byte first again: 0x1290000 is stored as 00 00 29 01.
    for (int i = 0; i < 4; ++i)
        r[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The develop-information record of the kit's file of a codec, as the parse library fills it.
std::vector<uint8_t> kitRecord(uint32_t codec)
{
    const TestProfile& p = *p04Profile(codec);
    BytesStream s(rawFileOf(p).bytes);
    qllStatus st = 0;
    // The stream is opened here because the parse is called directly, without the object creation
    // that would open it.
    s.stream->open(s.stream->context, 1, &st);
    // Starting from zeros, a byte the parse does not fill has a known value.
    std::vector<uint8_t> r(p.profile.developInfo->recordBytes, 0);
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_EQ(readInfoWithLinkedParse(s.stream, *p.profile.developInfo, r.data()), 0);
    return r;
}

// Runs the module's check on a bare record, with no file or object. The fields are read anew from
// the given bytes, so a change made to the record reaches both the fields and the raw bytes that
// the check receives.
int32_t checkRecord(const std::vector<uint8_t>& record)
{
    const qlRawModProfile& profile = qlP04Profile();
    qlDevelopInfo info;
    qlReadDevelopInfoFields(*profile.developInfo, record, info);
    return qlCheckDevelopInfo(profile, info, record);
}

TEST(P04Module, TheBundleCreatesObjectsOfBothCodecsAndRefusesNullObjects)
{
    ExpectBundleMakesObjectsAndRefusesNull("rawmodP04", "EC131_129",
        {{kEC131, rawFileOf(*p04Profile(kEC131)).bytes},
         {kEC129, rawFileOf(*p04Profile(kEC129)).bytes}}, 10856u);
}

// Without the parse library the module cannot read any file: it says so (98) rather than
// calling a valid file unsupported.
TEST(P04Module, WithoutTheParseLibraryBesideItCreationFailsWith98)
{
    const LonelyCreation c = CreateWithoutParseLibrary("rawmodP04", "EC131_129", rawFileOf(*p04Profile(kEC131)).bytes);
    // Without a bound module the status and the object flag below would say nothing about
    // creation, so the test stops here.
    ASSERT_TRUE(c.bound);
    EXPECT_EQ(c.status, 98);
    EXPECT_FALSE(c.objectLeft);
}

// Each case changes the kit file's record at byte offsets of the develop information.
TEST(P04Module, TakesTheValuesItsCamerasWriteAndRefusesOthersCodecFirstSensorLast)
{
    using Change = void (*)(std::vector<uint8_t>&);
    struct Case {
        const char* name;
        Change change;
        int32_t status;
    };
    // A foreign codec or sensor record gives 7, a wrong fixed value 45. The rows with two changes
    // pin the order of the checks: the unknown codec wins over the wrong version (7), and the
    // wrong cell width wins over the wrong sensor record (45). The sensor record starts at byte
    // 5016, so 5016 + 18 is its word 9. The table set is the one field here that takes a second
    // value: 2 passes, 3 does not.
    const Case cases[] = {
        {"its own file", [](std::vector<uint8_t>&) {}, 0},
        {"the other codec", [](std::vector<uint8_t>& r) { putU32(r, 112, kEC129); }, 0},
        {"the EC119 codec", [](std::vector<uint8_t>& r) { putU32(r, 112, 0x1190000); }, 7},
        {"an unknown codec and a wrong version", [](std::vector<uint8_t>& r) { putU32(r, 112, 0x1320000); putU32(r, 0, 1); }, 7},
        {"record version", [](std::vector<uint8_t>& r) { putU32(r, 0, 0x20002); }, 45},
        {"version 10.5", [](std::vector<uint8_t>& r) { putU32(r, 4, 0x41280000); }, 45},
        {"pixel aspect 2.0", [](std::vector<uint8_t>& r) { putU32(r, 16, 0x40000000); }, 45},
        {"a sample depth other than 8", [](std::vector<uint8_t>& r) { putU32(r, 24, 16); }, 45},
        {"word at 28", [](std::vector<uint8_t>& r) { putU32(r, 28, 32); }, 45},
        {"word at 32", [](std::vector<uint8_t>& r) { putU32(r, 32, 256); }, 45},
        {"word at 36", [](std::vector<uint8_t>& r) { putU16(r, 36, 1); }, 45},
        {"another white-sample record size", [](std::vector<uint8_t>& r) { putU16(r, 4898, 102); }, 45},
        {"white-sample cell width", [](std::vector<uint8_t>& r) { putU16(r, 4900, 10); }, 45},
        {"white-sample cell height", [](std::vector<uint8_t>& r) { putU16(r, 4902, 4); }, 45},
        {"10-bit white sample", [](std::vector<uint8_t>& r) { putU16(r, 4908, 10); }, 45},
        {"another word after the samples", [](std::vector<uint8_t>& r) { putU16(r, 5006, 0); }, 45},
        {"table set 2", [](std::vector<uint8_t>& r) { putU32(r, 5052, 2); }, 0},
        {"table set 3", [](std::vector<uint8_t>& r) { putU32(r, 5052, 3); }, 45},
        {"coded-data offset A", [](std::vector<uint8_t>& r) { putU32(r, 5056, 4); }, 45},
        {"coded-data offset B", [](std::vector<uint8_t>& r) { putU32(r, 5060, 512); }, 45},
        {"another shot record size", [](std::vector<uint8_t>& r) { putU16(r, 4740, 54); }, 45},
        {"another settings record size", [](std::vector<uint8_t>& r) { putU16(r, 4806, 80); }, 45},
        {"another image width", [](std::vector<uint8_t>& r) { putU32(r, 8, 2560); }, 45},
        {"another image height", [](std::vector<uint8_t>& r) { putU32(r, 12, 1920); }, 45},
        {"another word at 4732", [](std::vector<uint8_t>& r) { putU16(r, 4732, 3); }, 45},
        {"white-sample width", [](std::vector<uint8_t>& r) { putU16(r, 4904, 1321); }, 45},
        {"white-sample height", [](std::vector<uint8_t>& r) { putU16(r, 4906, 985); }, 45},
        {"another optical-black strip", [](std::vector<uint8_t>& r) { putU16(r, 5016 + 18, 2636); }, 7},
        {"the sensor record's last word", [](std::vector<uint8_t>& r) { putU16(r, 5016 + 32, 1); }, 7},
        {"the sensor record and a fixed value", [](std::vector<uint8_t>& r) { putU16(r, 5048, 1); putU16(r, 4900, 9); }, 45},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that one change does not carry over into the next.
        std::vector<uint8_t> record = kitRecord(kEC131);
        c.change(record);
        EXPECT_EQ(checkRecord(record), c.status) << c.name;
    }
}

// The stream callbacks of the kit's stream, counted on the way through.
int gOpens = 0, gCloses = 0;
// The stream's own callbacks, kept in globals because plain function pointers can't carry state.
// They must be set before a counted callback runs.
qllOpenProc gOpen = nullptr;
qllCloseProc gClose = nullptr;

void countedOpen(void* context, uint16_t mode, qllStatus* status)
{
    // Counted before the call is passed on, so an open that fails counts as well.
    ++gOpens;
    gOpen(context, mode, status);
}

void countedClose(void* context, qllStatus* status)
{
    ++gCloses;
    gClose(context, status);
}

// Whatever the create decides, the source stream it opened is closed again.
TEST(P04Module, EveryCreationClosesTheStreamItOpened)
{
    const TestProfile& p = *p04Profile(kEC131);
    struct Case {
        const char* name;
        void (*change)(qltest::VkfRawLayout&);
        int32_t status;
    } const cases[] = {
        {"its own file", [](qltest::VkfRawLayout&) {}, 0},
        {"a foreign codec", [](qltest::VkfRawLayout& d) { d.codecId = 0x1190000; }, 7},
        {"another white-sample width", [](qltest::VkfRawLayout& d) { d.whiteSampleWidth = 1321; }, 45},
        {"another optical-black strip", [](qltest::VkfRawLayout& d) { d.sensor[9] = 2636; }, 7},
    };
    for (const Case& c : cases) {
        // Each case alters its own copy of the layout; the picture data stays that of the kit's
        // file.
        qltest::VkfRawLayout desc = p.desc;
        c.change(desc);
        const Bytes file = qltest::buildVkfRawFile(desc, rawFileOf(p).plane);
        BytesStream s(file);
        // A copy of the stream structure with the same context: the counted callbacks can be put
        // in without touching the kit's stream, and they still work on its data.
        qllStream counted = *s.stream;
        // The originals have to be saved before the two pointers are replaced, or the counted
        // callbacks would call themselves.
        gOpen = counted.open;
        gClose = counted.close;
        counted.open = &countedOpen;
        counted.close = &countedClose;
        gOpens = gCloses = 0;
        qlcRawInfo* raw = nullptr;
        EXPECT_EQ(qlCreateRawObject(p.profile, &readInfoWithLinkedParse, &counted, &raw), c.status) << c.name;
        // An object is handed out exactly when the status is 0.
        EXPECT_EQ(raw != nullptr, c.status == 0) << c.name;
        // Without this, a creation that never opened the stream would pass the next check with 0
        // equal to 0.
        EXPECT_GE(gOpens, 1) << c.name;
        EXPECT_EQ(gCloses, gOpens) << c.name;
        // Also reached with a null object, after each refused case.
        qlDisposeRawObject(raw);
    }
}

// A file the parse library reads as a heap of another kind leaves the record clear: no codec.
TEST(P04Module, AStreamThatIsNotARawFileIsRefusedAndClosed)
{
    Bytes notRaw(4096, 0x5A);
    CreatedRawObject o(*p04Profile(kEC131), notRaw);
    // Only a refusal is asked for here, not a particular status.
    EXPECT_NE(+o.status, 0);
    EXPECT_EQ(o.raw, nullptr);
}

// Both built-in tables hold the stages' tuning (the sharpening records, the composition records,
// the gain offsets) where the stages read it; the two differ in their id and version words alone.
TEST(P04Tables, TheBuiltInTablesCarryTheTellingValuesAndDifferInTheirHeadsOnly)
{
    uint8_t ec131[p04::kDevelopTableBytes], ec129[p04::kDevelopTableBytes];
    // The filler makes a gap visible: a word the builder left out would read as 0xEEEE instead of
    // a plausible zero and fail where its value is checked.
    std::memset(ec131, 0xEE, sizeof ec131);
    std::memset(ec129, 0xEE, sizeof ec129);
    EXPECT_EQ(p04::qlMakeDevelopTableEC131(ec131), 0);
    EXPECT_EQ(p04::qlMakeDevelopTableEC129(ec129), 0);
    const auto words = [](const uint8_t* t, size_t at, size_t n) {
        std::vector<int16_t> w;
        for (size_t i = 0; i < n; ++i)
            w.push_back(int16_t(u16At(t, at + 2 * i)));
        return w;
    };
    // The head is four words: id, version, table size in bytes and a fourth word. Only the first
    // two differ between the codecs, hence the comparison from byte 8 on.
    EXPECT_EQ(words(ec131, 0, 4), (std::vector<int16_t>{305, 3, 4470, 3}));
    EXPECT_EQ(words(ec129, 0, 4), (std::vector<int16_t>{297, 1, 4470, 3}));
    EXPECT_EQ(std::memcmp(ec131 + 8, ec129 + 8, sizeof ec131 - 8), 0);
    // One value for each of the 16 sharpening records, found as the last word of both 13-word
    // groups, at bytes 124 and 150 of the record.
    const int16_t gains[16] = {128, 166, 96, 96, 112, 150, 80, 80, 96, 134, 64, 64, 80, 118, 48, 48};
    for (size_t k = 0; k < 16; ++k) {
        // The records are 184 bytes long and start at byte 74, so the last begins at 2834 and they
        // end at 3018.
        const size_t r = 74 + 184 * k;
        // Records 2, 6, 10 and 14 hold other values: the first 8-word group is their own, the
        // usual first group moves to the second place, and the fourth group differs too.
        const bool minus = k % 4 == 2;
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_EQ(words(ec131, r, 10), (std::vector<int16_t>{1, 11, 2048, 5, 6, 0, 0, 2, 4, 1}));
        using W = std::vector<int16_t>;
        const W detail = {3, 4, 10, 5, 5, 45, 8, 27}, wide = {10, 4, 10, 5, 5, 16, 8, 9}, rCurve = {13, 2, 28, 7, 2, 36, 8, 9};
        const W minusDetail = {8, 0, 20, 0, 0, 59, 0, 0}, minusR = {42, 0, 20, 0, 0, 37, 0, 0};
        EXPECT_EQ(words(ec131, r + 20, 8), minus ? minusDetail : detail);
        EXPECT_EQ(words(ec131, r + 36, 8), minus ? detail : wide);
        EXPECT_EQ(words(ec131, r + 52, 8), (W{16, 2, 16, 4, 3, 37, 8, 12}));
        EXPECT_EQ(words(ec131, r + 68, 8), minus ? minusR : rCurve);
        EXPECT_EQ(words(ec131, r + 84, 8), (std::vector<int16_t>{0, 0, 150, 0, 0, 150, 0, 0}));
        EXPECT_EQ(words(ec131, r + 100, 13),
                  (std::vector<int16_t>{550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0, gains[k]}));
        EXPECT_EQ(words(ec131, r + 126, 13),
                  (std::vector<int16_t>{480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0, gains[k]}));
        EXPECT_EQ(words(ec131, r + 152, 16),
                  (std::vector<int16_t>{1, 2, 0, 20, 12, 44, 8, 68, 5, 88, 4, 32, 1, 255, 2, 4}));
    }
    // Six records of 12 words, 24 bytes apart, keyed by their byte offset in the table.
    const std::map<size_t, std::vector<int16_t>> composition = {
        {4218, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}}, {4242, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}},
        {4266, {3, 50, 50, 14, 9, 2, 3, 50, 0, 4, 3, 2}},  {4290, {3, 50, 50, 14, 9, 2, 3, 50, 6, 6, 5, 2}},
        {4314, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}}, {4338, {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1}},
    };
    for (const auto& [at, want] : composition)
        EXPECT_EQ(words(ec131, at, 12), want) << "at " << at;
    const int16_t offsets[7] = {0, -3, -6, 0, 7, 18, 32};
    // The offsets stand in every second word, 4 bytes apart, from 4444 to 4468, which is the last
    // word of the table. The words between them are not checked here.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(words(ec131, 4444 + 4 * i, 1)[0], offsets[i]) << "offset " << i;
    // The vertical low-pass settings are ones its kernels know.
    const std::vector<int16_t> known = {8, 9, 10, 15, 24, 26, 28, 58};
    // The two settings lie just before the first sharpening record.
    for (size_t at : {70, 72})
        EXPECT_NE(std::find(known.begin(), known.end(), words(ec131, at, 1)[0]), known.end()) << "at " << at;
}

// A RAW object of the kit's file of a codec whose parameter table is changed before each check.
class P04TableCheck : public ::testing::TestWithParam<uint32_t> {
protected:
    // Each test gets a newly created object, so changes to its table do not reach another test. A
    // constructor can't report a fatal failure, so the tests check o.status first.
    P04TableCheck() : o(*p04Profile(GetParam()), rawFileOf(*p04Profile(GetParam())).bytes) {}
    // The table as the object read it from the file.
    void put(size_t tableOffset, uint16_t v) { o.raw->info.developTable[tableOffset / 2] = v; }
    CreatedRawObject o;
};

TEST_P(P04TableCheck, AcceptsTheBuiltInTableAndGivesTheStagesTheFixedTableBeyondTheSharedLayout)
{
    ASSERT_EQ(o.status, 0);
    // The words read as 0 until the table check has run, which is why the check comes before the
    // comparisons below.
    EXPECT_EQ(p04::qlDevelopWord(o.raw, 0), 0) << "before the first develop";
    ASSERT_EQ(p04::qlCheckDevelopTable(*o.raw), 0);
    // The kit camera's table, and the generation's fixed table as its tuning sheet gives it.
    const std::vector<uint8_t> own = p04KitTable(GetParam()).bytes();
    // Offsets count bytes while values are 16-bit words, hence the step of 2.
    for (uint32_t at = 0; at < p04::kDevelopTableBytes; at += 2)
        ASSERT_EQ(uint16_t(p04::qlDevelopWord(o.raw, at)), u16At(own.data(), at)) << "byte " << at;
    EXPECT_EQ(p04::qlDevelopWord(o.raw, p04::kDevelopTableBytes), 0) << "beyond the table";
    const std::vector<uint8_t> fixed = p03KitFixedTable().bytes();
    const auto* context = reinterpret_cast<const uint8_t*>(o.raw->context.developTable);
    const uint8_t* built = fixed.data();
    // The first 3018 bytes, up to the end of the 16th sharpening record, come from the camera's
    // own table, the rest from the generation's fixed one.
    for (size_t i = 0; i < compact::kBuiltInTableBytes; ++i)
        ASSERT_EQ(context[i], i < 3018 ? own[i] : built[i]) << "byte " << i;
}

TEST_P(P04TableCheck, ComparesEveryByteOnlyWhenTheHeadIsTheBuiltInTables)
{
    ASSERT_EQ(o.status, 0);
    const uint16_t id = GetParam() == kEC131 ? 305 : 297, otherId = GetParam() == kEC131 ? 297 : 305;
    const uint16_t version = GetParam() == kEC131 ? 3 : 1;
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, uint16_t>> words;  // table offset, value
        int32_t status;
    };
    // The id must be the codec's own. If the version and the fourth word also match the built-in
    // table, one differing word is enough for 7, be it at byte 100 or at the very end. With
    // another version or fourth word the same 0x1234 at byte 100 passes, as the contents are then
    // not compared. A head carrying the other codec's id and version is refused as well, although
    // that table is built in too.
    const Case cases[] = {
        {"a word of the first sharpening record", {{100, 0x1234}}, 7},
        {"the last word", {{4468, 1}}, 7},
        {"the size word", {{4, 4442}}, 7},
        {"another version", {{2, uint16_t(version + 1)}, {100, 0x1234}}, 0},
        {"another fourth word", {{6, 4}, {100, 0x1234}}, 0},
        {"the other codec's id", {{0, otherId}}, 7},
        {"the other codec's id and version", {{0, otherId}, {2, uint16_t(version == 3 ? 1 : 3)}}, 7},
        {"the own id", {{0, id}}, 0},
    };
    // Saved so that each case starts from the table as read from the file.
    const qlDevelopInfo original = o.raw->info;
    for (const Case& c : cases) {
        o.raw->info = original;
        for (const auto& [at, v] : c.words)
            put(at, v);
        EXPECT_EQ(p04::qlCheckDevelopTable(*o.raw), c.status) << c.name;
        // The file's table is the develop table, whatever the check decided.
        for (const auto& [at, v] : c.words)
            EXPECT_EQ(uint16_t(p04::qlDevelopWord(o.raw, uint32_t(at))), v) << c.name;
    }
}

TEST_P(P04TableCheck, ADevelopOfAnObjectWithAForeignTableFailsFirstWith7)
{
    ASSERT_EQ(o.status, 0);
    // An id that belongs to neither codec. The develop below is also given the kind 99 and no
    // stream, so a 7 shows that the table check comes before those are examined.
    put(0, 281);
    // Even before the output kind and stream are looked at.
    EXPECT_EQ(qlDevelopRawObject(o.raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 99, nullptr, nullptr), 7);
}

// Runs every test of the fixture once for each codec.
INSTANTIATE_TEST_SUITE_P(Codecs, P04TableCheck, ::testing::Values(kEC131, kEC129),
                         [](const ::testing::TestParamInfo<uint32_t>& i) {
                             // The suffix becomes part of the test's name, so it has to be unique
                             // and made of letters and digits.
                             return std::string(i.param == kEC131 ? "EC131" : "EC129");
                         });

}  // namespace p04module
