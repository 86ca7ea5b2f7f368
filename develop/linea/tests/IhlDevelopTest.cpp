// Through the image handling library's develop export: a client opens a camera file and has it
// developed, with this library, the real parse library and codec, and the module stand-ins in
// one plug-ins folder.
#include <gtest/gtest.h>

#include "ImageTools.h"
#include "JpegWriter.h"
#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "ihlDevelopApi.h"
#include "ihlImageHandling.h"
#include "image/ImageFile.h"

namespace devtest {
namespace {

using DevelopFn = int32_t (*)(uintptr_t, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*);

class IhlDevelop : public ::testing::Test {
protected:
    IhlDevelop() : m_folder(WithIhl()) {}
    static std::vector<std::string> WithIhl()
    {
        std::vector<std::string> bundles = PlugInFolder::Everything();
        bundles.push_back("orvanIHL");
        return bundles;
    }
    void SetUp() override
    {
        ASSERT_EQ(platform::Bundle::OpenAtPath(m_folder.Path() + "/orvanIHL.bundle", m_ihl), 0);
        ASSERT_EQ(m_ihl.Load(), 0);
        ASSERT_EQ(Fn<IHL_StartImageHandlingLibraryProc>("IHL_StartImageHandlingLibrary")(), 0);
    }
    void TearDown() override
    {
        if (m_handle != 0)
            Fn<IHL_DisposeImageObjectProc>("IHL_DisposeImageObject")(m_handle);
        Fn<IHL_EndImageHandlingLibraryProc>("IHL_EndImageHandlingLibrary")();
    }
    template <class F>
    F Fn(const char* name)
    {
        return reinterpret_cast<F>(m_ihl.GetFunction(name));
    }
    uintptr_t Open(const qltest::Bytes& bytes)
    {
        m_file = std::make_unique<MemStream>(bytes);
        EXPECT_EQ(Fn<IHL_CreateImageObjectProc>("IHL_CreateImageObject")(m_file->get(), nullptr, &m_handle), 0);
        return m_handle;
    }
    // The output as a picture, read by the platform's readers.
    platform::RgbImage Picture(const MemStream& out)
    {
        const std::string path = m_scratch.File("developed");
        WriteFileBytes(path, out.Bytes());
        platform::ImageFile file;
        EXPECT_TRUE(platform::ReadImageFile(path, file).ok());
        return file.pixels;
    }

    PlugInFolder m_folder;
    platform::Bundle m_ihl;
    std::unique_ptr<MemStream> m_file;
    uintptr_t m_handle = 0;
    Scratch m_scratch;
};

TEST_F(IhlDevelop, RawFileDevelopsThroughItsModule)
{
    const uintptr_t image = Open(HeapRawFile({.modelId = 0x01390000}));
    ModuleScript module = m_folder.Module("rawmod139");
    module.Reset();
    MemStream out;
    qlDevT_Dimension d{};
    ASSERT_EQ(Fn<DevelopFn>("IHL_Develop")(image, IHL_DEVELOP_FULL, IHL_KIND_BMP, &d, out.get()), 0);
    EXPECT_EQ(module.Calls(ModuleScript::kDevelop), 1u);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    const platform::RgbImage picture = Picture(out);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    // The stand-in's gradient (bytes blue, green, red): red across, green down, blue fixed.
    EXPECT_EQ(picture.pixel(0, 0)[0], 100);
    EXPECT_EQ(picture.pixel(639, 0)[2], 255);
    EXPECT_EQ(picture.pixel(0, 479)[1], 255);
}

TEST_F(IhlDevelop, RawFileThumbnailIsTheCamerasOwn)
{
    RawFileFacts facts{.modelId = 0x01210000};
    facts.thumbnailJpegWidth = 160;
    facts.thumbnailJpegHeight = 120;
    const uintptr_t image = Open(HeapRawFile(facts));
    MemStream out;
    qlDevT_Dimension d{};
    ASSERT_EQ(Fn<DevelopFn>("IHL_Develop")(image, IHL_DEVELOP_THUMBNAIL, IHL_KIND_PIXELS, &d, out.get()), 0);
    EXPECT_EQ(d.width, 160);
    EXPECT_EQ(d.height, 120);
    EXPECT_EQ(d.right, 159);
    EXPECT_EQ(out.Bytes().size(), 160u * 120 * 3);
}

TEST_F(IhlDevelop, JpegPhotographBecomesABmp)
{
    const qltest::Bytes jpeg = qltest::encodeJpeg(48, 32, 3, true);
    const uintptr_t image = Open(jpeg);
    MemStream out;
    ASSERT_EQ(Fn<DevelopFn>("IHL_Develop")(image, IHL_DEVELOP_FULL, IHL_KIND_BMP, nullptr, out.get()), 0);
    const platform::RgbImage picture = Picture(out);
    MemStream original(jpeg);
    const platform::RgbImage decoded = Picture(original);
    ASSERT_EQ(picture.width, 48);
    ASSERT_EQ(picture.height, 32);
    int worst = 0;
    for (size_t i = 0; i < picture.bgr.size(); ++i)
        worst = std::max(worst, std::abs(int(picture.bgr[i]) - int(decoded.bgr[i])));
    EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace devtest
