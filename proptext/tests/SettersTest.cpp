// Both setters on hand-made records: the texts they compose themselves (numbers, sizes, codes
// turned into text), read through a lookup that names each string id.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "paDisplayRows.h"
#include "paImageProp.h"
#include "paImagePropSetter.h"
#include "paItems.h"
#include "pbDisplayRows.h"
#include "pbImageProp.h"
#include "pbImagePropSetter.h"
#include "pbItems.h"
#include "ItemTexts.h"
#include "ptLocalizedText.h"

namespace {

using pttest::idLookup;
using pttest::valueOf;

// Sets records by hand, runs a setter and reads the item texts it composed. emptyB and emptyA
// start from 0xFF, which most fields treat as missing, then empty the texts and correct the fields
// where 0xFF would count as data. A test changes just the fields it is about, and setB or setA
// applies the record and returns one item. The item tables are shared, so a text always belongs to
// the record set last.
ptb::HqvImageProp emptyB()
{
    ptb::HqvImageProp r{};
    std::memset(&r, 0xFF, sizeof r);
    r.modelId = 0;
    std::memset(r.head.modelName, 0, sizeof r.head.modelName);
    for (char* text : {r.head.fileInfoText1, r.head.shutterText,   r.head.apertureText, r.head.exposureBiasText,
                       r.head.prop16Text,    r.shot.flashBiasText, r.ownerName,         r.prop20TextA,
                       r.prop20TextB,        r.prop10FText,        r.lensName,          r.prop141Text,
                       r.gpsLatitudeText,    r.gpsLongitudeText,   r.gpsAltitudeText,   r.gpsTimeText,
                       r.gpsMapDatumText,    r.gpsDateText,        r.gpsStatusText,     r.prop153Text,
                       r.prop150Text,        r.prop151Text,        r.iccProfileName,    r.prop148Entry110Text,
                       r.prop148Entry111Text})
        text[0] = '\0';
    r.hasMovieQuotient = 0;
    r.hasProp0E = 0;
    r.fileSize = 0;
    r.head.shootingTime = 0;
    // These words are signed, so 0xFFFF would be the real value -1; their missing marker is
    // 0x7FFF.
    r.prop22Word11 = r.prop22Word12 = r.prop22Word13 = 0x7FFF;
    r.prop161Word4 = 0;
    return r;
}

std::string setB(const ptb::HqvImageProp& r, int32_t item)
{
    ptb::setImageProp(r);
    return valueOf(ptb::imageItems(), item);
}

// With isoFromProp0A set the value is a code: 0x4190 is 0x4000 plus 400, 17 stands for 100 and 3
// has no text. Without the flag the number is the speed itself, except for 0xFFFF.
TEST(SecondLineSetter, IsoTextsByTheirSource)
{
    ptb::HqvImageProp r = emptyB();
    r.head.isoFromProp0A = 1;
    r.isoValue = 0x4190;
    EXPECT_EQ(setB(r, 20), "400");
    r.isoValue = 17;
    EXPECT_EQ(setB(r, 20), "100");
    r.isoValue = 3;
    EXPECT_EQ(setB(r, 20), "");
    r.head.isoFromProp0A = 0;
    r.isoValue = 250;
    EXPECT_EQ(setB(r, 20), "250");
    r.isoValue = 0xFFFF;
    EXPECT_EQ(setB(r, 20), "");
}

// Tenths come first: -7 gives -0.7. If they are 0 or missing, steps of 1/32 are used: 32 is +1,
// -20 is shown as -2/3, and 7 matches no fraction and gives nothing.
TEST(SecondLineSetter, ExposureShiftInTenthsOrSteps)
{
    struct Case {
        uint16_t tenths;
        int32_t steps;
        const char* text;
    };
    const Case cases[] = {{static_cast<uint16_t>(-7), 0, "-0.7"}, {12, 0, "+1.2"},  {0, -20, "-2/3"},
                          {0x7FFF, 32, "+1"},                     {0, 7, ""}};
    for (const Case& c : cases) {
        ptb::HqvImageProp r = emptyB();
        r.prop22Word11 = c.tenths;
        r.prop161Word4 = static_cast<uint32_t>(c.steps);
        EXPECT_EQ(setB(r, 18), c.text) << c.text;
    }
}

// Mode 3 shows value over base, 150 / 100 = 1.5, and needs the check for 0. Mode 2 shows a fixed
// factor and never looks at the base, which is still 0 there.
TEST(SecondLineSetter, DigitalZoomNeverDividesByAZeroBase)
{
    ptb::HqvImageProp r = emptyB();
    r.shot.digitalZoomMode = 3;
    r.shot.digitalZoomValue = 150;
    r.shot.digitalZoomBase = 100;
    EXPECT_EQ(setB(r, 25), "x 1.5");
    r.shot.digitalZoomBase = 0;
    EXPECT_EQ(setB(r, 25), "");
    r.shot.digitalZoomMode = 2;
    EXPECT_EQ(setB(r, 25), "x 4");
}

TEST(SecondLineSetter, ComposedTexts)
{
    ptb::HqvImageProp r = emptyB();
    r.shot.imageWidth = 640;
    r.shot.imageHeight = 480;
    // Shown in units of 1024 bytes: 204800 / 1024 = 200.
    r.fileSize = 204800;
    r.shot.focalLongWhole = 17, r.shot.focalLongTenths = 4, r.shot.focalShortWhole = 5, r.shot.focalShortTenths = 8;
    r.prop22Word12 = static_cast<uint16_t>(-2);
    r.prop22Word13 = 0;
    r.hasProp0E = 1;
    // This setter prints the whole 32-bit value in decimal, padded to ten digits: 0x00120034 is
    // 1179700. The older setter splits the same value into halves.
    r.prop0EValue = 0x00120034;
    ptb::setImageProp(r);
    pt::ItemTable& items = ptb::imageItems();
    EXPECT_EQ(valueOf(items, 27), "640x480");
    EXPECT_EQ(valueOf(items, 92), "200");
    EXPECT_EQ(valueOf(items, 23), "5.8 - 17.4");
    EXPECT_EQ(valueOf(items, 43), "B2,  0 ");
    EXPECT_EQ(valueOf(items, 203), "0001179700");
    EXPECT_EQ(valueOf(items, 1), "") << "an empty model name gives no line";
}

TEST(SecondLineSetter, CustomFunctionTextsByModelClass)
{
    ptb::HqvImageProp r = emptyB();
    // The high byte is the function number and the low byte the setting, so 0x0102 is function 1,
    // setting 2. Model classes that count from one show the number as 02.
    r.customFunctions[0] = 0x0102;
    r.modelId = 0x80000218;  // class 14: the number as stored
    EXPECT_EQ(setB(r, 131), "C.Fn:01-2");
    r.modelId = 0x80000236;  // counts from one
    EXPECT_EQ(setB(r, 131), "C.Fn:02-2");
    char name[64];
    EXPECT_GT(ptb::imageItems().nameText(94, name, sizeof name, idLookup), 0) << "the heading shows with a value";
    EXPECT_STREQ(name, "#10023");
}

TEST(SecondLineSetter, HiddenGroupsLeaveEveryItemWithoutValue)
{
    pt::DisplaySettings& rows = ptb::displaySettings();
    // Setting a row to 1 hides it. last() is the highest index and not a count, hence the <=.
    for (int32_t i = 0; i <= rows.last(); ++i)
        rows.set(rows.propertyId(static_cast<uint32_t>(i)), 1);
    ptb::HqvImageProp r = emptyB();
    std::strcpy(r.head.modelName, "Model");
    r.shot.imageWidth = r.shot.imageHeight = 10;
    ptb::setImageProp(r);
    for (int32_t i = 0; i <= ptb::imageItems().last(); ++i)
        EXPECT_EQ(valueOf(ptb::imageItems(), i), "") << i;
    // The settings outlive this test, so they are put back; otherwise later texts would stay
    // empty. The checks above use EXPECT, which lets a failing test still get here.
    for (int32_t i = 0; i <= rows.last(); ++i)
        rows.set(rows.propertyId(static_cast<uint32_t>(i)), 0);
    EXPECT_EQ(setB(r, 1), "Model");
}

// The first line's counterpart of emptyB, with its own two signed words set to 0x7FFF.
pta::HqvImageProp emptyA()
{
    pta::HqvImageProp r{};
    std::memset(&r, 0xFF, sizeof r);
    std::memset(r.modelName, 0, sizeof r.modelName);
    for (char* text : {r.fileInfoText1, r.shutterText, r.apertureText, r.exposureBiasText, r.prop16Text,
                       r.shot.flashBiasText, r.ownerName})
        text[0] = '\0';
    r.hasMovieQuotient = 0;
    r.shootingTime = 0;
    r.prop157Word1 = r.prop157Word2 = 0x7FFF;
    return r;
}

std::string setA(const pta::HqvImageProp& r, int32_t item)
{
    pta::setImageProp(r);
    return valueOf(pta::imageItems(), item);
}

// The first line marks a missing number with -1 and then joins the two file-information words. A 0
// in the second word means there is no number to show.
TEST(FirstLineSetter, FileNumberForms)
{
    pta::HqvImageProp r = emptyA();
    r.fileNumber = -1;
    r.fileInfoWord7 = 100;
    r.fileInfoWord8 = 1234;
    EXPECT_EQ(setA(r, 40), "100-1234");
    r.fileNumber = 12345;
    EXPECT_EQ(setA(r, 40), "12345");
    r.fileNumber = -1;
    r.fileInfoWord8 = 0;
    EXPECT_EQ(setA(r, 40), "");
}

TEST(FirstLineSetter, IsoAndSizeTexts)
{
    pta::HqvImageProp r = emptyA();
    r.isoSpeed = 200;
    r.isoCode = 15;
    r.shot.imageWidth = 640;
    r.shot.imageHeight = 480;
    pta::setImageProp(r);
    EXPECT_EQ(valueOf(pta::imageItems(), 16), "640x480");
    // The lookup of the real bundle is not loaded in this process, so the suffix's text is empty.
    EXPECT_EQ(valueOf(pta::imageItems(), 11).rfind("200(", 0), 0u);
    r.isoSpeed = 0xFFFF;
    // With no plain speed, the code is used: the bits below 0x4000 are the speed, 320.
    r.isoCode = 0x4000 | 320;
    EXPECT_EQ(setA(r, 11), "320");
}

TEST(FirstLineSetter, ACodeNoTableListsLeavesTheItemWithoutValue)
{
    pta::HqvImageProp r = emptyA();
    r.shot.prop09Code = 0xE;  // quality 14 is not in the table
    EXPECT_EQ(setA(r, 17), "");
    // A listed code set afterwards shows its text, so the unlisted one left nothing behind that
    // blocks the item.
    r.shot.prop09Code = 0x2;
    EXPECT_EQ(setA(r, 17), "#3001");
}

}  // namespace
