// The banded JPEG writer against libjpeg used directly: a file of several bands must be
// the very file one encoder writes with a restart at every band, decode to the pixels of
// a file without restarts, and come out the same on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ByteWriter.h"
#include "ImageTestSupport.h"
#include "image/JpegBands.h"
#include "image/JpegFormat.h"

namespace {

using imagetest::ScratchTest;
using platform::RgbImage;

// One encoder over the whole picture, restarting every `interval` blocks of 16 x 16.
std::vector<uint8_t> EncodeWithRestarts(const RgbImage& image, int quality, unsigned interval,
                                        const std::vector<uint8_t>& app1)
{
    return imagetest::LibjpegEncode(
        image, quality, [&](jpeg_compress_struct& info) { info.restart_interval = interval; },
        [&](jpeg_compress_struct& info) {
            jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
        });
}

RgbImage Decode(const std::vector<uint8_t>& stream)
{
    jpeg_decompress_struct info;
    imagetest::detail::LibjpegJump errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = imagetest::detail::LibjpegJumpOut;
    RgbImage image;
    if (setjmp(errors.buffer)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), (unsigned long)stream.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    image.Resize(int(info.output_width), int(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.row(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

class JpegBands : public ScratchTest {};

// Wide enough that a band is a few rows of blocks; heights that end on a block row and
// that end inside one, widths that do and do not fill their last block.
TEST_F(JpegBands, EqualOneEncoderWithARestartAtEveryBand)
{
    const std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
    const struct Case {
        int width, height, quality;
    } cases[] = {{16000, 320, 90}, {16003, 301, 75}, {12345, 500, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const RgbImage image = imagetest::Panorama(c.width, c.height);
        const int bandRows = platform::JpegBandRows(c.width, c.height);
        ASSERT_EQ(bandRows % 16, 0);
        ASSERT_LT(bandRows, c.height) << "the case must make several bands";
        const unsigned interval = unsigned((c.width + 15) / 16 * (bandRows / 16));
        ASSERT_LE(interval, 65535u);
        const std::vector<uint8_t> expected = EncodeWithRestarts(image, c.quality, interval, exif);
        ASSERT_FALSE(expected.empty());

        platform::WriteOptions options;
        options.jpegQuality = c.quality;
        options.jpegSegments.push_back({uint8_t(0xE1), exif});
        const platform::RgbImageBands bands(image);
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            const std::string path = File("banded.jpg");
            ASSERT_TRUE(platform::WriteJpegBands(path, bands, options, threads).ok());
            EXPECT_TRUE(qltest::readFileBytes(path) == expected);
        }
        // The same rows stored from the bottom up, as a DIB holds them, padded rows.
        const size_t stride = (size_t(c.width) * 3 + 3) / 4 * 4;
        std::vector<uint8_t> dib(stride * size_t(c.height));
        for (int y = 0; y < c.height; ++y)
            std::copy_n(image.row(y), size_t(c.width) * 3, dib.data() + size_t(c.height - 1 - y) * stride);
        ASSERT_TRUE(platform::WriteJpegBands(File("dib.jpg"),
                                             platform::BottomUpBands(dib.data(), stride, c.width, c.height),
                                             options, 3).ok());
        EXPECT_TRUE(qltest::readFileBytes(File("dib.jpg")) == expected);
        // Restarts change the stream, never the picture.
        const std::string plain = File("plain.jpg");
        ASSERT_TRUE(platform::WriteJpeg(plain, image, options).ok());
        const RgbImage a = Decode(qltest::readFileBytes(File("banded.jpg"))), b = Decode(qltest::readFileBytes(plain));
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a.bgr == b.bgr);
    }
}

// A panorama of a few megapixels is cut into enough bands for every core, a large one
// into bands of at most 4 MB; tiny bands, whose encoders cost more to set up than they
// save, are not made.
TEST(JpegBandRows, KeepEveryCoreBusyWithinBounds)
{
    const struct Case {
        int width, height, leastBands;
    } cases[] = {{3843, 666, 8}, {9970, 1325, 8}, {37345, 1450, 16}, {22515, 3495, 16}, {1000, 1000, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const int rows = platform::JpegBandRows(c.width, c.height);
        const size_t blockRowBytes = size_t(c.width) * 3 * 16;
        const size_t bandBytes = blockRowBytes * size_t(rows / 16);
        EXPECT_EQ(rows % 16, 0);
        EXPECT_GE((c.height + rows - 1) / rows, c.leastBands);
        EXPECT_LE(bandBytes, platform::kJpegBandBytes);
        // Whole rows of blocks: short of the least by less than one.
        EXPECT_GT(bandBytes + blockRowBytes, platform::kJpegLeastBandBytes);
    }
    // Below a quarter megabyte the whole picture is one band.
    EXPECT_GE(platform::JpegBandRows(300, 250), 250);
}

TEST_F(JpegBands, APictureOfOneBandIsWrittenWithoutRestarts)
{
    const RgbImage image = imagetest::Panorama(300, 200);
    ASSERT_GE(platform::JpegBandRows(image.width, image.height), image.height);
    platform::WriteOptions options;
    options.jpegQuality = 85;
    ASSERT_TRUE(platform::WriteJpegBands(File("banded.jpg"), platform::RgbImageBands(image), options, 4).ok());
    ASSERT_TRUE(platform::WriteJpeg(File("plain.jpg"), image, options).ok());
    EXPECT_TRUE(qltest::readFileBytes(File("banded.jpg")) == qltest::readFileBytes(File("plain.jpg")));
}

// A band that cannot be read, or progress that says stop, fails the write; the caller
// throws the partial file away.
TEST_F(JpegBands, RowsThatRunOutAndAStopFailTheWrite)
{
    const RgbImage image = imagetest::Panorama(16000, 400);
    class RunsDry : public platform::RgbImageBands {
    public:
        using RgbImageBands::RgbImageBands;
        bool ReadBand(int first, int count, std::vector<uint8_t>& buffer,
                      std::vector<const uint8_t*>& rows) const override
        {
            return first < 200 && RgbImageBands::ReadBand(first, count, buffer, rows);
        }
    };
    platform::WriteOptions options;
    options.jpegQuality = 90;
    const platform::ImageStatus dry = platform::WriteJpegBands(File("dry.jpg"), RunsDry(image), options, 4);
    EXPECT_EQ(dry.code, platform::ImageCode::WriteFailed);

    std::vector<int> reported;
    const platform::ImageStatus stopped = platform::WriteJpegBands(
        File("stopped.jpg"), platform::RgbImageBands(image), options, 4, [&](int rows) {
            reported.push_back(rows);
            return rows < 150;
        });
    EXPECT_EQ(stopped.code, platform::ImageCode::WriteFailed);
    ASSERT_FALSE(reported.empty());
    EXPECT_GE(reported.back(), 150);
    EXPECT_LT(reported.back(), image.height);
    for (size_t i = 1; i < reported.size(); ++i)
        EXPECT_GT(reported[i], reported[i - 1]);
}

// A full disk fails the write with its reason, whichever thread wrote the band that
// found it full.
TEST_F(JpegBands, AFullDiskIsReportedWithItsReason)
{
    const RgbImage image = imagetest::Panorama(16000, 400);
    platform::WriteOptions options;
    options.jpegQuality = 90;
    for (int threads : {1, 8}) {
        const platform::ImageStatus full =
            platform::WriteJpegBands("/dev/full", platform::RgbImageBands(image), options, threads);
        EXPECT_EQ(full.code, platform::ImageCode::WriteFailed) << threads;
        EXPECT_EQ(full.systemError, ENOSPC) << threads;
    }
}

}  // namespace
