// rawmod140 as the develop library meets it: a bundle found in the plug-ins folder, its exports
// looked up by name, the parse library found beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "bundle/Bundle.h"
#include "firstline/qlFirstLineDevelopInfo.h"
#include "support/ModuleExports.h"
#include "support/RawFixtures.h"
#include "temp/qlTempFiles.h"

using namespace rawtest;

namespace {

// Drives the module through a bundle opened at run time, with its functions reached through
// ModuleExports and fed from streams over fixture files held in memory. Each test opens a bundle
// of its own and binds the EC140 exports before calling one, and a failed open or bind ends the
// test there. The folder is fixed when the tests are built, and the last test copies the bundle
// out of it to load it alone.
std::string plugIns()
{
    return std::string(PANOQUILT_PLUGINS_DIR);
}

TEST(ModuleBundle, CreatesDisposesAndShrinksEC140Objects)
{
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(plugIns(), "rawmod140", bundle), 0);
    ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "EC140"));
    const RawFile& f = rawFileOf(*ec140Profile());
    BytesStream s(f.bytes);
    qlcRawInfo* raw = nullptr;
    ASSERT_EQ(e.create(s.stream, &raw), 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(e.unfocus(raw), 0);
    EXPECT_EQ(e.replace(raw, s.stream), 0);
    EXPECT_EQ(e.dispose(raw), 0);
    // The calls that have just returned 0 for a live object must answer 96 for a null one. The
    // stream is the one replace accepted above, so for that call the object is the only
    // difference.
    EXPECT_EQ(e.dispose(nullptr), 96);
    EXPECT_EQ(e.replace(nullptr, s.stream), 96);
    EXPECT_EQ(e.unfocus(nullptr), 96);
    EXPECT_EQ(e.develop(nullptr, 0, qlcDevelopRequest{}, 4, nullptr, s.stream), 96);
}

TEST(ModuleBundle, TheDevelopInformationArrivesAsTheFileHoldsIt)
{
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(plugIns(), "rawmod140", bundle), 0);
    ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "EC140"));
    const RawFile& f = rawFileOf(*smallProfile());
    BytesStream s(f.bytes);
    qllStatus st = 0;
    // The stream is opened here by hand before readInfo gets it, whereas create is handed its
    // stream without this step.
    s.stream->open(s.stream->context, 1, &st);
    auto info = std::make_unique<firstline::qlVKFdevelopInfo>();
    ASSERT_EQ(e.readInfo(s.stream, info.get()), 0);
    EXPECT_EQ(info->sensor.width, 96);
    EXPECT_EQ(info->decoder[2], 514u);
    EXPECT_NE(info->developTable[0], 312) << "still scrambled";
    // XOR with the same key undoes itself, so a stored value of 312 ^ key comes back as 312.
    EXPECT_EQ(uint16_t(info->developTable[0] ^ kEC140Profile.scrambleKey), 312);
}

TEST(ModuleBundle, WithoutTheParseLibraryBesideItCreationFailsWith98)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(ql::privateTempFolder()) / "lonely-plugins";
    fs::create_directories(folder);
    // The bundle is a folder, hence the recursive copy. Overwriting lets the copy succeed over
    // what an earlier run left behind when a failed assertion kept it from reaching remove_all.
    fs::copy(plugIns() + "/rawmod140.bundle", folder / "rawmod140.bundle",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenAtPath((folder / "rawmod140.bundle").string(), bundle), 0);
    ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "EC140"));
    BytesStream s(rawFileOf(*smallProfile()).bytes);
    qlcRawInfo* raw = nullptr;
    EXPECT_EQ(e.create(s.stream, &raw), 98);
    EXPECT_EQ(raw, nullptr);
    fs::remove_all(folder);
}

}  // namespace
