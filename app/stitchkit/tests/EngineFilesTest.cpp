// The engine's BMP files written as the rows come: the bytes of the format's own writer, and the
// target replaced only by a complete file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ByteWriter.h"
#include "EngineFiles.h"
#include "image/BmpFormat.h"

namespace fs = std::filesystem;

namespace {

// Bytes wrap at 256. With i * 7 alone, byte 256 would repeat byte 0; adding i / 5 makes it 51
// instead, so a misplaced row or band is less likely to match by chance.
platform::RgbImage Pattern(int width, int height)
{
    platform::RgbImage image;
    image.Resize(width, height);
    for (size_t i = 0; i < image.bgr.size(); ++i)
        image.bgr[i] = uint8_t(i * 7 + i / 5);
    return image;
}

class StitchEngineFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at once out of each other's directory.
        // Clearing it first matters because a later test counts the entries in it.
        dir = fs::temp_directory_path() / ("engine-files-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Made from an image in memory or row by row in place, the file is the same.
TEST_F(StitchEngineFiles, AreTheBmpWritersBytes)
{
    // The last size's rows go out in several bands, the last of them short.
    struct Size {
        // Widths 1 to 4 make rows of 3, 6, 9 and 12 bytes, which need 1, 2, 3 and 0 bytes of
        // padding to reach a multiple of four.
        int width, height;
    } sizes[] = {{1, 7}, {2, 7}, {3, 7}, {4, 7}, {333, 7}, {2001, 53}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.width);
        const platform::RgbImage image = Pattern(size.width, size.height);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::EncodeBmp(image, bytes).ok());
        const std::string expected(bytes.begin(), bytes.end());

        const fs::path streamed = dir / "streamed.DIB";
        ASSERT_TRUE(stitchkit::WriteEngineBmp(image, streamed.string()));
        EXPECT_TRUE(qltest::readFileText(streamed) == expected);

        const fs::path mapped = dir / "mapped.DIB";
        stitchkit::EngineBmpFile file(mapped.string());
        ASSERT_TRUE(file.Start(image.width, image.height));
        // Only the pixel bytes are copied, so the comparison below also checks the padding, which
        // this loop never writes.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(file.Row(y), image.row(y), size_t(image.width) * 3);
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(qltest::readFileText(mapped) == expected);
    }
}

TEST_F(StitchEngineFiles, ReplaceTheTargetOnlyWhenCommitted)
{
    const fs::path path = dir / "photo.DIB";
    // The unnamed stream closes at the end of the statement, so the old content is on disk before
    // the next step.
    std::ofstream(path, std::ios::binary) << "old";
    {
        // Leaving this scope destroys the file uncommitted; the checks after it rely on that.
        stitchkit::EngineBmpFile abandoned(path.string());
        ASSERT_TRUE(abandoned.Start(10, 10));
        abandoned.Row(0)[0] = 1;
    }
    EXPECT_EQ(qltest::readFileText(path), "old");
    // One entry means that only the target remains, with no partial file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    stitchkit::EngineBmpFile empty(path.string());
    EXPECT_FALSE(empty.Start(0, 10));
    EXPECT_FALSE(empty.Commit());
    EXPECT_FALSE(stitchkit::WriteEngineBmp(platform::RgbImage{}, path.string()));
    EXPECT_EQ(qltest::readFileText(path), "old");

    stitchkit::EngineBmpFile file(path.string());
    ASSERT_TRUE(file.Start(5, 2));
    EXPECT_EQ(file.Width(), 5);
    EXPECT_EQ(file.Height(), 2);
    ASSERT_TRUE(file.Commit());
    // Five pixels take 15 bytes, padded to 16, in each of two rows.
    EXPECT_EQ(qltest::readFileText(path).size(), platform::kBmpHeadBytes + 2 * 16);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
