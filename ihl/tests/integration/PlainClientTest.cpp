// The library as a plain client meets it: a copy of the application's install tree, the library
// opened with dlopen from its plug-ins folder, its exports looked up by name and called with
// file references made by the public header's helper on the kit's camera files.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "InstalledModes.h"
#include "RoadCodecs.h"
#include "ihlImageHandling.h"
#include "temp/qlTempFiles.h"

namespace {

namespace fs = std::filesystem;

class PlainClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_tree = ql::privateTempFolder() + "/installed";
        fs::remove_all(s_tree);
        fs::create_directories(s_tree);
        // The tree but its programs: a client is a program of its own.
        const fs::path installed = fs::path(IHL_PLUGINS_DIR).parent_path();
        for (const auto& entry : fs::directory_iterator(installed))
            if (entry.path().filename() != "bin")
                fs::copy(entry.path(), s_tree / entry.path().filename(), fs::copy_options::recursive);
        qltest::SettleInstalledModes(s_tree);
        s_library = dlopen((s_tree / "PlugIns/orvanIHL.bundle/orvanIHL.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    static void TearDownTestSuite()
    {
        // The library stays loaded: the develop libraries it started keep their modules open.
        fs::remove_all(s_tree);
    }
    void SetUp() override
    {
        ASSERT_NE(s_library, nullptr) << dlerror();
        ASSERT_EQ(call<IHL_StartImageHandlingLibraryProc>("IHL_StartImageHandlingLibrary")(), 0);
    }
    void TearDown() override { call<IHL_EndImageHandlingLibraryProc>("IHL_EndImageHandlingLibrary")(); }

    template <class F>
    static F call(const char* name)
    {
        return reinterpret_cast<F>(dlsym(s_library, name));
    }
    // The codec's kit file on disk, as a client finds it in a folder of photographs.
    static std::string fileOf(const ihltest::RoadCodec& codec)
    {
        const std::string path = ql::privateTempFolder() + "/" + codec.name + ".vkf";
        const qltest::Bytes bytes = ihltest::RoadFile(codec);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }
    static uint32_t sourceKind(const FSRef& file)
    {
        uint32_t kind = 99;
        EXPECT_EQ(call<IHL_GetImageSourceKindFromFileProc>("IHL_GetImageSourceKindFromFile")(&file, &kind), 0);
        return kind;
    }

    static fs::path s_tree;
    static void* s_library;
};
fs::path PlainClient::s_tree;
void* PlainClient::s_library = nullptr;

TEST_F(PlainClient, EveryCameraFileIsAFirstLineCameraImageBeforeAndAfterItIsOpened)
{
    for (const ihltest::RoadCodec& codec : ihltest::RoadCodecs()) {
        SCOPED_TRACE(codec.name);
        const std::string path = fileOf(codec);
        FSRef file{};
        ASSERT_EQ(ihl_MakeFileRef(path.c_str(), &file), 0);
        EXPECT_EQ(sourceKind(file), 2u);
        uintptr_t image = 0;
        ASSERT_EQ(call<IHL_CreateImageObjectFromFileProc>("IHL_CreateImageObjectFromFile")(&file, nullptr, &image), 0);
        uint8_t record[64] = {};
        uint32_t size = sizeof record;
        ASSERT_EQ(call<IHL_GetPropertyProc>("IHL_GetProperty")(image, IHL_PROP_MODEL_ID, &size, record), 0);
        uint32_t modelId = 0;
        std::memcpy(&modelId, record + 6, sizeof modelId);
        EXPECT_EQ(modelId, codec.modelId);
        EXPECT_EQ(sourceKind(file), 2u);
        EXPECT_EQ(call<IHL_DisposeImageObjectProc>("IHL_DisposeImageObject")(image), 0);
        fs::remove(path);
    }
}

TEST_F(PlainClient, APhotographOfAnotherMakerAndAFileOfNoImageAreNeither)
{
    const std::string text = ql::privateTempFolder() + "/notes.txt";
    std::ofstream(text) << "not a picture";
    FSRef file{};
    ASSERT_EQ(ihl_MakeFileRef(text.c_str(), &file), 0);
    EXPECT_EQ(sourceKind(file), 0u);
    const std::string photo = std::string(IHL_SHARED_PHOTOS) + "/row_glacierpoint/IMG_0489.JPG";
    if (ihl_MakeFileRef(photo.c_str(), &file) == 0) {
        EXPECT_EQ(sourceKind(file), 0u);
    }
    fs::remove(text);
}

}  // namespace
