// The reduced copies the front ends hand the engine: proportional, so that the engine,
// which reads a copy as the photograph scaled by its width ratio, measures true angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "DibHeader.h"
#include "GlobalMemory.h"
#include "ReducedCopy.h"

using namespace stitchkit;

namespace {

// Blue holds the column and green the row, so a reduced pixel tells where its window lay.
platform::RgbImage Ramp(int width, int height)
{
    platform::RgbImage image;
    image.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 200;
        }
    return image;
}

platform::RgbImage Noise(int width, int height)
{
    platform::RgbImage image;
    image.Resize(width, height);
    std::mt19937 random(uint32_t(width * 7919 + height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                image.pixel(x, y)[k] = uint8_t(random());
    return image;
}

// The whole-number mean of channel k over the box, rounded down.
int BoxMean(const platform::RgbImage& image, int left, int top, int width, int height, int k)
{
    uint64_t sum = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            sum += image.pixel(x, y)[k];
    return int(sum / (uint64_t(width) * uint64_t(height)));
}

struct Dib {
    explicit Dib(unsigned long h) : handle(h) {}
    ~Dib() { GlobalFree(handle); }
    const BITMAPINFOHEADER& Header() const
    {
        return *static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle));
    }
    // Channel k of pixel (x, y), rows counted from the top of the picture.
    int At(int x, int y, int k) const
    {
        const BITMAPINFOHEADER& h = Header();
        const size_t stride = (size_t(h.biWidth) * 3 + 3) / 4 * 4;
        const auto* bits = reinterpret_cast<const uint8_t*>(&h + 1);
        return bits[size_t(h.biHeight - 1 - y) * stride + 3 * size_t(x) + size_t(k)];
    }
    unsigned long handle;
};

}  // namespace

TEST(StitchReducedCopy, EachPixelAveragesTheMiddleOfTheSpanItStandsFor)
{
    struct Case {
        int width, height, toWidth, toHeight;
    } cases[] = {{250, 200, 100, 80}, {240, 180, 100, 75}, {255, 255, 51, 17}, {101, 77, 100, 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.toWidth);
        Dib dib(ReduceToDib(Ramp(c.width, c.height), c.toWidth, c.toHeight));
        ASSERT_NE(dib.handle, 0u);
        EXPECT_EQ(dib.Header().biWidth, c.toWidth);
        EXPECT_EQ(dib.Header().biHeight, c.toHeight);
        EXPECT_EQ(dib.Header().biBitCount, 24);
        // Target pixel i covers source span [i, i + 1) x ratio; its centre, in source
        // pixel centres, is (i + 0.5) x ratio - 0.5. A ramp's box average is the value at
        // the window's centre, which lies within a pixel of it.
        const double rx = double(c.width) / c.toWidth, ry = double(c.height) / c.toHeight;
        for (int i = 0; i < c.toWidth; ++i)
            EXPECT_NEAR(dib.At(i, c.toHeight / 2, 0), (i + 0.5) * rx - 0.5, 1.0) << "column " << i;
        for (int j = 0; j < c.toHeight; ++j)
            EXPECT_NEAR(dib.At(c.toWidth / 2, j, 1), (j + 0.5) * ry - 0.5, 1.0) << "row " << j;
        EXPECT_EQ(dib.At(0, 0, 2), 200);
    }
}

TEST(StitchReducedCopy, ASinglePixelTargetAveragesTheWholeCentredSpan)
{
    Dib dib(ReduceToDib(Ramp(9, 5), 1, 1));
    ASSERT_NE(dib.handle, 0u);
    EXPECT_EQ(dib.At(0, 0, 0), 4);
    EXPECT_EQ(dib.At(0, 0, 1), 2);
}

TEST(StitchReducedCopy, EachPixelIsItsWindowsMeanRoundedDown)
{
    // Whole multiples of the target's size: every window is the block its pixel stands
    // for, the last one ending on the photo's last column and row.
    struct Case {
        int factor, toWidth, toHeight;
    } cases[] = {{3, 40, 30}, {5, 40, 30}, {7, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blocks of " << c.factor);
        const platform::RgbImage image = Noise(c.factor * c.toWidth, c.factor * c.toHeight);
        Dib dib(ReduceToDib(image, c.toWidth, c.toHeight));
        ASSERT_NE(dib.handle, 0u);
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(dib.At(x, y, k), BoxMean(image, c.factor * x, c.factor * y, c.factor, c.factor, k))
                        << x << "," << y << " channel " << k;
    }

    // One pixel: the whole of an odd-sized image.
    const platform::RgbImage whole = Noise(301, 201);
    Dib one(ReduceToDib(whole, 1, 1));
    ASSERT_NE(one.handle, 0u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(one.At(0, 0, k), BoxMean(whole, 0, 0, 301, 201, k)) << "channel " << k;
}

TEST(StitchReducedCopy, SumsJustShortOfTheNextMeanRoundDownForEveryWindowSize)
{
    // A single-pixel target of an odd-sized image: one window of width x height pixels,
    // from one pixel to more than 65535, where a mean is hardest to round down exactly.
    // Blue is 255 but for one 254, so its sum is one short of 255 per pixel; green is 255
    // throughout; red is noise.
    struct Size {
        int width, height;
    } sizes[] = {{1, 1}, {3, 3}, {3, 1}, {255, 255}, {255, 257}, {257, 257}, {301, 301}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        platform::RgbImage image = Noise(size.width, size.height);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                image.pixel(x, y)[0] = 255;
                image.pixel(x, y)[1] = 255;
            }
        image.pixel(size.width / 2, size.height / 2)[0] = 254;
        Dib dib(ReduceToDib(image, 1, 1));
        ASSERT_NE(dib.handle, 0u);
        EXPECT_EQ(dib.At(0, 0, 0), 254);
        EXPECT_EQ(dib.At(0, 0, 1), 255);
        EXPECT_EQ(dib.At(0, 0, 2), BoxMean(image, 0, 0, size.width, size.height, 2));
    }
}

TEST(StitchReducedCopy, EveryColumnOfRowsOfAnyLengthIsSummed)
{
    // A copy as wide as the photo and one pixel tall: every pixel is the mean of its whole
    // column. Rows of many lengths, so that the row passes' tails fall on every byte, and
    // columns short enough for 16-bit sums and too tall for them; pixels of 255 where
    // a sum would overflow soonest.
    const int widths[] = {1, 2, 5, 6, 11, 16, 17, 33};
    const int heights[] = {3, 255, 257, 259, 301};
    for (int width : widths)
        for (int height : heights) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            platform::RgbImage image = Noise(width, height);
            for (int y = 0; y < height; ++y)
                image.pixel(width - 1, y)[2] = 255;
            Dib dib(ReduceToDib(image, width, 1));
            ASSERT_NE(dib.handle, 0u);
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(dib.At(x, 0, k), BoxMean(image, x, 0, 1, height, k)) << x << " channel " << k;
        }
}

TEST(StitchReducedCopy, RowsHandedOverOneByOneFillWindowsThatShareRows)
{
    // Seven to five along each axis: windows of three starting at 0, 1, 2, 3 and 4, so a
    // row is in up to three windows at once.
    const platform::RgbImage image = Noise(7, 7);
    RowReducer reducer(7, 7, 5, 5);
    ASSERT_TRUE(reducer.ok());
    for (int y = 0; y < 6; ++y)
        reducer.Add(image.row(y));
    EXPECT_EQ(reducer.Take(), 0u) << "a row is missing";
    reducer.Add(image.row(6));
    reducer.Add(image.row(6));  // past the last row: left out
    Dib dib(reducer.Take());
    ASSERT_NE(dib.handle, 0u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(dib.At(x, y, k), BoxMean(image, x, y, 3, 3, k))
                    << x << "," << y << " channel " << k;
    EXPECT_EQ(reducer.Take(), 0u) << "handed over once";
    EXPECT_FALSE(RowReducer(7, 7, 8, 5).ok());
}

TEST(StitchReducedCopy, RefusesWhatItCannotReduce)
{
    const platform::RgbImage image = Ramp(20, 10);
    EXPECT_EQ(ReduceToDib(image, 21, 10), 0u);
    EXPECT_EQ(ReduceToDib(image, 20, 0), 0u);
    EXPECT_EQ(ReduceToDib(platform::RgbImage{}, 1, 1), 0u);
    EXPECT_EQ(CopyToDib(platform::RgbImage{}), 0u);
}

TEST(StitchReducedCopy, ACopyKeepsEveryPixelWithBottomUpRows)
{
    const platform::RgbImage image = Ramp(7, 5);
    for (unsigned long handle : {CopyToDib(image), ReduceToDib(image, 7, 5)}) {
        Dib dib(handle);
        ASSERT_NE(dib.handle, 0u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(dib.At(x, y, k), image.pixel(x, y)[k]);
        // Width 7 pads each row of 21 bytes to 24.
        EXPECT_GE(GlobalSize(dib.handle), sizeof(BITMAPINFOHEADER) + 5 * 24u);
    }
}

TEST(StitchReducedCopy, RowsInBandsMakeTheCopyOfRowsFromTheTop)
{
    // Windows cut by a band's end, windows across several bands, 32-bit column sums, a
    // picture shorter than one band, bands of one row and windows of one pixel.
    struct Case {
        int width, height, toWidth, toHeight, bandRows;
    } cases[] = {{640, 1100, 200, 150, 288}, {90, 100, 30, 33, 16}, {50, 40, 10, 4, 7},
                 {20, 600, 5, 1, 256},       {64, 100, 16, 25, 256}, {33, 65, 33, 65, 10},
                 {17, 30, 5, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.toWidth << "x"
                                        << c.toHeight << " in bands of " << c.bandRows);
        const platform::RgbImage image = Noise(c.width, c.height);
        Dib whole(ReduceToDib(image, c.toWidth, c.toHeight));
        ASSERT_NE(whole.handle, 0u);
        RowReducer reducer(c.width, c.height, c.toWidth, c.toHeight, c.bandRows);
        ASSERT_TRUE(reducer.ok());
        const int bands = (c.height + c.bandRows - 1) / c.bandRows;
        // A row of every band in turn, the last band first, as decoders at once may
        // hand them over; the first band's last row is held back.
        for (int k = 0; k < c.bandRows; ++k)
            for (int band = bands - 1; band >= 0; --band) {
                const int y = band * c.bandRows + k;
                if (y < c.height && y != std::min(c.bandRows, c.height) - 1)
                    reducer.Add(band, image.row(y));
            }
        EXPECT_EQ(reducer.Take(), 0u) << "a row is missing";
        reducer.Add(0, image.row(std::min(c.bandRows, c.height) - 1));
        Dib banded(reducer.Take());
        ASSERT_NE(banded.handle, 0u);
        ASSERT_EQ(GlobalSize(banded.handle), GlobalSize(whole.handle));
        EXPECT_EQ(std::memcmp(GlobalLock(banded.handle), GlobalLock(whole.handle), GlobalSize(whole.handle)), 0);
    }

    // Blocks of three cut by bands of sixteen rows: each pixel its block's mean.
    const platform::RgbImage image = Noise(90, 99);
    RowReducer reducer(90, 99, 30, 33, 16);
    for (int y = 0; y < 99; ++y)
        reducer.Add(y / 16, image.row(y));
    Dib dib(reducer.Take());
    ASSERT_NE(dib.handle, 0u);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 30; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(dib.At(x, y, k), BoxMean(image, 3 * x, 3 * y, 3, 3, k)) << x << "," << y << " channel " << k;
    EXPECT_FALSE(RowReducer(90, 99, 30, 33, 0).ok());
}
