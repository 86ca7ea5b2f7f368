// Which RAW module a client's file reaches, through the IHL_ calls alone and the real develop
// libraries of both camera lines: a first-line file of each codec the kit writes develops only
// through the module its model id names, and a second-line file of each model reaches its
// family's module and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "LibraryFolder.h"
#include "RoadCodecs.h"
#include "SecondLineRawFile.h"
#include "ihlDevelopApi.h"

namespace {

using ihltest::LibraryFolder;
using ihltest::RoadCodec;
using DevelopFn = decltype(&IHL_Develop);

// What a develop answers without the module: a file of the older modules' family gets no RAW
// object, since only the module can make one; the newer family's object is made without a module
// object and its develop finds no develop function.
constexpr int32_t kNoRawObject = 0x05000061, kNoModuleFunction = 0x0500000A;

struct FirstLineModule {
    std::string bundle;
    int32_t statusWithout;
};

// The first line's module of every model id it develops, written here from the camera list rather
// than taken from the develop library, so that a model id routed elsewhere shows.
const std::map<uint32_t, FirstLineModule>& firstLineModules()
{
    static const std::map<uint32_t, FirstLineModule> modules = {
        {0x04040000, {"rawmodP01", kNoRawObject}},       {0x03010000, {"rawmodP01", kNoRawObject}},
        {0x01100000, {"rawmodP02", kNoRawObject}},       {0x01110000, {"rawmodP02", kNoRawObject}},
        {0x01120000, {"rawmodP02", kNoRawObject}},       {0x01190000, {"rawmodP03", kNoRawObject}},
        {0x01210000, {"rawmodP03", kNoRawObject}},       {0x01310000, {"rawmodP04", kNoRawObject}},
        {0x01290000, {"rawmodP04", kNoRawObject}},       {0x01370000, {"rawmod137", kNoModuleFunction}},
        {0x01390000, {"rawmod139", kNoModuleFunction}},  {0x01380000, {"rawmod140", kNoModuleFunction}},
        {0x01400000, {"rawmod140", kNoModuleFunction}},  {0x02230000, {"rawmod223", kNoModuleFunction}},
    };
    return modules;
}

// The library started from a plug-ins folder of the given bundles.
class StartedFolder {
public:
    explicit StartedFolder(const std::vector<std::string>& bundles) : m_folder(bundles)
    {
        m_started = m_folder.Load() && m_folder.Ihl().Start() == 0;
    }
    ~StartedFolder()
    {
        if (m_started)
            m_folder.Ihl().End();
    }
    bool Started() const { return m_started; }
    LibraryFolder& Folder() { return m_folder; }

    // A file of the bytes opened as a client opens it; 0 when that fails.
    uintptr_t Open(const qltest::Bytes& bytes, const std::string& suffix)
    {
        const FSRef file = ihltest::FileRef(ihltest::WriteTempFile(bytes, suffix));
        uintptr_t image = 0;
        EXPECT_EQ(m_folder.Ihl().CreateImageObjectFromFile(&file, nullptr, &image), 0);
        return image;
    }
    struct Developed {
        int32_t status;
        qlDevT_Dimension dimension;
        std::vector<uint8_t> bytes;
    };
    Developed Develop(uintptr_t image, uint32_t type, qlDevT_Dimension region)
    {
        ihltest::Stream out(m_folder.Ihl(), {}, 1 << 20);
        Developed d{0, region, {}};
        d.status = m_folder.Function<DevelopFn>("IHL_Develop")(image, type, IHL_KIND_PIXELS, &d.dimension, out.get());
        d.bytes = out.Bytes();
        return d;
    }

private:
    LibraryFolder m_folder;
    bool m_started = false;
};

class FirstLineRouting : public ::testing::TestWithParam<RoadCodec> {};

// With the module its model id names taken out of the plug-ins folder, no other module takes the
// file: a model id routed to another module would develop here. (With every module in the folder
// the road test develops each file.)
TEST_P(FirstLineRouting, WithoutTheModuleItsModelIdNamesTheFileDoesNotDevelop)
{
    const RoadCodec& codec = GetParam();
    const auto named = firstLineModules().find(codec.modelId);
    ASSERT_NE(named, firstLineModules().end()) << "no module listed for model id " << std::hex << codec.modelId;
    const FirstLineModule& module = named->second;
    std::vector<std::string> bundles = ihltest::RoadBundles();
    ASSERT_EQ(std::erase(bundles, module.bundle), 1u) << module.bundle << " is not among the road's bundles";

    StartedFolder folder(bundles);
    ASSERT_TRUE(folder.Started());
    const uintptr_t image = folder.Open(ihltest::RoadFile(codec), ".VKF");
    ASSERT_NE(image, 0u);
    EXPECT_EQ(ihltest::ReadProperty(folder.Folder().Ihl(), image, IHL_PROP_MODEL_ID).U32(0), codec.modelId);
    const StartedFolder::Developed full = folder.Develop(image, IHL_DEVELOP_FULL, {});
    EXPECT_EQ(full.status, module.statusWithout) << "without " << module.bundle;
    EXPECT_TRUE(full.bytes.empty());
    folder.Folder().Ihl().DisposeImageObject(image);
}

INSTANTIATE_TEST_SUITE_P(Codecs, FirstLineRouting, ::testing::ValuesIn(ihltest::RoadCodecs()),
                         [](const ::testing::TestParamInfo<RoadCodec>& info) { return std::string(info.param.name); });

// The second line's families and the module of each, as the second line's camera list has them:
// a model of each family and sub-generation, and of each module of the newest family. A model id
// of neither kind of the second line's own (negative, or one of its two older ids) goes to the
// second line by its model name.
struct SecondLineModel {
    uint32_t modelId;
    const char* module;
    const char* name = "";
};
constexpr SecondLineModel kSecondLineModels[] = {
    {0x01140000, "rawmodT10"}, {0x80000001, "rawmodT2X"}, {0x01668000, "rawmodT31"}, {0x80000168, "rawmodT32"},
    {0x80000174, "rawmodT40"}, {0x80000188, "rawmodT41"}, {0x80000175, "rawmodT50"}, {0x80000189, "rawmodT60"},
    {0x80000213, "rawmodT70"}, {0x80000232, "rawmodT70"}, {0x80000234, "rawmodT71"}, {0x80000236, "rawmodT72"},
    {0x80000169, "rawmodJ10"}, {0x80000300, "rawmodJ10"}, {0x80000190, "rawmodJ11"}, {0x80000215, "rawmodJ12"},
    {0x80000176, "rawmodJ13"}, {0x80000254, "rawmodJ14"},
    {0x70333038, "rawmodT10", "Orvan Veyra 1"}, {0x7033304A, "rawmodT2X", "Orvan Veyra 3"},
    {0x00008000, "rawmodT31", "Orvan Veyra 6"},
};

// How many RAW objects a second-line module's stand-in has made, by bundle name.
std::map<std::string, uint32_t> createdObjects(LibraryFolder& folder)
{
    std::map<std::string, uint32_t> created;
    for (const std::string& module : ihltest::SecondLineModules()) {
        platform::Bundle bundle;
        auto* calls = platform::Bundle::OpenAtPath(folder.BundlePath(module), bundle) == 0
                          ? reinterpret_cast<uint32_t (*)(int32_t)>(bundle.GetFunction("RawModStandIn_Calls"))
                          : nullptr;
        created[module] = calls != nullptr ? calls(0) : 0;
    }
    return created;
}

// A region of a second-line file develops through its family's module (the stand-in's picture:
// red the column, green the row, blue 128), and no other module makes an object of the file.
// The second line's parse library is a stand-in that reads files of its own making, which the
// first line's does not recognise, and a file the first line does not recognise is never offered
// to the second: so the folder goes without the first line's parse library, and the second line
// reads every file.
TEST(SecondLineRouting, EachModelReachesItsFamilysModuleAndNoOther)
{
    std::vector<std::string> bundles = ihltest::RoadBundles();
    ASSERT_EQ(std::erase(bundles, "parselib"), 1u);
    StartedFolder folder(bundles);
    ASSERT_TRUE(folder.Started());
    for (const SecondLineModel& model : kSecondLineModels) {
        SCOPED_TRACE(::testing::Message() << std::hex << model.modelId << " " << model.module);
        const std::map<std::string, uint32_t> before = createdObjects(folder.Folder());
        qltest::SecondLineRawFile file = qltest::SecondLineCamera(model.modelId, 400, 300);
        std::copy_n(model.name, std::strlen(model.name), file.fullView.begin());  // the model name leads the record
        const uintptr_t image = folder.Open(file.Build(), ".VK2");
        ASSERT_NE(image, 0u);
        ihltest::Library& ihl = folder.Folder().Ihl();
        const ihltest::Property kind = ihltest::ReadProperty(ihl, image, IHL_PROP_IMAGE_KIND);
        ASSERT_EQ(kind.status, 0) << "the second line reads the file";
        EXPECT_EQ(kind.bytes.at(6), IHL_KIND_RAW_TIFF);
        EXPECT_EQ(ihltest::ReadProperty(ihl, image, IHL_PROP_MODEL_ID).U32(0), model.modelId);
        const StartedFolder::Developed region = folder.Develop(image, 2, {20, 119, 10, 59, 4096, 0, 0});
        ASSERT_EQ(region.status, 0);
        EXPECT_EQ(region.dimension.width, 100);
        EXPECT_EQ(region.dimension.height, 50);
        ASSERT_EQ(region.bytes.size(), 100u * 50 * 3);
        const uint8_t* pixel = &region.bytes[(size_t(3) * 100 + 7) * 3];
        EXPECT_EQ(pixel[0], 27);
        EXPECT_EQ(pixel[1], 13);
        EXPECT_EQ(pixel[2], 128);
        for (const auto& [module, count] : createdObjects(folder.Folder()))
            EXPECT_EQ(count - before.at(module), module == model.module ? 1u : 0u) << module;
        folder.Folder().Ihl().DisposeImageObject(image);
    }
}

}  // namespace
