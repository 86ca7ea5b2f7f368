// The EC119_121 module on the fixture kit's EC119 and EC121 files: its bundle and exports, the
// develop-information values it takes and refuses, and its two parameter tables.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Ec140DevelopTables.h"
#include "P03CameraFile.h"
#include "P03DevelopTables.h"
#include "module/qlCreationChecks.h"
#include "module/qlDevelopTable.h"
#include "qlEC140Profile.h"
#include "qlCompactDevelopTables.h"
#include "qlP03TableCheck.h"
#include "qlP03Profile.h"
#include "support/BundleObjects.h"
#include "support/LonelyModule.h"
#include "support/RawFixtures.h"
#include "temp/qlTempFiles.h"

namespace p03module {

using namespace rawtest;
using qltest::Bytes;

// The codec numbers as the develop information stores them at byte 112. They also pick the kit's
// profile, so one constant serves both for finding a file and for changing a record.
constexpr uint32_t kEC119 = 0x1190000, kEC121 = 0x1210000;
constexpr uint32_t kTableAt = 5068;  // the camera table in the develop information

// Builds the value from single bytes, low byte first, so an odd or unaligned offset works: bytes
// 0x34, 0x12 give 0x1234.
uint16_t u16At(const uint8_t* p, size_t at)
{
    return uint16_t(p[at] | p[at + 1] << 8);
}

// Writes in place with no bounds check, so the caller must keep at + 1 inside the record.
void putU16(std::vector<uint8_t>& r, size_t at, uint16_t v)
{
    r[at] = uint8_t(v);
    r[at + 1] = uint8_t(v >> 8);
}

void putU32(std::vector<uint8_t>& r, size_t at, uint32_t v)
{
    // Low byte first: 0x1210000 is stored as 00 00 21 01.
    for (int i = 0; i < 4; ++i)
        r[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The develop-information record of the kit's EC119 file, as the parse library fills it.
const std::vector<uint8_t>& kitRecord()
{
    // Parsed on the first call and kept for the run, so a failed parse is reported in the test
    // that asks first. Callers get a const reference and must copy the record before changing it.
    static const std::vector<uint8_t> record = [] {
        const TestProfile& p = *p03Profile(kEC119);
        BytesStream s(rawFileOf(p).bytes);
        qllStatus st = 0;
        s.stream->open(s.stream->context, 1, &st);
        std::vector<uint8_t> r(p.profile.developInfo->recordBytes, 0);
        EXPECT_EQ(readInfoWithLinkedParse(s.stream, *p.profile.developInfo, r.data()), 0);
        return r;
    }();
    return record;
}

// Runs the check without creating an object. The fields are read out of the changed record first
// and both go to the check, so one changed byte is seen alike by the parsed fields and by the raw
// comparison.
int32_t checkRecord(const std::vector<uint8_t>& record)
{
    const qlRawModProfile& profile = qlP03Profile();
    qlDevelopInfo info;
    qlReadDevelopInfoFields(*profile.developInfo, record, info);
    return qlCheckDevelopInfo(profile, info, record);
}

TEST(P03Module, TheBundleCreatesObjectsOfBothCodecsAndRefusesNullObjects)
{
    ExpectBundleMakesObjectsAndRefusesNull("rawmodP03", "EC119_121",
        {{kEC119, rawFileOf(*p03Profile(kEC119)).bytes},
         {kEC121, rawFileOf(*p03Profile(kEC121)).bytes}});
}

TEST(P03Module, WithoutTheParseLibraryBesideItCreationFailsWith98)
{
    const LonelyCreation c = CreateWithoutParseLibrary("rawmodP03", "EC119_121", rawFileOf(*p03Profile(kEC119)).bytes);
    // The status means something only if the module's entry points were found, hence the assertion
    // ahead of the two expectations.
    ASSERT_TRUE(c.bound);
    EXPECT_EQ(c.status, 98);
    EXPECT_FALSE(c.objectLeft);
}

// Each case changes the kit file's record at byte offsets of the develop information.
TEST(P03Module, TakesTheValuesItsCamerasWriteAndRefusesOthersCodecFirstSensorLast)
{
    using Change = void (*)(std::vector<uint8_t>&);
    // A plain function pointer, so the lambdas below must stay without captures.
    struct Case {
        const char* name;
        Change change;
        int32_t status;
    };
    // The statuses show the order of the checks: a codec failure gives 7 even with a wrong width,
    // a wrong fixed value gives 45 even with a wrong sensor record, and the sensor record alone
    // gives 7. The white sample is 8 wide and high, so 2368 + 8 = 2376 just fits the frame's width
    // and 1720 + 8 = 1728 its height. With the file's width lowered to 2375 the same 2368 is one
    // too far, and the 45 shows that this bound comes before the sensor comparison, which would
    // give 7.
    const Case cases[] = {
        {"its own file", [](std::vector<uint8_t>&) {}, 0},
        {"the other codec", [](std::vector<uint8_t>& r) { putU32(r, 112, kEC121); }, 0},
        {"the EC140 codec", [](std::vector<uint8_t>& r) { putU32(r, 112, 0x1400000); }, 7},
        {"a foreign codec with a foreign width", [](std::vector<uint8_t>& r) { putU32(r, 112, 0x1390000); putU32(r, 8, 2592); }, 7},
        {"10-bit white sample", [](std::vector<uint8_t>& r) { putU16(r, 4908, 10); }, 0},
        {"11-bit white sample", [](std::vector<uint8_t>& r) { putU16(r, 4908, 11); }, 45},
        {"white sample at the frame's right edge", [](std::vector<uint8_t>& r) { putU16(r, 4904, 2368); }, 0},
        {"white sample one past it", [](std::vector<uint8_t>& r) { putU16(r, 4904, 2369); }, 45},
        {"white sample at the frame's bottom", [](std::vector<uint8_t>& r) { putU16(r, 4906, 1720); }, 0},
        {"white sample one below it", [](std::vector<uint8_t>& r) { putU16(r, 4906, 1721); }, 45},
        // The bound is the file's own frame width, read before the sensor record is compared.
        {"a narrower frame in the file", [](std::vector<uint8_t>& r) { putU16(r, 4904, 2368); putU16(r, 5018, 2375); }, 45},
        {"table set 2", [](std::vector<uint8_t>& r) { putU32(r, 5052, 2); }, 0},
        {"table set 3", [](std::vector<uint8_t>& r) { putU32(r, 5052, 3); }, 45},
        {"a sample size other than 8", [](std::vector<uint8_t>& r) { putU16(r, 4900, 10); }, 45},
        {"version 10.5", [](std::vector<uint8_t>& r) { putU32(r, 4, 0x41280000); }, 45},
        {"another image height", [](std::vector<uint8_t>& r) { putU32(r, 12, 1536); }, 45},
        {"another shot record size", [](std::vector<uint8_t>& r) { putU16(r, 4740, 54); }, 45},
        {"another settings record size", [](std::vector<uint8_t>& r) { putU16(r, 4806, 80); }, 45},
        {"another word at 4732", [](std::vector<uint8_t>& r) { putU16(r, 4732, 3); }, 45},
        // Words the EC140 module checks and this one does not.
        {"another white-sample record size", [](std::vector<uint8_t>& r) { putU16(r, 4898, 102); }, 0},
        {"another word after the samples", [](std::vector<uint8_t>& r) { putU16(r, 5006, 0); }, 0},
        {"the sensor record's last word", [](std::vector<uint8_t>& r) { putU16(r, 5016 + 32, 1); }, 7},
        {"the sensor record and a fixed value", [](std::vector<uint8_t>& r) { putU16(r, 5048, 1); putU16(r, 4900, 9); }, 45},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no change carries over into the next one.
        std::vector<uint8_t> record = kitRecord();
        c.change(record);
        EXPECT_EQ(checkRecord(record), c.status) << c.name;
    }
}

TEST(P03Module, ACreatedObjectKeepsTheBlocksAsTheFileCarriesThem)
{
    const TestProfile& p = *p03Profile(kEC121);
    CreatedRawObject o(p, rawFileOf(p).bytes);
    ASSERT_EQ(o.status, 0);
    // Asserted before the comparisons because they read at fixed offsets: the first block alone
    // covers bytes 372 to 4467.
    ASSERT_EQ(o.raw->record.size(), 10856u);
    EXPECT_EQ(std::memcmp(o.raw->record.data() + 372, p.desc.awbBlock.data(), 4096), 0);
    const std::vector<uint8_t> table = p03KitCameraTable().bytes();
    EXPECT_EQ(std::memcmp(o.raw->record.data() + kTableAt, table.data(), table.size()), 0);
}

TEST(P03Tables, TheBuiltInTableIsTheEC140TableWithFiveRecordsOfEachGroupMoved)
{
    std::vector<uint16_t> words(compact::kBuiltInTableBytes / 2);
    EXPECT_EQ(compact::qlMakeDevelopTable(words.data()), 0);
    const auto* own = reinterpret_cast<const uint8_t*>(words.data());
    // The EC140 camera's table, as the kit writes it from the camera's tuning.
    const std::vector<uint8_t> ref = ec140KitTable(320).bytes();
    EXPECT_EQ(words[0], 320);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 5788);
    EXPECT_EQ(words[3], 3);
    // Where each byte of the built-in table comes from: the reference's own place, the record
    // eight places further on, or nothing.
    std::vector<int> source(ref.size());
    // Starts as the identity; the groups below then overwrite the places that differ.
    for (size_t i = 0; i < ref.size(); ++i)
        source[i] = int(i);
    // The record at byte 8 is the cameras' own; every byte from 20 on follows the reference.
    EXPECT_EQ(std::vector<uint16_t>(words.begin() + 4, words.begin() + 10), (std::vector<uint16_t>{1, 3, 1, 1, 1, 0}));
    // In each group five records move down by eight places and the five places they came from
    // become zero; zeroTo is inclusive. For the first group, 3340 + 8 * 80 = 3980 is where the
    // source begins and the zeros start, and 3980 + 5 * 80 - 1 = 4379 is their end. The three
    // records between, 3740 to 3979, stay as they are.
    struct Group {
        size_t firstMovedTo, recordBytes, zeroFrom, zeroTo;
    } const groups[] = {{3340, 80, 3980, 4379}, {4618, 16, 4746, 4825}, {4946, 24, 5138, 5257}};
    for (const Group& g : groups) {
        // The indices refer to the untouched reference, not to the table being built, so zeroing
        // the old places does not disturb the moved records.
        for (size_t i = g.firstMovedTo; i < g.firstMovedTo + 5 * g.recordBytes; ++i)
            source[i] = int(i + 8 * g.recordBytes);
        for (size_t i = g.zeroFrom; i <= g.zeroTo; ++i)
            source[i] = -1;
    }
    size_t moved = 0;
    for (size_t i = 20; i < ref.size(); ++i) {
        const uint8_t want = source[i] < 0 ? 0 : ref[size_t(source[i])];
        ASSERT_EQ(own[i], want) << "byte " << i;
        // Counts only bytes that come from another place and also differ from what the reference
        // has here. Were the count zero, the loop would pass just as well for a table in which
        // nothing had moved.
        moved += source[i] != int(i) && want != ref[i];
    }
    EXPECT_GT(moved, 0u) << "the moved records differ from what they replace";
}

TEST(P03Tables, TheModulesCameraTableCarriesTheTellingValues)
{
    uint8_t t[compact::kCameraTableBytes];
    // A word the maker leaves unwritten reads back as 0xEEEE, or -4370, which none of the lists
    // below expects; with a zeroed buffer the expected zeros would prove nothing.
    std::memset(t, 0xEE, sizeof t);
    EXPECT_EQ(compact::qlMakeCompareTable(t), 0);
    // Reads signed words, so that negative entries can be listed as such: 0xFF80 compares as -128.
    const auto words = [&t](size_t at, size_t n) {
        std::vector<int16_t> w;
        for (size_t i = 0; i < n; ++i)
            w.push_back(int16_t(u16At(t, at + 2 * i)));
        return w;
    };
    // Keyed by byte offset, some decimal and some hexadecimal. The 24 zeros from 4362 reach up to
    // byte 4409, the last one of the free area.
    const std::map<size_t, std::vector<int16_t>> telling = {
        {0, {281, 3, 4442, 3}},
        {8, {1, 3, 1, 1, 1, 0}},
        {20, {0, 0, 5, 16, 0, 5, 16, 0, 7, 16, 0, 0, 1}},
        {4154, {0, 8, 11, 255, 0, 255, 0, 0}},
        {4170, {64, 64, 64, 64, 160, 255}},
        {4182, {0, 0, 0, 0}},
        {4190, {512, 512, 512, 0, 0, 0, 0, 384, 384, 384, 0, 0, 0, 0}},
        {4362, std::vector<int16_t>(24, 0)},  // the reserved record and the free area
        {4014, {3, 7, 8, 0, 0}},
        {4032, {32, 32, 32, 0}},
        {4412, {0, 0, 0, 0, 375, 137, 131, 381, 0, 0, 0, 0}},
        {0xFCA, {140, 8, 15, 60, 130, 85, 23, 1, 180, 8, 15, 60, 170, 85, 23, 1}},
        {0xFFA, {220, 8, 15, 60, 210, 85, 23, 1, 140, 8, 15, 60, 130, 85, 23, 1}},
        {0xEC0, {-128, -47, 189, 3, 0, 0, 0, 92}},  // the tone curve's clamp, first segment, B1
        {0xF0C, {1330}},
        {0xF1A, {1500}},
        {0xF28, {1800, 245, 41, 0, 0, 0, 1}},
    };
    for (const auto& [at, want] : telling)
        EXPECT_EQ(words(at, want.size()), want) << "at " << at;
}

// A RAW object of the kit's EC119 file whose camera table is changed before each check.
class TableCheck : public ::testing::Test {
protected:
    // A constructor cannot use ASSERT, so each test checks o.status itself before it touches
    // o.raw.
    TableCheck() : o(*p03Profile(kEC119), rawFileOf(*p03Profile(kEC119)).bytes) {}
    // Changes the file's copy in the record, not the active table, so it has to come before the
    // check that builds the active one.
    void put(size_t tableOffset, uint16_t v) { putU16(o.raw->record, kTableAt + tableOffset, v); }
    // Usable only after a check has activated the table; before that qlActiveTable gives null.
    uint16_t active(size_t tableOffset) const { return u16At(compact::qlActiveTable(*o.raw), tableOffset); }
    CreatedRawObject o;
};

TEST_F(TableCheck, AcceptsTheModulesOwnTableAndActivatesBothTables)
{
    ASSERT_EQ(o.status, 0);
    // Creating the object does not activate a table; the check on the next line does.
    EXPECT_EQ(compact::qlActiveTable(*o.raw), nullptr);
    EXPECT_EQ(p03::qlCheckDevelopTable(*o.raw), 0);
    const std::vector<uint8_t> own = p03KitCameraTable().bytes();
    EXPECT_EQ(std::memcmp(compact::qlActiveTable(*o.raw), own.data(), own.size()), 0);
    const std::vector<uint8_t> builtIn = p03KitFixedTable().bytes();
    EXPECT_EQ(std::memcmp(compact::qlBuiltInTable(*o.raw), builtIn.data(), builtIn.size()), 0);
    // The framework's stages read the active table where the layouts agree, the built-in one
    // beyond.
    const auto* context = reinterpret_cast<const uint8_t*>(o.raw->context.developTable);
    const uint8_t* built = builtIn.data();
    // Bytes 0 to 3017 come from the camera's table, those from 3018 on from the built-in one.
    for (size_t i = 0; i < compact::kBuiltInTableBytes; ++i)
        ASSERT_EQ(context[i], i < 3018 ? own[i] : built[i]) << "byte " << i;
    // Element 11 lies below the 3018 boundary, so it has to show the camera's value.
    EXPECT_EQ(o.raw->context.developTable[11], 0) << "the camera's exchange threshold, not the EC140 one";
}

TEST_F(TableCheck, ComparesOnlyVersion3TablesOfId281OutsideTheFreeArea)
{
    ASSERT_EQ(o.status, 0);
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, uint16_t>> words;  // table offset, value
        int32_t status;
    };
    // The word 0x1234 at 100 is the probe: it gives 7 in the version 3 table of id 281, and 0 once
    // the version, the fourth word or the id takes the table out of the comparison. Id 312 is
    // refused for the id alone. The free area runs from 4386 to 4409, so 4408 is its last word and
    // 4410 the first one compared again.
    const Case cases[] = {
        {"the free area", {{4386, 77}, {4408, 1}}, 0},
        {"a word of the first sharpening set", {{100, 0x1234}}, 7},
        {"a word after the free area", {{4410, 9}}, 7},
        {"a version-2 table", {{2, 2}, {100, 0x1234}}, 0},
        {"another fourth word", {{6, 4}, {100, 0x1234}}, 0},
        {"id 289, any version", {{0, 289}, {2, 3}, {100, 0x1234}}, 0},
        {"id 312", {{0, 312}}, 7},
    };
    const std::vector<uint8_t> original = o.raw->record;
    for (const Case& c : cases) {
        // Puts back the whole record, since a changed id or version left over would switch the
        // comparison off for the next case.
        o.raw->record = original;
        for (const auto& [at, v] : c.words)
            put(at, v);
        EXPECT_EQ(p03::qlCheckDevelopTable(*o.raw), c.status) << c.name;
    }
    // The free area reads as zeros, whatever the file held there.
    o.raw->record = original;
    put(4386, 77);
    ASSERT_EQ(p03::qlCheckDevelopTable(*o.raw), 0);
    EXPECT_EQ(active(4386), 0);
}

TEST_F(TableCheck, AVersion2TableIsPatchedWhereItsCamerasWroteOtherValues)
{
    ASSERT_EQ(o.status, 0);
    // Version 2 also keeps the table out of the word comparison, so the markers put in below do
    // not end in status 7.
    put(2, 2);
    // 0x4444 is none of the patched values, so a place left unpatched shows.
    for (size_t at : {3196, 3556, 4014, 4022})
        put(at, 0x4444);
    ASSERT_EQ(p03::qlCheckDevelopTable(*o.raw), 0);
    EXPECT_EQ(int16_t(active(3196)), 0);
    EXPECT_EQ(int16_t(active(3556)), -10);
    EXPECT_EQ(int16_t(active(4014)), 3);
    EXPECT_EQ(int16_t(active(4022)), 0);
    // The word right behind the patched 3196: the patch must not spill over into it.
    EXPECT_EQ(active(3198), u16At(o.raw->record.data(), kTableAt + 3198)) << "the rest as the file holds it";
}

TEST_F(TableCheck, ADevelopOfAnObjectWithAForeignTableFailsFirstWith7)
{
    ASSERT_EQ(o.status, 0);
    // This id is refused whatever else the table holds. The test does not call the check itself,
    // so the 7 shows that the develop call runs it.
    put(0, 312);
    // Even before the output kind and stream are looked at.
    EXPECT_EQ(qlDevelopRawObject(o.raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 99, nullptr, nullptr), 7);
}

}  // namespace p03module
