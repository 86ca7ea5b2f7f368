// Developing an EC140 RAW file of the fixture kit with the EC140 module itself rather than its
// stand-in: 8- and 16-bit lines, JPEG and TIFF at full size show the file's scene, 16-bit lines
// hold the module's 16-bit samples, and the flash white balance the client sets reaches the module.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "Ec140CameraFile.h"
#include "ImageTools.h"
#include "PlugInFolder.h"
#include "RawFixtures.h"
#include "SceneComparison.h"
#include "devlibA.h"
#include "image/ImageFile.h"

namespace devtest {
namespace {

using CreateFn = int32_t (*)(qllStream*, qlDevRAWHandle*);
using ObjectFn = int32_t (*)(qlDevRAWHandle);
using DevelopExFn = int32_t (*)(qlDevRAWHandle, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*);
using SetValueFn = int32_t (*)(qlDevRAWHandle, uint32_t, intptr_t);
using ReflectFn = int32_t (*)(qlDevRAWHandle, uint32_t);

// The EC140's sensor, its picture 3072 x 2304.
const std::vector<uint16_t>& kSensor = rawtest::kEc140Sensor;
// A full picture has 3072 x 2304 x 3 = 21,233,664 samples, twice that many bytes in 16-bit lines.
constexpr uint32_t kWidth = 3072, kHeight = 2304;

// Keeps whatever is written, in one growing vector (whole pictures are tens of megabytes).
struct CollectingSink {
    // Only open, close and write are filled in and the rest stays zeroed, so this sink serves
    // plain sequential writing.
    qllStream record{};
    std::vector<uint8_t> bytes;
    CollectingSink()
    {
        // The callbacks have no captures and find the sink through this pointer, so the object
        // must stay at its address while the stream is in use.
        record.context = this;
        record.reserved2 = 2;
        record.progressMode = QLL_PROGRESS_NONE;
        record.open = [](void*, uint16_t, qllStatus* s) { *s = 0; };
        record.close = [](void*, qllStatus* s) { *s = 0; };
        // Appends the whole chunk and leaves *n as it came, since all of it was taken.
        record.write = [](void* c, const void* data, uint32_t* n, qllStatus* s) {
            auto& bytes = static_cast<CollectingSink*>(c)->bytes;
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + *n);
            *s = 0;
        };
    }
};

// The plug-in folder and the camera file are made once and shared. Each test opens its own stream
// and RAW object on them, so a white balance set in one test cannot carry over into another.
class ModuleDevelop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new PlugInFolder({"parselib", "codecA"});
        s_folder->AddBuilt("rawmod140");
        ASSERT_EQ(s_folder->Init(), 0);
        qltest::MosaicOptions mosaic = rawtest::ec140Mosaic(kSensor);
        mosaic.exposure = 0.35;
        mosaic.crosstalk = 0.2;
        s_file = new qltest::Bytes(rawtest::ec140CameraFile(rawtest::ec140FileLayout(kSensor), mosaic));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        delete s_file;
    }
    void SetUp() override
    {
        // Held as a member so that the stream lives as long as the RAW object made from it.
        m_file = std::make_unique<MemStream>(*s_file);
        ASSERT_EQ(s_folder->Function<CreateFn>("QLDevelopCreateRAWObject")(m_file->get(), &m_raw), 0);
    }
    // Runs before the fixture's members are destroyed, so the handle goes before the stream it was
    // created on.
    void TearDown() override { s_folder->Function<ObjectFn>("QLDevelopDisposeRAWObject")(m_raw); }

    // The whole picture in `format`, with the status of the develop.
    int32_t Develop(uint8_t format, std::vector<uint8_t>& bytes, qlDevT_Dimension& region) const
    {
        CollectingSink out;
        // Cleared first, so that a size found there afterwards was put there by this develop.
        region = {};
        const int32_t status = s_folder->Function<DevelopExFn>("QLDevelopEx")(m_raw, 0, format, &region, &out.record);
        // Handed over whatever the status, so a failed develop can leave partial output; callers
        // check the status first.
        bytes = std::move(out.bytes);
        return status;
    }
    // Takes its numbers from the same sensor table as the camera file, so the patches are sought
    // where that file has them.
    static qltest::SceneFrame Frame() { return {kSensor[1], kSensor[2], kSensor[5], kSensor[6], int(kWidth), int(kHeight), 1.0}; }

    static inline PlugInFolder* s_folder = nullptr;
    static inline qltest::Bytes* s_file = nullptr;
    std::unique_ptr<MemStream> m_file;
    qlDevRAWHandle m_raw = nullptr;
};

// A developed file's picture read by the platform's own readers, as RGB.
Rgb ReadImage(const std::vector<uint8_t>& bytes, const Scratch& scratch)
{
    // The name has no extension and is used again for each format, so the reader has to go by the
    // content.
    const std::string path = scratch.File("developed");
    WriteFileBytes(path, bytes);
    platform::ImageFile file;
    Rgb image;
    // An unreadable file gives an empty image, which the caller's sample count then catches.
    if (!platform::ReadImageFile(path, file).ok())
        return image;
    // Only the bytes are filled; width and height stay 0, so at() is of no use on this result.
    image.bytes.resize(file.pixels.bgr.size());
    // Swaps blue and red. The i + 2 bound keeps an incomplete last pixel from being read past its
    // end.
    for (size_t i = 0; i + 2 < image.bytes.size(); i += 3) {
        image.bytes[i] = file.pixels.bgr[i + 2];
        image.bytes[i + 1] = file.pixels.bgr[i + 1];
        image.bytes[i + 2] = file.pixels.bgr[i];
    }
    return image;
}

// RGB samples of a developed picture, widened to 16 bits.
std::vector<uint16_t> Samples(uint8_t format, const std::vector<uint8_t>& bytes, const Scratch& scratch)
{
    std::vector<uint16_t> samples;
    // Format 7 already holds 16-bit samples in host order, so they are copied as they are.
    if (format == 7) {
        samples.resize(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    const Rgb image = format == 4 ? Rgb{kWidth, kHeight, bytes} : ReadImage(bytes, scratch);
    // Multiplying by 257 repeats the byte in both halves: 0xAB becomes 0xABAB and 255 becomes
    // 65535, so the same limits suit both depths.
    for (uint8_t v : image.bytes)
        samples.push_back(uint16_t(v * 257));
    return samples;
}

TEST_F(ModuleDevelop, LinesJpegAndTiffAtFullSizeShowTheScene)
{
    Scratch scratch;
    for (uint8_t format : {uint8_t{4}, uint8_t{7}, uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(int(format));
        std::vector<uint8_t> bytes;
        qlDevT_Dimension region;
        ASSERT_EQ(Develop(format, bytes, region), 0);
        EXPECT_EQ(region.width, int32_t(kWidth));
        EXPECT_EQ(region.height, int32_t(kHeight));
        const std::vector<uint16_t> rgb = Samples(format, bytes, scratch);
        // Fatal, because the patch means below look samples up by position.
        ASSERT_EQ(rgb.size(), size_t(kWidth) * kHeight * 3);
        const std::array<double, 3> grey = qltest::scenePatchMean(rgb, Frame(), 4);
        const std::array<double, 3> white = qltest::scenePatchMean(rgb, Frame(), 5);
        const std::array<double, 3> red = qltest::scenePatchMean(rgb, Frame(), 0);
        // Red and blue must lie within 3 percent of green, so a colour cast on the grey patch
        // fails.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(grey[size_t(c)] / grey[1], 1.0, 0.03) << c;
        EXPECT_GT(white[1], grey[1] * 1.15);
        EXPECT_LT(white[1], 65000) << "the white is not clipped";
        EXPECT_GT(red[0], red[1] * 1.2) << "the red patch is red";
        // An 8-bit sample widened by 257 has equal halves. Evenly spread 16-bit samples match by
        // chance about once in 256, so asking for more than half to differ leaves ample room.
        if (format == 7) {
            size_t apart = 0;
            for (uint16_t v : rgb)
                apart += (v >> 8) != (v & 0xff);
            EXPECT_GT(apart, rgb.size() / 2) << "the module's own 16-bit samples, not 8-bit ones doubled";
        }
    }
}

TEST_F(ModuleDevelop, TheFlashWhiteBalanceReachesTheModule)
{
    std::vector<uint8_t> asShot, flash;
    qlDevT_Dimension region;
    ASSERT_EQ(Develop(4, asShot, region), 0);
    ASSERT_EQ(s_folder->Function<SetValueFn>("QLDevelopSetParamValue")(m_raw, 0x1001, 5), 0);
    // Comes between setting the value and developing again; the order is set, reflect, develop.
    ASSERT_EQ(s_folder->Function<ReflectFn>("QLDevelopReflectParamValues")(m_raw, 0), 0);
    ASSERT_EQ(Develop(4, flash, region), 0);
    // Equal sizes come first, so that the difference below lies in the pixels and not in a cut-off
    // picture.
    ASSERT_EQ(flash.size(), asShot.size());
    EXPECT_NE(flash, asShot);
}

}  // namespace
}  // namespace devtest
