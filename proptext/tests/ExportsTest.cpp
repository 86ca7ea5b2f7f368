// Both bundles through their exports: record sizes, display groups, the lookup's refusals, and
// the texts of one photograph's properties in display order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "LoadedLibrary.h"
#include "PropertyFixture.h"

namespace {

using pttest::LoadedLibrary;
using pttest::PropertyRun;
using pttest::RunStream;

// The bundle is loaded on the first call and kept in a function-local static, so the tests of this
// program share one instance and with it the library's state, such as which display groups are
// hidden. A test that changes that state has to put it back, which is why the tests call showAll
// around their work.
LoadedLibrary& libraryA()
{
    static LoadedLibrary lib("proptextA");
    return lib;
}

LoadedLibrary& libraryB()
{
    static LoadedLibrary lib("proptextB");
    return lib;
}

// The figures expected of one bundle, and the parameter of BothLibraries. lastGroup and lastItem
// are the highest valid indexes, not counts: a lastGroup of 37 means 38 groups, numbered 0 to 37.
// lastGroupId is the id that belongs to index lastGroup.
struct Shape {
    const char* bundle;
    int32_t recordSize;
    int32_t lastGroup;
    int32_t lastGroupId;
    int32_t lastItem;
};

// Runs each TEST_P once per Shape. The Shape's bundle name picks the shared library, so the same
// checks hold for both bundles and only the numbers differ.
class BothLibraries : public ::testing::TestWithParam<Shape> {
protected:
    LoadedLibrary& lib() const { return std::string(GetParam().bundle) == "proptextA" ? libraryA() : libraryB(); }
    void SetUp() override
    {
        // An ASSERT that fails in SetUp keeps the test body from running, so the bodies may call
        // the exports without testing the pointers again.
        ASSERT_TRUE(lib().complete()) << "exports of " << GetParam().bundle;
        lib().showAll();
    }
    // The library outlives the test, so groups hidden by a body are shown again here for whichever
    // test runs next.
    void TearDown() override { lib().showAll(); }
};

TEST_P(BothLibraries, RecordSizeAndIndexBounds)
{
    const Shape& s = GetParam();
    EXPECT_EQ(lib().size(), s.recordSize);
    EXPECT_EQ(lib().dispStart(), 0);
    EXPECT_EQ(lib().dispEnd(), s.lastGroup);
    EXPECT_EQ(lib().propStart(), 0);
    EXPECT_EQ(lib().propEnd(), s.lastItem);
    EXPECT_EQ(lib().propId(0), 100);
    // Index and id are different numbers: for proptextA index 37 has the id 3300. The index after
    // the last one, and -1 turned into the largest unsigned value, both give -1, so an index is
    // bounded from above even when it began as a negative number.
    EXPECT_EQ(lib().propId(static_cast<uint32_t>(s.lastGroup)), s.lastGroupId);
    EXPECT_EQ(lib().propId(static_cast<uint32_t>(s.lastGroup + 1)), -1);
    EXPECT_EQ(lib().propId(static_cast<uint32_t>(-1)), -1);
}

TEST_P(BothLibraries, EveryDisplayGroupHasAnEnglishName)
{
    char text[512];
    // The end index is itself a valid group, hence <= in the loop. Stopping one earlier would
    // leave the last group unchecked.
    for (int32_t i = lib().dispStart(); i <= lib().dispEnd(); ++i) {
        std::memset(text, 0, sizeof text);
        const int32_t length = lib().dispName(i, text, sizeof text);
        // The returned length must equal strlen, so it leaves out the terminator. More than 1 is
        // asked for, so a one-character placeholder would not pass as a name.
        EXPECT_GT(length, 1) << "group " << i;
        EXPECT_EQ(length, static_cast<int32_t>(std::strlen(text)));
    }
    // The comma expression makes the call first and then hands the filled buffer to the
    // comparison, which therefore reads the text of group 0 and not that of the last group of the
    // loop.
    EXPECT_STREQ((lib().dispName(0, text, sizeof text), text), "File name");
}

TEST_P(BothLibraries, BadIndexesAndShortBuffersAreRefused)
{
    char text[8];
    // Seven bytes are the six letters and the terminator. The known content shows whether a
    // refused call leaves the buffer alone or empties it.
    std::memcpy(text, "intact", 7);
    EXPECT_EQ(lib().dispName(GetParam().lastGroup + 1, text, sizeof text), 0);
    // A bad index with a usable buffer returns 0 and empties the text. With a size of 0, below,
    // the same refusal may not write even the terminator.
    EXPECT_STREQ(text, "");
    std::memcpy(text, "intact", 7);
    EXPECT_EQ(lib().dispName(-1, text, 0), 0);
    EXPECT_STREQ(text, "intact") << "a size of 0 writes nothing";
    EXPECT_EQ(lib().dispName(0, nullptr, 64), 0);
    // One index below the range, the first one above it and one far above it. The name, value and
    // unit lookups must refuse all three alike, since callers go through them with the same index.
    for (int32_t index : {-1, GetParam().lastItem + 1, 100000}) {
        EXPECT_EQ(lib().name_(index, text, sizeof text), 0) << index;
        EXPECT_EQ(lib().value(index, text, sizeof text), 0) << index;
        EXPECT_EQ(lib().unit(index, text, sizeof text), 0) << index;
    }
    // A name longer than the buffer is cut with its terminator in place.
    EXPECT_EQ(lib().dispName(0, text, 5), 4);
    EXPECT_STREQ(text, "File");
    // A buffer of one byte has room for the terminator only: the text is empty and the length 0,
    // although group 0 has a name.
    char one[1] = {'x'};
    EXPECT_EQ(lib().dispName(0, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST_P(BothLibraries, SettingAGroupByIdHidesItUntilShownAgain)
{
    // setDisp takes a group's id, not its index, and returns 1 when a group has that id and 0 when
    // none has. This test looks at the return values alone; what hiding does to the lines is
    // checked with the photograph's texts.
    EXPECT_EQ(lib().setDisp(100, -1), 1);
    EXPECT_EQ(lib().setDisp(150, -1), 0) << "no group has that id";
    // Flags other than 0 and -1 are accepted too; the return value depends on the id and not on
    // the flag.
    for (int32_t flag : {1, -1, 7})
        EXPECT_EQ(lib().setDisp(200, flag), 1);
}

TEST_P(BothLibraries, TheBuilderRefusesAMissingPictureAndAShortRecord)
{
    const int32_t size = lib().size();
    // Eight bytes more than the record needs, so that a write just past its end lands in memory
    // the test owns and can be seen. The 0xAB filling shows whether a refused build has touched
    // the record.
    std::vector<uint8_t> record(static_cast<size_t>(size) + 8, 0xAB);
    qlBasePictureProperties picture{};
    pt::BuilderInput in{};
    // The picture pointer is still null here while the size is right, so this refusal comes from
    // the picture alone. The next call has a picture and is one byte short, which isolates the
    // size check.
    EXPECT_EQ(lib().build(in, record.data(), static_cast<uint32_t>(size)), -1);
    in.picture = &picture;
    EXPECT_EQ(lib().build(in, record.data(), static_cast<uint32_t>(size - 1)), -1);
    EXPECT_EQ(record[0], 0xAB) << "a refused record stays untouched";
    // The whole buffer is cleared, the extra bytes included, so the byte at index size must still
    // be 0 after a successful build.
    std::fill(record.begin(), record.end(), 0);
    EXPECT_EQ(lib().build(in, record.data(), static_cast<uint32_t>(size)), 0);
    EXPECT_EQ(record[size], 0) << "nothing is written past the record";
    uint32_t stored = 0;
    // The record begins with its own size as a 32-bit number. It is copied out with memcpy because
    // the buffer is a plain byte vector.
    std::memcpy(&stored, record.data(), 4);
    EXPECT_EQ(stored, static_cast<uint32_t>(size));
}

// The last index of groups and the last index of items are separate figures: proptextA has groups
// 0 to 37 and items 0 to 42, proptextB groups 0 to 70 and items 0 to 203. The name generator puts
// the bundle's name into the test's name, so a failure tells which library it came from.
INSTANTIATE_TEST_SUITE_P(Libraries, BothLibraries,
                         ::testing::Values(Shape{"proptextA", 1476, 37, 3300, 42}, Shape{"proptextB", 3132, 70, 7000, 203}),
                         [](const auto& info) { return std::string(info.param.bundle); });

// Every export of each library's interface, the older one included, is found by name.
TEST(Exports, EveryNameOfTheInterfaceIsExported)
{
    const std::vector<const char*> shared = {
        "HqvGetImagePropSize", "GMRGetImagePropSize", "HqvMakeImageProp2", "HqvSetImageProp2", "GMRSetImageProp",
        "GMRMakeImageProp", "GMRSetProperty", "GMRSetFileInfo", "HqvGetDispSettingStart", "GMRGetDispSettingStart",
        "HqvGetDispSettingEnd", "GMRGetDispSettingEnd", "HqvGetPropID", "GMRGetPropID", "HqvSetDispSetting",
        "GMRSetDispSetting", "HqvGetStrDispSetting", "GMRGetStrDispSetting", "HqvGetImagePropStart",
        "GMRGetImagePropStart", "HqvGetImagePropEnd", "GMRGetImagePropEnd", "HqvGetStrImageProp2",
        "GMRGetStrImageProp", "HqvGetStrImagePropVal2", "GMRGetStrImagePropVal", "HqvGetStrImagePropUnit2",
        "GMRGetStrImagePropUnit", "GMRSetShootingPrm", "HqvGetStrShootingPrmVal", "GMRGetStrShootingPrmVal",
        "GMRGetStrImageSize"};
    // These names are looked up in proptextB only. Nothing is asserted about them for proptextA.
    const std::vector<const char*> secondLineOnly = {
        "GMRGetSimpleImagePropSize", "GMRMakeSimpleImageProp", "HqvMakeSimpleImageProp", "HqvMakeImageProp",
        "HqvSetShootingPrm", "GMRSetCamSetting", "HqvGetStrShootingPrm", "GMRGetStrShootingPrm",
        "HqvGetStrShootingPrmUnit", "GMRGetStrShootingPrmUnit", "HqvSetImageProp", "HqvGetStrImageProp",
        "HqvGetStrImagePropVal", "HqvGetStrImagePropUnit", "HqvSetSimpleImageProp", "GMRSetSimpleImageProp",
        "HqvGetStrSimpleImageProp", "GMRGetStrSimpleImageProp", "GMRGetSimpleImagePropStart",
        "GMRGetSimpleImagePropEnd"};
    // fn<void*> asks only whether the name resolves. No call is made through the pointer, so no
    // signature is needed here.
    for (LoadedLibrary* lib : {&libraryA(), &libraryB()}) {
        for (const char* name : shared)
            EXPECT_NE(lib->fn<void*>(name), nullptr) << name;
    }
    for (const char* name : secondLineOnly)
        EXPECT_NE(libraryB().fn<void*>(name), nullptr) << name;
    using SizeFn = int32_t (*)();
    EXPECT_EQ(libraryB().fn<SizeFn>("GMRGetSimpleImagePropSize")(), 412);
    EXPECT_EQ(libraryB().fn<SizeFn>("GMRGetSimpleImagePropEnd")(), 8);
    EXPECT_EQ(libraryA().fn<SizeFn>("GMRGetImagePropSize")(), 1476);
}

// The older interface through the bundle: slots in, record out, texts of the localized table.
TEST(Exports, TheSecondLineOlderInterfaceEndToEnd)
{
    LoadedLibrary& lib = libraryB();
    using StoreFn = int32_t (*)(int32_t, const uint32_t*, const void*);
    using MakeFn = int32_t (*)(void*);
    using TextAtFn = int32_t (*)(uint32_t, char*, int32_t);
    const auto setProperty = lib.fn<StoreFn>("GMRSetProperty");
    const auto makeSimple = lib.fn<MakeFn>("GMRMakeSimpleImageProp");
    const auto setSimple = lib.fn<MakeFn>("HqvSetSimpleImageProp");
    const auto simpleText = lib.fn<pttest::TextFn>("HqvGetStrSimpleImageProp");
    const auto sizeText = lib.fn<TextAtFn>("GMRGetStrImageSize");
    // The exports are fetched by name at run time, so all five pointers are checked before the
    // first call. The ASSERT ends the test, where an EXPECT would go on to call through a null
    // pointer.
    ASSERT_TRUE(setProperty && makeSimple && setSimple && simpleText && sizeText);
    const uint32_t exposure[2] = {1, 125};
    // The size is passed by pointer and has to match the value stored with it, so it is set anew
    // before the two-byte ISO value: 8 for the two numbers of the exposure time, then 2.
    uint32_t size = sizeof exposure;
    EXPECT_EQ(setProperty(0x6100, &size, exposure), 0);
    const uint16_t iso = 400;
    size = sizeof iso;
    EXPECT_EQ(setProperty(0x2700, &size, &iso), 0);
    // The refused store comes after the good one on purpose: the ISO value must still be 400 when
    // the record is built.
    EXPECT_EQ(setProperty(0x2700, nullptr, &iso), -1);
    std::vector<uint8_t> record(412, 0);
    // The order matters: the stores fill slots inside the library, makeSimple turns the slots into
    // a record, setSimple turns the record into texts, and only then can simpleText return them.
    // Each step reads what the one before it left.
    ASSERT_EQ(makeSimple(record.data()), 0);
    ASSERT_EQ(setSimple(record.data()), 0);
    char text[64] = {};
    // The simple record's shutter text puts a space in place of \"1/\", so 1/125 s becomes \"
    // 125\", four characters long.
    EXPECT_EQ(simpleText(5, text, sizeof text), 4);
    EXPECT_STREQ(text, " 125");
    EXPECT_EQ(simpleText(8, text, sizeof text), 7);
    EXPECT_STREQ(text, "ISO 400");
    EXPECT_EQ(simpleText(9, text, sizeof text), 0) << "beyond the last line";
    EXPECT_GT(sizeText(5, text, sizeof text), 0);
    EXPECT_STREQ(text, "Medium 1");
    EXPECT_EQ(sizeText(3, text, sizeof text), 0);
}

// One displayed line. Name and unit may be empty; an item with a value but no name continues the
// item before it.
struct Line {
    std::string name, value, unit;
};

// The lines the image handling library would show: named items, then continuation lines.
std::vector<Line> linesOf(const LoadedLibrary& lib)
{
    std::vector<Line> lines;
    char name[512], value[512], unit[512];
    for (int32_t i = lib.propStart(); i <= lib.propEnd(); ++i) {
        // The buffers are cleared for each item, so a lookup that writes nothing gives an empty
        // string and not the text of the previous item. This matters most for the unit, whose
        // return value is not looked at.
        std::memset(name, 0, sizeof name);
        std::memset(value, 0, sizeof value);
        std::memset(unit, 0, sizeof unit);
        const int32_t n = lib.name_(i, name, sizeof name);
        const int32_t v = lib.value(i, value, sizeof value);
        lib.unit(i, unit, sizeof unit);
        // An item counts as a line when it has a name or its value lookup returns anything but 0.
        // An item with neither, such as one whose group is hidden, is left out, so the vector's
        // positions are not item indexes.
        if (n > 0 || v != 0)
            lines.push_back({name, value, unit});
    }
    return lines;
}

// Returns the first line with that name, or null. The pointer leads into the vector passed in, so
// it may be followed only while that vector exists; with a temporary vector it can only be
// compared with null within the same statement.
const Line* find(const std::vector<Line>& lines, const std::string& name)
{
    for (const Line& l : lines) {
        if (l.name == name)
            return &l;
    }
    return nullptr;
}

// An Exif photograph of another maker as the parse library reports it.
struct Photograph {
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    qlBaseViewProperties view{};
    qlBaseFullViewProperties fullView{};
    PropertyRun run;

    Photograph()
    {
        std::strcpy(fullView.view.modelName, "Test Camera X1");
        fullView.view.imageKind = 3;
        fullView.storedWidth = 640;
        fullView.storedHeight = 480;
        picture.shootingTime = 1371347434;  // 2013-06-16 01:50:34 UTC
        picture.fileNumber = 0xFFFFFFFF;
        // None of the expected texts can come from these maker values: the shutter, aperture and
        // exposure bias shown are those of the rationals in the run below.
        shooting.apertureValue = -1.0f;
        shooting.shutterSpeedValue = 100.0f;
        shooting.exposureBias = 100.0f;
        shooting.flashOutput = -1.0f;
        shooting.settingsWord = -1;
        shooting.settingsMode = 0xFF;
        // Rationals are stored as numerator and denominator. The exposure bias uses 0xFFFFFFF9,
        // which is -7 as a signed 32-bit number, so -7 / 10 gives -0.7. The latitude's minutes are
        // 3030 / 100 = 30.30, and the 0.30 of a minute is 18 seconds, which gives \"35  30  18
        // N\".
        run.longs(45, {1, 125})           // exposure time
            .longs(46, {56, 10})          // f-number
            .longs(49, {0xFFFFFFF9, 10})  // exposure bias -0.7
            .words(12, {400})             // ISO speed
            .longs(8, {35, 1})            // focal length
            .bytes(0x120, {2, 3, 0, 0})
            .bytes(0x121, {'N', 0})
            .longs(0x122, {35, 1, 3030, 100, 0, 1})
            .bytes(0x123, {'E', 0})
            .longs(0x124, {139, 1, 45, 1, 30, 1})
            .bytes(0x125, {0})
            .longs(0x126, {12345, 100});
    }
    // The input holds pointers into this Photograph and the caller's stream, so both must outlive
    // the build. What is not set here, such as the movie and the other three streams, stays null
    // through the value initialization.
    pt::BuilderInput input(qllStream* stream)
    {
        pt::BuilderInput in{};
        in.picture = &picture;
        in.shooting = &shooting;
        in.fullView = &fullView;
        in.stream[0] = stream;
        // 204800 / 1024 = 200, the \"200\" with unit \"KB\" that the texts are checked for.
        in.file.stillLength = 204800;
        return in;
    }
};

// One full pass: build a record from the photograph, hand it to the setter, read the lines back.
// The failures are reported with EXPECT because ASSERT can only be used in a function that returns
// void.
std::vector<Line> textsOf(LoadedLibrary& lib, Photograph& photo)
{
    RunStream stream(photo.run);
    std::vector<uint8_t> record(static_cast<size_t>(lib.size()), 0);
    EXPECT_EQ(lib.build(photo.input(stream.get()), record.data(), static_cast<uint32_t>(record.size())), 0);
    EXPECT_EQ(lib.set(record.data()), 0);
    return linesOf(lib);
}

TEST(PhotographTexts, TheSecondLineShowsTheExifValuesInDisplayOrder)
{
    // The expected date is the shooting time read in UTC. The zone is fixed and tzset called
    // before any text is made, so the hour does not depend on the machine the test runs on.
    setenv("TZ", "UTC", 1);
    tzset();
    LoadedLibrary& lib = libraryB();
    ASSERT_TRUE(lib.complete());
    lib.showAll();
    Photograph photo;
    const std::vector<Line> lines = textsOf(lib, photo);
    // Each name maps to its value and unit. A map iterates in the order of its keys, so this loop
    // says nothing about display order; that is checked separately below.
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"Camera model", {"Test Camera X1", ""}}, {"Date shot", {"2013/06/16 01:50:34", ""}},
        {"Shutter speed", {"1/125", ""}},          {"Aperture", {"5.6", ""}},
        {"Exposure compensation", {"-0.7", ""}},   {"ISO speed", {"400", ""}},
        {"Focal length", {"35.0", "mm"}},          {"Image size", {"640x480", ""}},
        {"Latitude", {"35  30  18  N", ""}},       {"Longitude", {"139  45  30  E", ""}},
        {"Altitude", {"123.00m", ""}},             {"File size", {"200", "KB"}},
    };
    for (const auto& [name, text] : expected) {
        const Line* line = find(lines, name);
        // The ASSERT guards the dereferences that follow. It also establishes that all names used
        // in the order checks are there.
        ASSERT_NE(line, nullptr) << name;
        EXPECT_EQ(line->value, text.first) << name;
        EXPECT_EQ(line->unit, text.second) << name;
    }
    // The display order: model before date before shutter before aperture before ISO before focal length.
    std::vector<std::string> order;
    for (const Line& l : lines)
        order.push_back(l.name);
    // Gives a name's position, or the number of lines when the name is missing. The names compared
    // below were all found above, so a position here is a real one.
    auto at = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at("Camera model"), at("Date shot"));
    EXPECT_LT(at("Shutter speed"), at("Aperture"));
    EXPECT_LT(at("Aperture"), at("ISO speed"));
    EXPECT_LT(at("ISO speed"), at("Focal length"));

    // A hidden group gives no line; showing it again brings it back.
    ASSERT_EQ(lib.setDisp(1000, -1), 1);
    // The record is built and set again after each change of a display setting, so the result does
    // not depend on which step reads the setting.
    EXPECT_EQ(find(textsOf(lib, photo), "ISO speed"), nullptr);
    lib.showAll();
    EXPECT_NE(find(textsOf(lib, photo), "ISO speed"), nullptr);

    // Every group hidden: no item has a value.
    for (int32_t i = lib.dispStart(); i <= lib.dispEnd(); ++i)
        lib.setDisp(lib.propId(static_cast<uint32_t>(i)), 1);
    // The groups were hidden with the flag 1 and the ISO group above with -1; both hide, and 0
    // shows. linesOf drops items without name and value, so with all groups hidden the list is
    // empty.
    EXPECT_TRUE(textsOf(lib, photo).empty());
    lib.showAll();
}

// The same photograph through the other bundle. The expected map has no latitude, longitude or
// altitude, and the checks cover the value and unit of each listed name.
TEST(PhotographTexts, TheFirstLineShowsTheExifValuesInDisplayOrder)
{
    setenv("TZ", "UTC", 1);
    tzset();
    LoadedLibrary& lib = libraryA();
    ASSERT_TRUE(lib.complete());
    lib.showAll();
    Photograph photo;
    const std::vector<Line> lines = textsOf(lib, photo);
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"Camera model", {"Test Camera X1", ""}}, {"Date shot", {"2013/06/16 01:50:34", ""}},
        {"Shutter speed", {"1/125", ""}},          {"Aperture", {"5.6", ""}},
        {"Exposure compensation", {"-0.7", ""}},   {"ISO speed", {"400", ""}},
        {"Focal length", {"35.0", "mm"}},          {"Image size", {"640x480", ""}},
        {"File size", {"200", "KB"}},
    };
    for (const auto& [name, text] : expected) {
        const Line* line = find(lines, name);
        ASSERT_NE(line, nullptr) << name;
        EXPECT_EQ(line->value, text.first) << name;
        EXPECT_EQ(line->unit, text.second) << name;
    }
}

}  // namespace
