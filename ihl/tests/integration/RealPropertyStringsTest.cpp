// The property strings of a real camera photograph: parsed by the real parse library, their texts
// made by the property-string double of the photograph's line, in the order of its display list.
#include <gtest/gtest.h>

#include <unistd.h>

#include "LibraryFolder.h"

namespace {

using ihltest::Double;
using ihltest::LibraryFolder;

// Built from a macro the build must define; the test skips when the photograph cannot be read.
const std::string kPhoto = std::string(IHL_SHARED_PHOTOS) + "/row_glacierpoint/IMG_0489.JPG";

using CreateFn = int32_t (*)(uint32_t, uintptr_t*);
using ModifyFn = int32_t (*)(uintptr_t, uint32_t, const ihl_PropItemShowSetting*);
using StartFn = int32_t (*)(uint32_t, uintptr_t, uintptr_t, const ihl_PropStrFileInfo*, int32_t*, int32_t*);
using LineFn = int32_t (*)(uint32_t, int32_t, int32_t*, char*, char*, char*);

std::vector<uint8_t> bytes(const std::string& text)
{
    // Copies the characters without a closing zero, so the double is given exactly the text's
    // length.
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(RealPropertyStrings, ACameraPhotographsLinesComeInTheOrderOfTheDisplayList)
{
    if (access(kPhoto.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no shared photographs on this machine";
    // A smaller set of bundles than the application's: the real parse library, with doubles only
    // for the property strings.
    LibraryFolder folder({"orvanIHL", "parselib", "codecA", "devlibA", "dbl_proptextA", "dbl_proptextB"});
    ASSERT_TRUE(folder.Load());
    ihltest::Library& ihl = folder.Ihl();
    ASSERT_EQ(ihl.Start(), 0);
    // The first line's display list: the lens, then the model; the lines follow it.
    const Double text = folder.DoubleOf("dbl_proptextA");
    // The end values are the last index, not a count: 1 covers entries 0 and 1. All of this must
    // be set before the session starts, since that is when the lines are gathered.
    text.SetValue("dispEnd", 1);
    text.SetValue("dispId:0", 30);
    text.SetBytes("dispName:0", bytes("Lens"));
    text.SetValue("dispId:1", 10);
    text.SetBytes("dispName:1", bytes("Model"));
    text.SetValue("propEnd", 1);
    // A line is tied to its display entry by id, 30 for the lens and 10 for the model. The second
    // line's name, "Camera", differs from its display name, "Model", so the checks below show that
    // the line's own name is returned.
    text.SetValue("lineId:0", 30);
    text.SetBytes("name:0", bytes("Lens"));
    text.SetBytes("value:0", bytes("18-55"));
    text.SetValue("lineId:1", 10);
    text.SetBytes("name:1", bytes("Camera"));
    // A placeholder the double replaces with the model name it is given, which carries the real
    // parse result into the text checked below.
    text.SetBytes("value:1", bytes("$model"));

    const FSRef file = ihltest::FileRef(kPhoto);
    uintptr_t image = 0;
    ASSERT_EQ(ihl.CreateImageObjectFromFile(&file, nullptr, &image), 0);
    int32_t first = 0, last = 0;
    // The 0 after the image means no show setting, so both lines are kept. Lines are numbered from
    // 1, hence a last of 2.
    ASSERT_EQ(folder.Function<StartFn>("IHL_StartPropStrGettingSession")(0, image, 0, nullptr, &first, &last), 0);
    ASSERT_EQ(last, 2);
    auto line = folder.Function<LineFn>("IHL_GetPropertyString");
    char name[512], value[512], unit[512];
    int32_t at = 0;
    ASSERT_EQ(line(0, 1, &at, name, value, unit), 0);
    EXPECT_STREQ(name, "Lens");
    ASSERT_EQ(line(0, 2, &at, name, value, unit), 0);
    EXPECT_STREQ(name, "Camera");
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(std::string(value).rfind("Canon", 0), 0u) << "the model name the real parse read: " << value;

    // Hiding the lens leaves the model as the one item.
    uintptr_t setting = 0;
    ASSERT_EQ(folder.Function<CreateFn>("IHL_CreatePropStrShowSettingObject")(0, &setting), 0);
    // The setting names the item by its property id, and a show of 0 hides it.
    ihl_PropItemShowSetting lens{};
    lens.propertyId = 30;
    lens.show = 0;
    ASSERT_EQ(folder.Function<ModifyFn>("IHL_ModifyPropStrShowSetting")(setting, 1, &lens), 0);
    // A new session on the same image, now with the setting. The remaining line moves up, so
    // "Camera" is found at 1 instead of 2.
    ASSERT_EQ(folder.Function<StartFn>("IHL_StartPropStrGettingSession")(0, image, setting, nullptr, &first, &last), 0);
    EXPECT_EQ(last, 1);
    ASSERT_EQ(line(0, 1, &at, name, value, unit), 0);
    EXPECT_STREQ(name, "Camera");
    // The object is disposed of before the library is ended, the same order the other integration
    // tests keep.
    EXPECT_EQ(ihl.DisposeImageObject(image), 0);
    ihl.End();
}

}  // namespace
