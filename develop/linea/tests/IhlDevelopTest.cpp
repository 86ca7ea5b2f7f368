// Through the image handling library's develop export: a client opens a camera file and has it
// developed, with this library, the real parse library, codec and RAW modules in one plug-ins
// folder.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>

#include "IhlClient.h"
#include "ImageTools.h"
#include "JpegWriter.h"
#include "SceneComparison.h"
#include "ihlDevelopApi.h"
#include "image/ImageFile.h"

namespace devtest {
namespace {

using DevelopFn = int32_t (*)(uintptr_t, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*);

class IhlDevelop : public IhlClient {
protected:
    // The output as a picture, read by the platform's readers.
    platform::RgbImage Picture(const MemStream& out)
    {
        const std::string path = m_scratch.File("developed");
        WriteFileBytes(path, out.Bytes());
        platform::ImageFile file;
        EXPECT_TRUE(platform::ReadImageFile(path, file).ok());
        return file.pixels;
    }

    Scratch m_scratch;
};

// The EC139 module develops the kit's file at full size into a BMP: the scene's grey stays grey,
// its white is brighter and its red patch red.
TEST_F(IhlDevelop, RawFileDevelopsThroughItsModule)
{
    const ihltest::RoadCodec& ec139 = ihltest::RoadCodecs().at(1);
    ASSERT_STREQ(ec139.name, "EC139");
    const uintptr_t image = Open(KitFile(ec139.name));
    MemStream out;
    qlDevT_Dimension d{};
    ASSERT_EQ(Fn<DevelopFn>("IHL_Develop")(image, IHL_DEVELOP_FULL, IHL_KIND_BMP, &d, out.get()), 0);
    EXPECT_EQ(d.width, ec139.width);
    EXPECT_EQ(d.height, ec139.height);
    const platform::RgbImage picture = Picture(out);
    ASSERT_EQ(picture.width, ec139.width);
    ASSERT_EQ(picture.height, ec139.height);
    std::vector<uint16_t> rgb(picture.bgr.size());
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            rgb[i + c] = uint16_t(picture.bgr[i + 2 - c] * 257);
    const std::vector<uint16_t> sensor = ec139.sensor();
    const qltest::SceneFrame frame{sensor[1], sensor[2], sensor[5], sensor[6], ec139.width, ec139.height, 1.0};
    const std::array<double, 3> grey = qltest::scenePatchMean(rgb, frame, 4);
    const std::array<double, 3> white = qltest::scenePatchMean(rgb, frame, 5);
    const std::array<double, 3> red = qltest::scenePatchMean(rgb, frame, 0);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(grey[c] / grey[1], 1.0, 0.05) << c;
    EXPECT_GT(white[1], grey[1] * 1.15);
    EXPECT_GT(red[0], red[1] * 1.2);
}

TEST_F(IhlDevelop, RawFileThumbnailIsTheCamerasOwn)
{
    const uintptr_t image = Open(KitFile("EC121"));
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

namespace devtest {
namespace {

// The frame header of a JPEG saying another size, as a patched or damaged file has it.
qltest::Bytes WithDeclaredSize(qltest::Bytes jpeg, uint16_t width, uint16_t height)
{
    for (size_t at = 2; at + 9 < jpeg.size();) {
        if (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2) {
            jpeg[at + 5] = uint8_t(height >> 8), jpeg[at + 6] = uint8_t(height);
            jpeg[at + 7] = uint8_t(width >> 8), jpeg[at + 8] = uint8_t(width);
            return jpeg;
        }
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

uint64_t PeakResidentBytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

// A JPEG of a kilobyte or two whose frame header declares a large picture is refused through the
// whole stack without taking memory of the declared size: the peak of this process grows by far
// less than even the smallest of the declared pictures would need.
TEST_F(IhlDevelop, AJpegDeclaringAFrameItsDataCannotHoldIsRefused)
{
    const qltest::Bytes small = qltest::encodeJpeg(48, 32, 3, true);
    for (uint16_t side : {4000, 16000, 65500}) {
        SCOPED_TRACE(side);
        const uintptr_t image = Open(WithDeclaredSize(small, side, side));
        const uint64_t before = PeakResidentBytes();
        MemStream out;
        qlDevT_Dimension d{};
        EXPECT_NE(Fn<DevelopFn>("IHL_Develop")(image, IHL_DEVELOP_FULL, IHL_KIND_PIXELS, &d, out.get()), 0);
        EXPECT_LT(PeakResidentBytes() - before, uint64_t(64) << 20);
        EXPECT_EQ(out.Bytes().size(), 0u);
        Fn<IHL_DisposeImageObjectProc>("IHL_DisposeImageObject")(m_handle);
        m_handle = 0;
    }
}

}  // namespace
}  // namespace devtest
