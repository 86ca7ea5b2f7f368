/*
 * Checks the lookups that start from a camera's model: name to id, id or name to the second camera
 * line, and id to preview size, and then the path built for the component bundle. The name lookups
 * take a fixed field of 32 bytes, which the tables here fill through a small helper. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ihlCameraLine.h"
#include "ihlComponentBundle.h"

namespace {

// Zero padding gives a short name its terminator, while a text of 32 bytes or more fills the field
// and leaves none.
struct Name {
    char bytes[32];
    explicit Name(const char* text)
    {
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, text, std::min(std::strlen(text), sizeof bytes));
    }
};

}  // namespace

TEST(ModelIdTable, WholeNamesOnly)
{
    struct Case {
        const char* name;
        // Ids with the top bit set, such as 0x80000168, exceed the positive range of this type, so
        // the rows cast them; the braces would reject the narrowing otherwise.
        int32_t id;
    } cases[] = {
        {"Orvan Veyra 1Ds", static_cast<int32_t>(0x80000168)},
        {"Orvan Veyra 2", 0x01140000},
        {"Orvan Lumo 310", 0x01310000},
        {"Orvan Lumo 301", 0x03010000},
        {"Orvan Lumo 310 ", 0},
        {"orvan lumo 310", 0},
        {"Orvan Lumo 31", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ihl::ModelIdOfName(Name(c.name).bytes), c.id) << c.name;

    // A name that fills its 32 bytes without a terminator is read within them.
    char full[32];
    std::memset(full, 'x', sizeof full);
    EXPECT_EQ(ihl::ModelIdOfName(full), 0);
}

// Either criterion is enough: id 0x01310000 counts with the family name and not without it, and a
// family name one letter short does not count.
TEST(CameraLineRule, ModelIdOrTheSecondLineFamilyName)
{
    struct Case {
        int32_t id;
        const char* name;
        bool second;
    } cases[] = {
        {static_cast<int32_t>(0x80000168), "", true},
        {0x01140000, "", true},
        {0x01668000, "", true},
        {0x01310000, "Orvan Veyra X", true},
        {0x01310000, "Orvan Lumo 310", false},
        {0, "Orvan Veyr", false},
        {0, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ihl::IsSecondLine(c.id, Name(c.name).bytes), c.second) << std::hex << c.id << " " << c.name;
}

TEST(PreviewSizes, ByModelId)
{
    uint16_t w = 0, h = 0;
    ASSERT_TRUE(ihl::PreviewSizeOf(0x01140000, &w, &h));
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 960);
    ASSERT_TRUE(ihl::PreviewSizeOf(static_cast<int32_t>(0x80000170), &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_FALSE(ihl::PreviewSizeOf(0x7FFF0000, &w, &h));
}

TEST(ComponentBundle, PathBesideThePlugInsOfTheApplication)
{
    EXPECT_EQ(ihl::ComponentBundlePath("/opt/Panoquilt/PlugIns"), "/opt/Panoquilt/PlugIns/baseprobe.bundle");
    // A Resources folder at the end of the bundle path is stepped over, so PlugIns lands directly
    // under Contents.
    EXPECT_EQ(ihl::ComponentBundlePath("/opt/App/Contents/Resources/PlugIns"), "/opt/App/Contents/PlugIns/baseprobe.bundle");
    EXPECT_EQ(ihl::ComponentBundlePath(""), "");
}
