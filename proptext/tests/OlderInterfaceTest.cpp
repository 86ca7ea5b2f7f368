// The older interface of both libraries: input slots and the builders that consume them, the
// older stream builders, the older and simple setters of the second line and its
// shooting-parameter texts. Expected texts are worked out by hand from the rules; localized
// words are read through a lookup that names each string id.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PropertyFixture.h"
#include "paImageProp.h"
#include "paInputSlots.h"
#include "paSlotBuilder.h"
#include "pbImageProp.h"
#include "pbImagePropSetter.h"
#include "pbInputSlots.h"
#include "pbItems.h"
#include "pbOldImagePropSetter.h"
#include "pbOldItems.h"
#include "pbOldStreamBuilders.h"
#include "pbShootingParameters.h"
#include "pbSlotBuilders.h"
#include "ItemTexts.h"
#include "ptLocalizedText.h"

namespace {

using pttest::PropertyRun;
using pttest::RunStream;

using pttest::idLookup;
using pttest::valueOf;

// Values reach the builders in two ways here: as little-endian bytes stored in slots by id, or as
// a property stream inside a BuilderInput. The record that comes out is checked field by field, or
// handed to a setter whose item texts are read back. Slots and item tables are shared by the whole
// process, so a test sees what an earlier call left there. Builders use up the slots they read,
// which means every build needs its values stored again, and an item's text has to be read before
// the next setter call on that table.
std::vector<uint8_t> le16(uint16_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// Writes each value low byte first, so 174 becomes AE 00 00 00. A fraction is two values,
// numerator then denominator; a negative numerator is passed as its 32-bit pattern.
std::vector<uint8_t> le32s(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return out;
}

// Copies the float's bytes as the host holds them, since the shifts used for integers do not apply
// to a float.
std::vector<uint8_t> f32(float v)
{
    std::vector<uint8_t> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

// The size goes by pointer because the slot interface takes it that way. A failed ASSERT in a
// helper returns from the helper only, so the calling test still runs on with the slot unset.
void store(pt::InputSlots& slots, uint32_t id, const std::vector<uint8_t>& value)
{
    const uint32_t size = static_cast<uint32_t>(value.size());
    ASSERT_EQ(slots.store(id, &size, value.data()), 0);
}

// A file-information slot: its text begins at byte 12, the file length is at byte 524.
std::vector<uint8_t> fileSlot(const std::string& name, uint32_t length)
{
    std::vector<uint8_t> value(544, 0);
    std::memcpy(value.data() + 12, name.data(), name.size());
    std::memcpy(value.data() + 524, &length, 4);
    return value;
}

// Clears the flags before and after each test. The clearing afterwards matters to tests outside
// this fixture, such as those of the shooting parameters, which use the same camera setting slots
// and would otherwise find values stored here.
class SlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ptb::propertySlots().resetFlags();
        pta::propertySlots().resetFlags();
        ptb::cameraSettingSlots().resetFlags();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(SlotTest, StoresAreBoundedByCapacityAndReachOnlyTheirIds)
{
    pt::InputSlots& slots = ptb::propertySlots();
    const std::string longName(100, 'x');
    uint32_t size = 100;
    EXPECT_EQ(slots.store(0x200, &size, longName.data()), 0);
    EXPECT_TRUE(slots.isSet(0x200));
    // The 100 bytes are cut to the 64 this slot holds. The last of them is still text, so a value
    // that fills the slot has no terminator inside its length.
    EXPECT_EQ(slots.get(0x200).length(), 64u);
    EXPECT_EQ(slots.get(0x200).byte(63), 'x');

    // A shorter value leaves the rest of the buffer as it was.
    size = 2;
    slots.store(0x200, &size, "ab");
    EXPECT_EQ(slots.get(0x200).byte(0), 'a');
    EXPECT_EQ(slots.get(0x200).byte(2), 'x');

    // Unknown ids store nothing; the 16-bit form reaches 0x200 from 0x10200 but never the wide ids.
    size = 2;
    EXPECT_EQ(slots.store(0x1234, &size, "zz"), 0);
    slots.resetFlags();
    EXPECT_EQ(slots.storeFileInfo(0x10200, &size, "cd"), 0);
    EXPECT_TRUE(slots.isSet(0x200));
    // Cut to 16 bits, 0x10000001 is 0x0001 and 0x8000300 is 0x0300, so neither wide slot is set
    // although both calls return 0.
    EXPECT_EQ(slots.storeFileInfo(0x10000001, &size, "cd"), 0);
    EXPECT_FALSE(slots.isSet(0x10000001));
    EXPECT_EQ(slots.storeFileInfo(0x8000300, &size, "cd"), 0);
    EXPECT_FALSE(slots.isSet(0x8000300));
    EXPECT_EQ(slots.storeFileInfo(0x2, &size, "cd"), 0);
    EXPECT_TRUE(slots.isSet(0x2));

    // Only a null size or value is refused with -1. An id without a slot returned 0 above, so 0
    // does not prove that anything was stored; isSet does.
    EXPECT_EQ(slots.store(0x200, nullptr, "ab"), -1);
    EXPECT_EQ(slots.store(0x200, &size, nullptr), -1);
}

// Stores one value for each rule, builds once and checks the record, then builds twice more
// without storing to see that nothing carries over.
TEST_F(SlotTest, SecondLineSlotBuilderFillsTheCurrentRecordAndConsumesTheSlots)
{
    pt::InputSlots& s = ptb::propertySlots();
    // This slot supplies both the file name, from byte 12, and the file length, from byte 524.
    store(s, 0x1, fileSlot("IMG_0001.JPG", 123456));
    store(s, 0x200, {'V', 'K', ' ', 'Z', 'o', 'o', 'm', ' ', '5', 0});
    store(s, 0x1100, std::vector<uint8_t>(12, 0));
    // An ISO code from slot 0x2500 raises isoFromProp0A. The plain number in 0x2700, used by the
    // simple builder's test, leaves that flag at 0.
    store(s, 0x2500, le16(0x4190));
    // The focal range arrives as two fractions in two slots, 174 / 10 for the long end and 58 / 10
    // for the short one. In a property stream it is three words with a shared divisor instead.
    store(s, 0x3600, le32s({174, 10}));
    store(s, 0x3700, le32s({58, 10}));
    store(s, 0x1A00, le32s({597, 100}));
    store(s, 0x6100, le32s({1, 125}));
    store(s, 0x6200, le32s({56, 10}));
    // The numerator is signed: the bit pattern of -7 over 10 has to come out as -0.7, not as a
    // huge positive number.
    store(s, 0x6500, le32s({static_cast<uint32_t>(-7), 10}));
    store(s, 0x20000004, le16(640));
    store(s, 0x20000005, le16(480));
    store(s, 0x3500, le16(0x0005));
    store(s, 0x30000001, le16(3));
    // The 15 is the divisor for the movie length and is also copied to movieRateFlag; no 0x9800
    // rate is stored that could replace it.
    store(s, 0x30000009, le16(15));
    store(s, 0x8F00, le32s({100}));

    std::vector<uint8_t> block(ptb::kImagePropSize, 0);
    auto& r = *reinterpret_cast<ptb::HqvImageProp*>(block.data());
    // The builder writes through a reference into the byte block, which must therefore be at least
    // as large as the record.
    ASSERT_EQ(ptb::makeImagePropFromSlots(&r), 0);
    EXPECT_EQ(r.recordSize, 3132u);
    EXPECT_STREQ(r.head.fileInfoText1, "IMG_0001.JPG");
    EXPECT_EQ(r.fileSize, 123456u);
    EXPECT_STREQ(r.head.modelName, "VK Zoom 5");
    EXPECT_EQ(r.head.modeCode, 0x20);
    EXPECT_EQ(r.head.isoFromProp0A, 1u);
    EXPECT_EQ(r.isoValue, 0x4190u);
    EXPECT_EQ(r.shot.focalLongWhole, 17);
    EXPECT_EQ(r.shot.focalLongTenths, 4);
    EXPECT_EQ(r.shot.focalShortWhole, 5);
    EXPECT_EQ(r.shot.focalShortTenths, 8);
    EXPECT_EQ(r.shot.focalLengthWhole, 6);  // (597 * 100 / 100 + 5) / 10 = 60 tenths
    EXPECT_EQ(r.shot.focalLengthTenths, 0);
    EXPECT_STREQ(r.head.shutterText, "1/125");
    EXPECT_STREQ(r.head.apertureText, "5.6");
    EXPECT_STREQ(r.head.exposureBiasText, "-0.7");
    EXPECT_EQ(r.shot.imageWidth, 640);
    EXPECT_EQ(r.shot.imageHeight, 480);
    EXPECT_EQ(r.prop12Absent, 1u);  // high byte 0
    EXPECT_EQ(r.prop12Code, 5);
    EXPECT_EQ(r.hasMovieQuotient, 1u);
    EXPECT_EQ(r.movieRateFlag, 15);
    EXPECT_EQ(r.movieQuotientWhole, 6);   // 100 / 15
    EXPECT_EQ(r.movieQuotientTenths, 6);  // (100 % 15) * 10 / 15
    // Fields without a slot stay without value for the setter, even in a zero-filled block.
    EXPECT_EQ(r.prop148Entry203, 0xFF);
    EXPECT_EQ(r.prop163Group, 0xFFFFu);
    // The setter has to recognise the markers the builder wrote, so that the items of unset slots
    // end up without a value instead of showing the number 255 or 65535.
    ptb::setImageProp(r);
    for (int32_t item : {79, 81, 82, 84, 85, 88, 89, 90, 91})
        EXPECT_EQ(ptb::imageItems().value(item), pt::kNoValue) << item;
    EXPECT_EQ(valueOf(ptb::imageItems(), 1), "VK Zoom 5");

    // The slots were consumed: a second build finds every one unset.
    std::vector<uint8_t> again(ptb::kImagePropSize, 0);
    auto& second = *reinterpret_cast<ptb::HqvImageProp*>(again.data());
    ASSERT_EQ(ptb::makeImagePropFromSlots(&second), 0);
    // The missing values must return here, not the first build's. Without the consuming step, the
    // data of one image would show up in the record of the next.
    EXPECT_STREQ(second.head.modelName, "");
    EXPECT_EQ(second.head.modeCode, 0xFFFF);
    EXPECT_EQ(second.isoValue, 0xFFFFu);
    EXPECT_EQ(second.shot.focalLengthWhole, 0xFFFF);
    EXPECT_EQ(second.hasMovieQuotient, 0u);
    EXPECT_EQ(second.prop12Code, 0xFFFF);

    // The simple builder reads the same property slots, so after the first build it has no mode
    // left to find either.
    ptb::HqvSimpleImageProp simple{};
    ASSERT_EQ(ptb::makeSimpleImagePropFromSlots(&simple), 0);
    EXPECT_EQ(simple.recordSize, 412u);
    EXPECT_EQ(simple.modeCode, 0xFFFF);
}

// Covers where the simple record departs from the full one: the shutter text drops its "1/", and a
// focal length counts only when the range is known too.
TEST_F(SlotTest, SimpleSlotBuilderUsesThePaddedShutterAndNeedsTheFocalRange)
{
    pt::InputSlots& s = ptb::propertySlots();
    store(s, 0x6100, le32s({2, 1}));
    // 35 / 1 is a valid focal length, but with slots 0x3600 and 0x3700 unset the builder leaves
    // the field at 0xFFFF.
    store(s, 0x1A00, le32s({35, 1}));
    store(s, 0x2700, le16(400));
    ptb::HqvSimpleImageProp r{};
    ASSERT_EQ(ptb::makeSimpleImagePropFromSlots(&r), 0);
    EXPECT_STREQ(r.shutterText, "2");  // a second or longer: no seconds mark in the older twin
    EXPECT_EQ(r.focalLengthWhole, 0xFFFF);
    EXPECT_EQ(r.isoValue, 400);
    EXPECT_EQ(r.isoFromProp0A, 0u);

    // The first build used up the slots, so shutter and focal length are stored afresh. This time
    // 1 / 125 becomes " 125", padded with a space, and the range of 28 to 70 lets the 35 through.
    store(s, 0x6100, le32s({1, 125}));
    store(s, 0x1A00, le32s({35, 1}));
    store(s, 0x3600, le32s({70, 1}));
    store(s, 0x3700, le32s({28, 1}));
    ASSERT_EQ(ptb::makeSimpleImagePropFromSlots(&r), 0);
    EXPECT_STREQ(r.shutterText, " 125");
    EXPECT_EQ(r.focalLengthWhole, 35);
}

TEST_F(SlotTest, FirstLineSlotBuilder)
{
    pt::InputSlots& s = pta::propertySlots();
    uint32_t size = 100;
    const std::string model = "Orvan QV-R10";
    std::vector<uint8_t> name(100, 0);
    std::memcpy(name.data(), model.data(), model.size());
    // The 16-bit form takes 0x10200 to slot 0x200. Only the first 64 of the 100 bytes fit, but the
    // name is 12 characters long and followed by zeros, so it stays terminated.
    EXPECT_EQ(s.storeFileInfo(0x10200, &size, name.data()), 0);
    // The shutter text comes from this slot in tenths: 25 reads as 2.5.
    store(s, 0x3400, le16(25));
    store(s, 0x600, f32(-1.0f));
    store(s, 0x800, f32(100.0f));
    store(s, 0x2700, le16(200));
    store(s, 0x30000001, le16(3));
    // This 30 does not set the length, because the 0x9800 rate wins: 300 / 30 would leave 0 tenths
    // where the test expects 1.
    store(s, 0x30000009, le16(30));
    store(s, 0x9800, le32s({30000, 1001}));
    store(s, 0x8F00, le32s({300}));
    // Six bytes are three little-endian words; the 7 sits in bytes 4 and 5, which is word 2
    // counted from 0.
    store(s, 0x10800, {0, 0, 0, 0, 7, 0});

    std::vector<uint8_t> block(pta::kImagePropSize, 0);
    auto& r = *reinterpret_cast<pta::HqvImageProp*>(block.data());
    ASSERT_EQ(pta::makeImagePropFromSlots(&r), 0);
    EXPECT_EQ(r.recordSize, 1476u);
    EXPECT_STREQ(r.modelName, "Orvan QV-R10");
    EXPECT_STREQ(r.shutterText, "2.5");
    EXPECT_STREQ(r.exposureBiasText, "");
    EXPECT_EQ(r.isoSpeed, 200);
    EXPECT_EQ(r.isoCode, 0xFFFF);
    EXPECT_EQ(r.hasMovieQuotient, 1u);
    // 30000 / 1001 is 29.97, kept as 29 and the hundredths 97.
    EXPECT_EQ(r.frameRateWhole, 29);
    EXPECT_EQ(r.frameRateFraction, 97);
    // 300 frames at 30000/1001: 300 * 1001 / 30000 = 10.01 s.
    EXPECT_EQ(r.movieQuotientWhole, 10);
    EXPECT_EQ(r.movieQuotientTenths, 1);
    EXPECT_EQ(r.prop108Word2, 7);
    EXPECT_EQ(r.prop157Word1, 0x7FFF);
    EXPECT_FALSE(pta::propertySlots().isSet(0x200));
}

// Fills the record with 0xFF so that codes read as missing, then mends the fields for which that
// is wrong. Texts must be emptied, or the setter would read 0xFF bytes with no terminator in
// place, and the flags must be 0, or they would count as set.
ptb::HqvOldImageProp oldRecord()
{
    ptb::HqvOldImageProp r{};
    std::memset(&r, 0xFF, sizeof r);
    for (char* text :
         {r.head.spareText, r.head.fileInfoText0, r.head.fileInfoText1, r.head.modelName, r.head.shutterText,
          r.head.apertureText, r.head.exposureBiasText, r.head.prop16Text, r.shot.flashBiasText, r.ownerName})
        text[0] = '\0';
    r.head.shootingTime = 0;
    r.head.isoFromProp0A = 0;
    r.hasMovieQuotient = 0;
    r.hasProp0E = 0;
    r.fileSize = 0;
    return r;
}

TEST(OlderSetter, ComposedTexts)
{
    ptb::HqvOldImageProp r = oldRecord();
    r.isoValue = 400;
    r.fileSize = 2048 * 1024;
    // All bits set means no file number, so the text is put together from the two file-information
    // words as 100-1234. The second part of the test sets a real number, which then takes
    // precedence over those words.
    r.fileNumber = 0xFFFFFFFF;
    r.fileInfoWord7 = 100;
    r.fileInfoWord8 = 1234;
    r.hasProp0E = 1;
    // The older text treats the halves apart: 0x0012 in hexadecimal as 0012, then 0x0034 in
    // decimal with five digits as 00052.
    r.prop0EValue = 0x00120034;
    r.prop12Code = 1;
    r.prop12FromProp18 = 1;
    r.prop19Code = 7;
    // A 0 at index 0 marks the list as present; the entries follow at the index of their function.
    r.prop0DList[0] = 0;
    r.prop0DList[3] = 1;
    r.shot.imageWidth = 640;
    r.shot.imageHeight = 480;
    ptb::setOldImageProp(r);
    pt::ItemTable& items = ptb::oldImageItems();
    EXPECT_EQ(valueOf(items, 9), "400");
    EXPECT_EQ(valueOf(items, 14), "640x480");
    EXPECT_EQ(valueOf(items, 31), "2048KB");
    EXPECT_EQ(valueOf(items, 32), "100-1234");
    EXPECT_EQ(valueOf(items, 51), "001200052");
    EXPECT_EQ(valueOf(items, 25), "#10254");  // 1 + 100 from property 0x18
    EXPECT_EQ(valueOf(items, 49), "#10377");  // 7 gives code 1
    EXPECT_EQ(valueOf(items, 36), "#10409");  // custom function 3, setting 1
    EXPECT_EQ(items.value(33), 0);
    EXPECT_EQ(valueOf(items, 11), "");  // no focal length
    EXPECT_EQ(valueOf(items, 50), "");  // owner shown even when empty: value 0, no text
    EXPECT_EQ(items.value(50), 0);

    r.fileNumber = 12345;
    ptb::setOldImageProp(r);
    EXPECT_EQ(valueOf(items, 32), "12345");
}

// A name longer than 16 bytes keeps its first 4 and last 8 around four dots, which gives 16 again;
// one of exactly 16 is left whole. Texts that are missing show as "---".
TEST(SimpleSetter, SummaryLines)
{
    struct Case {
        const char* fileName;
        const char* shown;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCD....MNOPQRST"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"", "---"},
    };
    for (const Case& c : cases) {
        ptb::HqvSimpleImageProp r{};
        std::strcpy(r.fileInfoText1, c.fileName);
        std::strcpy(r.modelName, "Orvan QV-R10");
        r.modeCode = 9;
        r.isoFromProp0A = 1;
        // With isoFromProp0A set, 18 is a code and not a speed; it stands for 200.
        r.isoValue = 18;
        r.focalLengthWhole = 35;
        r.focalLengthTenths = 0;
        std::strcpy(r.apertureText, "5.6");
        ptb::setSimpleImageProp(r);
        pt::ItemTable& items = ptb::simpleItems();
        EXPECT_EQ(valueOf(items, 0), c.shown) << c.fileName;
        EXPECT_EQ(valueOf(items, 3), "QV-R10");
        EXPECT_EQ(valueOf(items, 5), "---");
        EXPECT_EQ(valueOf(items, 6), "F 5.6");
        EXPECT_EQ(valueOf(items, 7), "#10592");
        EXPECT_EQ(valueOf(items, 8), "ISO 200");
        EXPECT_EQ(valueOf(items, 4), "35.0 mm");
    }
    // A two-byte character is never split: the head ends after it.
    EXPECT_EQ(ptb::shortenFileName("ABC\x82\xA0" "DEFGHIJKLMNOPQR"), "ABC\x82\xA0....KLMNOPQR");
    // The leading maker word was taken off the model name above; a name that does not begin with
    // it stays as it is.
    ptb::HqvSimpleImageProp plain{};
    std::strcpy(plain.modelName, "VK Zoom 5");
    ptb::setSimpleImageProp(plain);
    EXPECT_EQ(valueOf(ptb::simpleItems(), 3), "VK Zoom 5");
}

// Builds the 332-byte record with the model name at byte 0. The words at 88, 104, 106 and 108, the
// 14 ten-byte entries from byte 114 and the last four bytes get 0xFF, because a 0 there would
// count as a value and not as missing.
std::vector<uint8_t> shootingRecord(const char* model)
{
    std::vector<uint8_t> r(332, 0);
    std::strcpy(reinterpret_cast<char*>(r.data()), model);
    for (uint32_t at : {104u, 106u, 108u, 88u})
        r[at] = r[at + 1] = 0xFF;
    for (uint32_t k = 0; k < 14; ++k)
        r[114 + 10 * k] = r[115 + 10 * k] = 0xFF;
    std::memset(r.data() + 328, 0xFF, 4);
    return r;
}

// Low byte first, as the record stores its words. There is no range check, so at + 1 must stay
// below the record's 332 bytes.
void put16(std::vector<uint8_t>& r, uint32_t at, uint16_t v)
{
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(ShootingParameters, CodesAndTexts)
{
    pt::ItemTable& items = ptb::shootingItems();
    std::vector<uint8_t> r = shootingRecord("VK Other");
    // Bytes 72 and 73 together give the mode: 0 and 5 lead to code 105, the same sum as the
    // builder makes from property 0x0A.
    r[72] = 0;
    r[73] = 5;
    // Bytes 106 and 108 hold the ends of the focal range and 110 their divisor, so 58 and 174 over
    // 10 show as 5.8 and 17.4.
    put16(r, 106, 58);
    put16(r, 108, 174);
    put16(r, 110, 10);
    r[67] = 1;
    // The first ten-byte entry starts here with the function number, 3, followed by its setting,
    // 1.
    put16(r, 114, 3);
    put16(r, 116, 1);
    ptb::setShootingParameters(r.data());
    EXPECT_EQ(valueOf(items, 0), "#10103");  // code 105 in the mode table
    EXPECT_EQ(valueOf(items, 9), "5.8 - 17.4");
    EXPECT_EQ(valueOf(items, 12), "#10330");  // size 1 stands for 5 outside the listed models
    EXPECT_EQ(valueOf(items, 23), "#10409");
    EXPECT_EQ(items.value(20), 0);
    EXPECT_EQ(items.value(36), pt::kNoValue);

    // With the ends stored the other way round the text stays the same: the setter puts the
    // smaller one first.
    put16(r, 106, 174);
    put16(r, 108, 58);
    r[67] = 3;
    ptb::setShootingParameters(r.data());
    EXPECT_EQ(valueOf(items, 9), "5.8 - 17.4");
    EXPECT_EQ(items.value(12), pt::kNoValue);

    // A divisor of 0 from the record leaves the focal lengths without value.
    put16(r, 104, 35);
    put16(r, 110, 0);
    ptb::setShootingParameters(r.data());
    EXPECT_EQ(items.value(9), pt::kNoValue);
    EXPECT_EQ(items.value(10), pt::kNoValue);

    std::vector<uint8_t> listed = shootingRecord("VK Pro 10");  // class 4, listed for size 1
    listed[67] = 1;
    // The number is 32 bits wide, low word first, and shows with at least six digits, hence the
    // leading zero.
    put16(listed, 328, 12345);
    put16(listed, 330, 0);
    ptb::setShootingParameters(listed.data());
    EXPECT_EQ(valueOf(items, 12), "#10328");
    EXPECT_EQ(valueOf(items, 36), "012345");
    std::vector<uint8_t> compact = shootingRecord("VK Compact 3");  // class 6: no serial text
    put16(compact, 328, 12345);
    put16(compact, 330, 0);
    ptb::setShootingParameters(compact.data());
    // A value of 0 with an empty text differs from kNoValue: the item counts as present but has
    // nothing to show.
    EXPECT_EQ(items.value(36), 0);
    EXPECT_EQ(valueOf(items, 36), "");

    // An unlisted size returns 0 and must leave the buffer alone, so the caller's earlier text is
    // still there.
    char text[32] = "intact";
    EXPECT_EQ(ptb::imageSizeText(3, text, sizeof text), 0);
    EXPECT_STREQ(text, "intact");
    EXPECT_EQ(ptb::setShootingParameters(nullptr), -1);
}

// Here the record is only 160 bytes, with the model name at byte 4, and the settings come from
// slots instead of from the record.
TEST(ShootingParameters, OlderSetterConsumesTheCameraSettings)
{
    pt::ItemTable& items = ptb::shootingItems();
    pt::InputSlots& settings = ptb::cameraSettingSlots();
    std::vector<uint8_t> r(160, 0);
    std::strcpy(reinterpret_cast<char*>(r.data()) + 4, "VK Studio 1");
    std::memset(r.data() + 68, 0xFF, 20);
    std::memset(r.data() + 152, 0xFF, 4);
    store(settings, 0x7, {2});
    store(settings, 0x23, le16(58));
    store(settings, 0x24, le16(174));
    store(settings, 0x25, le16(10));
    store(settings, 0xB, le16(1));
    store(settings, 0x8000008, {0});
    store(settings, 0x8000009, {1});
    store(settings, 0x800000A, {2});
    ptb::setOlderShootingParameters(r.data());
    EXPECT_EQ(valueOf(items, 3), "#10251");
    EXPECT_EQ(valueOf(items, 9), "5.8 - 17.4");
    EXPECT_EQ(valueOf(items, 17), "#10551");
    EXPECT_EQ(valueOf(items, 18), "#10393");
    EXPECT_EQ(valueOf(items, 19), "#10360");
    EXPECT_EQ(items.value(16), 0);
    EXPECT_FALSE(settings.isSet(0x7));

    // The same record again, but its settings were used up by the first call, so the items they
    // fed fall back to no value.
    ptb::setOlderShootingParameters(r.data());
    EXPECT_EQ(items.value(3), pt::kNoValue);
    EXPECT_EQ(items.value(9), pt::kNoValue);
}

// Checks which inputs are refused and where the older and simple records follow other rules than
// the current one. The APEX aperture 5 means the square root of 2 to the 5th, about 5.66, shown as
// 5.6.
TEST(OlderStreamBuilders, RefusalsAndOlderRules)
{
    qlBasePictureProperties picture{};
    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBaseShootingProperties shooting{};
    std::strcpy(view.modelName, "VK Zoom 5");
    full.view = view;
    shooting.apertureValue = 5.0f;
    shooting.shutterSpeedValue = 7.0f;
    shooting.exposureBias = 0.0f;
    shooting.flashOutput = 0.0f;
    PropertyRun run;
    run.longs(0x08, {35, 1}).longs(0x2D, {1, 125}).words(0x0C, {400});
    RunStream stream(run);
    // The members are given by position: picture, shooting, view, full view, no movie, then the
    // streams. A change in the order of BuilderInput would have to be followed here.
    pt::BuilderInput in{&picture, &shooting, &view, &full, nullptr, {stream.get(), nullptr, nullptr, nullptr}, {}};

    ptb::HqvOldImageProp old{};
    pt::BuilderInput noView = in;
    noView.view = nullptr;
    EXPECT_EQ(ptb::makeOldImageProp(noView, &old), -1);
    ASSERT_EQ(ptb::makeOldImageProp(in, &old), 0);
    EXPECT_STREQ(old.head.modelName, "VK Zoom 5");
    EXPECT_EQ(old.isoValue, 400);
    EXPECT_EQ(old.shot.flashFired, 0);  // from flashOutput alone
    EXPECT_EQ(old.shot.focalLengthWhole, 0xFFFF);  // the older record needs the focal range
    EXPECT_EQ(old.prop19Code, 2);
    EXPECT_STREQ(old.head.apertureText, "5.6");

    // A movie whose frame divisor is 0 has no length to show.
    qlBaseMovieProperties movie{};
    movie.view.imageKind = 10;
    movie.movieInfo2 = 300;
    pt::BuilderInput withMovie = in;
    withMovie.movie = &movie;
    ASSERT_EQ(ptb::makeOldImageProp(withMovie, &old), 0);
    EXPECT_EQ(old.hasMovieQuotient, 0u);
    EXPECT_EQ(old.head.modeCode, 0x30);
    // withMovie holds a pointer to movie, so this change reaches the next build without a new
    // input: 300 / 30 = 10.
    movie.movieInfo1 = 30;
    ASSERT_EQ(ptb::makeOldImageProp(withMovie, &old), 0);
    EXPECT_EQ(old.hasMovieQuotient, 1u);
    EXPECT_EQ(old.movieQuotientWhole, 10);

    ptb::HqvSimpleImageProp simple{};
    // The record is 412 bytes long, and a size one byte short is refused.
    EXPECT_EQ(ptb::makeSimpleImageProp(in, &simple, 411), -1);
    ASSERT_EQ(ptb::makeSimpleImageProp(in, &simple, 412), 0);
    EXPECT_STREQ(simple.shutterText, " 125");
    EXPECT_EQ(simple.isoValue, 400);
}

}  // namespace
