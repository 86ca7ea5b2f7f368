// Photographs given as JPEG files load into the very block their BMP files would: the
// same header, rows, padding and length, whatever block the memory hands out.
#include "dib/CDib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dib/DibPick.h"
#include "dib/JpegOriginal.h"
#include "dib/tests/DibTestSupport.h"
#include "GlobalMemory.h"
#include "image/ImageFile.h"
#include "threads/LinePool.h"

using namespace dibtest;

namespace {

platform::RgbImage Gradient(int width, int height)
{
    platform::RgbImage image;
    image.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image.pixel(x, y)[c] = uint8_t((x * (c + 1) + y * (3 - c) * 2) & 0xFF);
    return image;
}

std::string BlockBytes(unsigned long hDib)
{
    return std::string(static_cast<const char*>(GlobalLock(hDib)), GlobalSize(hDib));
}

class JpegOriginalTest : public ::testing::Test {
protected:
    TempFolder folder;

    // The JPEG of the picture, and a BMP file of what a decoder makes of it, written by
    // the image library's own BMP writer.
    void Write(int width, int height, std::string* jpeg, std::string* bmp)
    {
        *jpeg = folder.File("photo.jpg");
        *bmp = folder.File("photo.bmp");
        platform::WriteOptions options;
        options.jpegQuality = 85;
        ASSERT_TRUE(platform::WriteImageFile(*jpeg, platform::ImageFormat::Jpeg, Gradient(width, height), options).ok());
        platform::ImageFile decoded;
        ASSERT_TRUE(platform::ReadImageFile(*jpeg, decoded).ok());
        ASSERT_TRUE(platform::WriteImageFile(*bmp, platform::ImageFormat::Bmp, decoded.pixels).ok());
    }
};

TEST_F(JpegOriginalTest, LoadsAsItsBmpFileWould)
{
    // Widths that pad their rows by 0 to 3 bytes; the larger ones are large blocks,
    // which the memory hands out again after a first owner wrote all over them.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {301, 7}, {302, 5}, {303, 4}, {400, 3}, {1001, 500}, {1366, 769}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::string jpeg, bmp;
        Write(size.width, size.height, &jpeg, &bmp);
        CDib fromBmp;
        ASSERT_TRUE(fromBmp.LoadDIB(bmp.c_str()));
        const unsigned long length = GlobalSize(fromBmp.m_hDib);
        // A used block of about that size, every byte set, for the load to get back.
        const unsigned long used = GlobalAlloc(GMEM_MOVEABLE, length);
        ASSERT_NE(used, 0u);
        std::memset(GlobalLock(used), 0xA5, length);
        GlobalFree(used);

        CDib fromJpeg;
        ASSERT_TRUE(fromJpeg.LoadDIB(jpeg.c_str()));
        EXPECT_EQ(fromJpeg.m_dwWidth, fromBmp.m_dwWidth);
        EXPECT_EQ(fromJpeg.m_dwHeight, fromBmp.m_dwHeight);
        EXPECT_EQ(fromJpeg.m_dwBitsSize, fromBmp.m_dwBitsSize);
        EXPECT_EQ(fromJpeg.m_nBitsOffset, fromBmp.m_nBitsOffset);
        EXPECT_STREQ(fromJpeg.m_strPathName, jpeg.c_str());
        EXPECT_EQ(fromJpeg.m_lpbi, nullptr);
        EXPECT_TRUE(BlockBytes(fromJpeg.m_hDib) == BlockBytes(fromBmp.m_hDib));

        CDib headerOfBmp, headerOfJpeg;
        ASSERT_TRUE(headerOfBmp.LoadDIBHeader(bmp.c_str()));
        ASSERT_TRUE(headerOfJpeg.LoadDIBHeader(jpeg.c_str()));
        EXPECT_EQ(headerOfJpeg.GetDimensions(), headerOfBmp.GetDimensions());
        EXPECT_EQ(headerOfJpeg.m_nBitsOffset, headerOfBmp.m_nBitsOffset);
        EXPECT_TRUE(BlockBytes(headerOfJpeg.m_hDib) == BlockBytes(headerOfBmp.m_hDib));
    }
}

TEST_F(JpegOriginalTest, ADamagedJpegLoadsNothing)
{
    std::string jpeg, bmp;
    Write(64, 48, &jpeg, &bmp);
    const std::string whole = ReadFile(jpeg);
    const struct {
        const char* name;
        std::string bytes;
        bool headerReadable;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), true},
        {"start of image only", whole.substr(0, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(jpeg, c.bytes);
        CDib dib;
        EXPECT_FALSE(dib.LoadDIB(jpeg.c_str()));
        EXPECT_EQ(dib.m_hDib, 0u);
        CDib header;
        EXPECT_EQ(header.LoadDIBHeader(jpeg.c_str()), c.headerReadable);
    }
}

// Decoded through a pick of single pixels, a photograph comes out as the resize of its
// loaded picture does, block for block: enlarged both ways, or one way and reduced the
// other, small or tall enough to be decoded in bands, on one thread or on all.
TEST_F(JpegOriginalTest, APickedDecodeIsTheResizeOfTheLoadedPicture)
{
    const struct {
        int width, height, toWidth, toHeight;
    } cases[] = {{301, 7, 400, 9}, {640, 480, 828, 621}, {1366, 769, 1500, 1000}, {500, 400, 520, 300}};
    for (const int threads : {1, 0}) {
        platform::LinePool::SetThreadCount(threads);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " -> " +
                         std::to_string(c.toWidth) + " x " + std::to_string(c.toHeight) + ", threads " +
                         std::to_string(threads));
            std::string jpeg, bmp;
            Write(c.width, c.height, &jpeg, &bmp);
            DibPick pick;
            ASSERT_TRUE(SinglePixelPick(CSize(c.width, c.height), CSize(c.toWidth, c.toHeight), &pick));
            CDib original, resized, picked;
            ASSERT_TRUE(original.LoadDIB(jpeg.c_str()));
            ASSERT_TRUE(resized.Create(original, CSize(c.toWidth, c.toHeight)));
            ASSERT_TRUE(jpegoriginal::ReadDibPicked(jpeg.c_str(), c.width, c.height, pick, &picked));
            EXPECT_EQ(picked.GetDimensions(), CSize(c.toWidth, c.toHeight));
            EXPECT_TRUE(BlockBytes(picked.m_hDib) == BlockBytes(resized.m_hDib));
        }
    }
    platform::LinePool::SetThreadCount(0);
}

// A photograph of another size than the one expected, or one that cannot be decoded, gives
// no picked picture.
TEST_F(JpegOriginalTest, APickedDecodeOfAnotherSizeOrOfADamagedFileGivesNothing)
{
    std::string jpeg, bmp;
    Write(64, 48, &jpeg, &bmp);
    DibPick pick;
    ASSERT_TRUE(SinglePixelPick(CSize(64, 48), CSize(80, 60), &pick));
    CDib picked;
    EXPECT_FALSE(jpegoriginal::ReadDibPicked(jpeg.c_str(), 64, 49, pick, &picked));
    EXPECT_EQ(picked.m_hDib, 0u);
    const std::string whole = ReadFile(jpeg);
    WriteFile(jpeg, whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(jpegoriginal::ReadDibPicked(jpeg.c_str(), 64, 48, pick, &picked));
    EXPECT_EQ(picked.m_hDib, 0u);
}

}  // namespace
