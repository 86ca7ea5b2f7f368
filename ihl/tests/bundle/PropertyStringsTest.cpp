// Show settings and getting sessions over the property-string doubles of both lines.
#include <cstring>

#include "RoutingFixture.h"

namespace {

using ihltest::Routing;

using CreateFn = int32_t (*)(uint32_t, uintptr_t*);
using DisposeFn = int32_t (*)(uintptr_t);
using CurrentFn = int32_t (*)(uintptr_t, uint32_t*, ihl_PropItemShowSetting*);
using ModifyFn = int32_t (*)(uintptr_t, uint32_t, const ihl_PropItemShowSetting*);
using StartFn = int32_t (*)(uint32_t, uintptr_t, uintptr_t, const ihl_PropStrFileInfo*, int32_t*, int32_t*);
using LineFn = int32_t (*)(uint32_t, int32_t, int32_t*, char*, char*, char*);
using EndFn = int32_t (*)();
using AllFn = int32_t (*)(uintptr_t, const ihl_PropStrFileInfo*, uint32_t*, char*);

// Checks the show settings, which decide the items that appear, and the getting sessions, which
// number those items and hand out their text. The doubles of both lines are scripted with a
// display list of ids and names and with text lines tagged by item id. A session is started for an
// image and a setting, read item by item and line by line, and stays usable until it is ended or
// its image is disposed. The calls are looked up by export name, so the function types above must
// match the exports' signatures.
class PropertyStrings : public Routing {
protected:
    ihltest::Double textA, textB;

    void SetUp() override
    {
        Routing::SetUp();
        textA = folder.DoubleOf("dbl_proptextA");
        textB = folder.DoubleOf("dbl_proptextB");
    }

    // Scripts the items a line can show. The double is told the last index and not the count, so
    // two entries give 1 and an empty list gives -1.
    static void display(const ihltest::Double& d, std::vector<std::pair<int, std::string>> entries)
    {
        d.SetValue("dispEnd", static_cast<int64_t>(entries.size()) - 1);
        for (size_t i = 0; i < entries.size(); ++i) {
            d.SetValue(("dispId:" + std::to_string(i)).c_str(), entries[i].first);
            d.SetBytes(("dispName:" + std::to_string(i)).c_str(),
                       std::vector<uint8_t>(entries[i].second.begin(), entries[i].second.end()));
        }
    }
    struct Line {
        int id;
        std::string name, value, unit;
    };
    // Scripts the text lines in order. Several lines may carry the same id, and together they form
    // one item.
    static void lines(const ihltest::Double& d, const std::vector<Line>& all)
    {
        d.SetValue("propEnd", static_cast<int64_t>(all.size()) - 1);
        for (size_t b = 0; b < all.size(); ++b) {
            const std::string i = std::to_string(b);
            d.SetValue(("lineId:" + i).c_str(), all[b].id);
            // The explicit pairs turn each key into a plain character pointer, so the three have
            // one type and can be looped over together.
            for (const auto& [key, text] : {std::pair{"name:", all[b].name}, std::pair{"value:", all[b].value},
                                            std::pair{"unit:", all[b].unit}}) {
                // An empty text is left unscripted, so the double has no entry for it.
                if (!text.empty())
                    d.SetBytes((key + i).c_str(), std::vector<uint8_t>(text.begin(), text.end()));
            }
        }
    }
    // Two items on the first line: a model (one line) and an exposure of two lines.
    void scriptFirstLine()
    {
        display(textA, {{10, "Model"}, {20, "Exposure"}});
        // "$model" comes out as the model name of the opened image. The last line repeats id 20
        // with no name, which makes it the second line of the exposure.
        lines(textA, {{10, "Model", "$model", ""}, {20, "Exposure", "1/250", "s"}, {20, "", "F8", ""}});
    }
};

TEST_F(PropertyStrings, TheDefaultSettingTakesTheSecondLinesNameForAnIdBothKnow)
{
    display(textA, {{10, "Model A"}, {30, "Lens A"}});
    display(textB, {{10, "Model B"}, {40, "Owner B"}});
    uintptr_t setting = 0;
    ASSERT_EQ(fn<CreateFn>("IHL_CreatePropStrShowSettingObject")(0, &setting), 0);
    uint32_t count = 0;
    // The count goes in as 0 and comes back as 3, so it does not limit what is written; the buffer
    // has to be large enough by itself.
    std::vector<ihl_PropItemShowSetting> entries(10);
    ASSERT_EQ(fn<CurrentFn>("IHL_GetCurrentPropStrShowSetting")(setting, &count, entries.data()), 0);
    ASSERT_EQ(count, 3u);
    // The second line's items come first, 10 and 40, followed by those that only the first line
    // knows, here 30. Id 10 appears once, under the second line's name.
    EXPECT_EQ(entries[0].propertyId, 10);
    EXPECT_STREQ(entries[0].name, "Model B");
    EXPECT_EQ(entries[1].propertyId, 40);
    EXPECT_EQ(entries[2].propertyId, 30);
    EXPECT_EQ(entries[2].show, 1);
    EXPECT_EQ(fn<DisposeFn>("IHL_DisposePropStrShowSettingObject")(setting), 0);
    // The handle is no longer known after the first dispose, so a second one is reported and not
    // carried out.
    EXPECT_EQ(fn<DisposeFn>("IHL_DisposePropStrShowSettingObject")(setting), IHL_ERR_NULL_OBJECT);
}

TEST_F(PropertyStrings, ASessionNumbersTheShownLinesAndReadsThemLineByLine)
{
    scriptFirstLine();
    const uintptr_t image = open(IHL_KIND_CAMERA_JPEG, 0, "Orvan Lumo 310");
    int32_t first = 0, last = 0;
    // A setting of 0 uses the default one. Numbers run from 1 and count items, not lines: three
    // scripted lines make two items.
    ASSERT_EQ(fn<StartFn>("IHL_StartPropStrGettingSession")(7, image, 0, nullptr, &first, &last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    auto line = fn<LineFn>("IHL_GetPropertyString");
    // The call takes no buffer sizes, so these must hold the longest text it can write.
    char name[512], value[512], unit[512];
    // Goes in as the line wanted within the item and comes back as the next line, or as 0 after
    // the last. For the exposure it runs 0, 1, 0, so a caller can loop until it is 0 again.
    int32_t at = 0;
    ASSERT_EQ(line(0, 1, &at, name, value, unit), 0);
    EXPECT_STREQ(value, "Orvan Lumo 310");
    EXPECT_EQ(at, 0);
    at = 0;
    ASSERT_EQ(line(0, 2, &at, name, value, unit), 0);
    EXPECT_STREQ(name, "Exposure");
    EXPECT_STREQ(unit, "s");
    EXPECT_EQ(at, 1);
    ASSERT_EQ(line(0, 2, &at, name, value, unit), 0);
    EXPECT_STREQ(value, "F8");
    EXPECT_EQ(at, 0);
    at = 2;
    EXPECT_EQ(line(0, 2, &at, name, value, unit), IHL_ERR_BAD_ARGUMENT);
    at = 0;
    EXPECT_EQ(line(0, 3, &at, name, value, unit), IHL_ERR_NOT_FOUND);
    EXPECT_EQ(line(0, 1, nullptr, name, value, unit), IHL_ERR_NULL_POINTER);

    EXPECT_EQ(fn<EndFn>("IHL_EndPropStrGettingSession")(), 0);
    // The same arguments worked before the session ended; now there is no session to read from.
    EXPECT_EQ(line(0, 1, &at, name, value, unit), IHL_ERR_NOT_FOUND);
}

TEST_F(PropertyStrings, HiddenItemsAreNotNumbered)
{
    scriptFirstLine();
    const uintptr_t image = open(IHL_KIND_CAMERA_JPEG, 0, "Orvan Lumo 310");
    uintptr_t setting = 0;
    ASSERT_EQ(fn<CreateFn>("IHL_CreatePropStrShowSettingObject")(0, &setting), 0);
    ihl_PropItemShowSetting hide{};
    // Only item 10 is changed. The exposure keeps its default of being shown and moves up from
    // number 2 to number 1.
    hide.propertyId = 10;
    hide.show = 0;
    ASSERT_EQ(fn<ModifyFn>("IHL_ModifyPropStrShowSetting")(setting, 1, &hide), 0);
    int32_t first = 0, last = 0;
    ASSERT_EQ(fn<StartFn>("IHL_StartPropStrGettingSession")(0, image, setting, nullptr, &first, &last), 0);
    EXPECT_EQ(last, 1);
    char name[512], value[512], unit[512];
    int32_t at = 0;
    ASSERT_EQ(fn<LineFn>("IHL_GetPropertyString")(0, 1, &at, name, value, unit), 0);
    EXPECT_STREQ(name, "Exposure");

    // Passing no entries at all hides everything, which is different from leaving the setting as
    // it was.
    ASSERT_EQ(fn<ModifyFn>("IHL_ModifyPropStrShowSetting")(setting, 0, nullptr), 0);
    // Started while the earlier session is still open; this succeeds, and the numbers are worked
    // out afresh from the changed setting.
    ASSERT_EQ(fn<StartFn>("IHL_StartPropStrGettingSession")(0, image, setting, nullptr, &first, &last), 0);
    EXPECT_EQ(last, 0) << "every item hidden";
    fn<DisposeFn>("IHL_DisposePropStrShowSettingObject")(setting);
}

// The session refers to its image by handle: once the image is gone, so is the session.
TEST_F(PropertyStrings, DisposingTheImageEndsItsSession)
{
    scriptFirstLine();
    const uintptr_t image = open(IHL_KIND_CAMERA_JPEG, 0, "Orvan Lumo 310");
    int32_t first = 0, last = 0;
    ASSERT_EQ(fn<StartFn>("IHL_StartPropStrGettingSession")(0, image, 0, nullptr, &first, &last), 0);
    ASSERT_EQ(ihl->DisposeImageObject(image), 0);
    // The image is already disposed, so its handle is taken off the fixture's list.
    handles.clear();
    char name[512], value[512], unit[512];
    int32_t at = 0;
    EXPECT_EQ(fn<LineFn>("IHL_GetPropertyString")(0, 1, &at, name, value, unit), IHL_ERR_NOT_FOUND);
}

TEST_F(PropertyStrings, AllStringsAsOneTextCutToTheCallersBuffer)
{
    scriptFirstLine();
    const uintptr_t image = open(IHL_KIND_CAMERA_JPEG, 0, "Orvan Lumo 310");
    auto all = fn<AllFn>("IHL_GetAllPropertyStrings");
    uint32_t length = 0;
    ASSERT_EQ(all(image, nullptr, &length, nullptr), 0);
    // An item is its name on one line, then each text line with two leading spaces and a space
    // before the unit, which stays even when there is no unit.
    const std::string expected = "Model\n  Orvan Lumo 310 \nExposure\n  1/250 s\n  F8 \n";
    // The text has 49 characters, and the size reported is 6 more, 55.
    EXPECT_EQ(length, expected.size() + 6);
    std::vector<char> text(length);
    ASSERT_EQ(all(image, nullptr, &length, text.data()), 0);
    EXPECT_EQ(std::string(text.data()), expected);

    char small[10];
    uint32_t capacity = sizeof small;
    ASSERT_EQ(all(image, nullptr, &capacity, small), 0);
    EXPECT_EQ(capacity, 10u);
    // The first 10 characters fill the buffer completely with no terminating zero, so the string
    // is built with an explicit length.
    EXPECT_EQ(std::string(small, 10), expected.substr(0, 10));
    EXPECT_EQ(all(image, nullptr, nullptr, nullptr), IHL_ERR_NULL_POINTER);
}

// Far more lines than a fixed text of 16 KB could take.
TEST_F(PropertyStrings, TheAllStringsTextGrowsAsNeeded)
{
    const std::string longValue(400, 'v');
    std::vector<Line> many;
    // Each line has an id of its own, so there are 200 items and the name is repeated for each.
    for (int i = 0; i < 200; ++i)
        many.push_back({i + 1, "Item", longValue, "u"});
    lines(textA, many);
    // The display list names only id 1, yet the expected length counts all 200 items.
    display(textA, {{1, "Item"}});
    const uintptr_t image = open(IHL_KIND_CAMERA_JPEG, 0, "Orvan Lumo 310");
    uint32_t length = 0;
    ASSERT_EQ(fn<AllFn>("IHL_GetAllPropertyStrings")(image, nullptr, &length, nullptr), 0);
    // "Item" and its newline make 5, then come 2 spaces, 400 characters, a space, the unit and a
    // newline: 410 per item, 82,000 in all, plus 6.
    EXPECT_EQ(length, 200u * (5 + 2 + 400 + 1 + 1 + 1) + 6);
}

}  // namespace
