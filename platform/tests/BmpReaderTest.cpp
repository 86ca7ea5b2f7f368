// Our BMP reader on the kinds other programs write, and on headers that do not match the
// data they come with.
#include "ImageTestSupport.h"

#include "image/BmpFormat.h"
#include "image/ImageFile.h"

using namespace imagetest;
using namespace platform;

namespace {

class BmpReader : public ScratchTest {};

// Few colours, so that palette and 16-bit files hold it exactly.
RgbImage Blocks(int width, int height)
{
    static const uint8_t kColours[4][3] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}, {255, 0, 0}};
    RgbImage image;
    image.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(image.pixel(x, y), kColours[(x / 3 + y / 2) % 4], 3);
    return image;
}

std::vector<uint8_t> Encoded(const RgbImage& image)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeBmp(image, bytes).ok());
    return bytes;
}

void SetLE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST_F(BmpReader, KindsOtherProgramsWrite)
{
    if (!Convert())
        GTEST_SKIP() << "ImageMagick is not installed";
    const RgbImage source = Panorama(37, 11);
    struct Case {
        const char* name;
        const char* options;
        int bitsPerPixel;
        bool palette;
        bool fromSource = false;  // ImageMagick misreads this one: compare with the source
        int tolerance = 0;        // 5 and 6-bit samples widen to 8 bits by either rounding
    } cases[] = {
        {"1-bit", "-type Bilevel -colors 2 BMP3:", 1, true},
        {"4-bit", "-type Palette -colors 4 -depth 4 BMP3:", 4, true},
        {"8-bit", "-type Palette -colors 200 BMP3:", 8, true},
        {"8-bit run-length", "-type Palette -colors 200 -compress RLE BMP3:", 8, true},
        {"16-bit, masks left out", "-define bmp:subtype=RGB555 BMP3:", 16, false, true, 8},
        {"16-bit 565 in a version-5 header", "-define bmp:subtype=RGB565 BMP:", 16, false, false, 1},
        {"24-bit", "-type TrueColor BMP3:", 24, false},
        {"32-bit with alpha", "-alpha on -type TrueColorAlpha BMP:", 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string options = c.options;
        size_t colon = options.rfind(' ');
        std::string prefix = options.substr(colon + 1);
        std::string path = File(std::string(c.name) + ".bmp");
        ASSERT_TRUE(WriteWithImageMagick(source, path, options.substr(0, colon), prefix));
        ImageFile read;
        ImageStatus status = ReadImageFile(path, read);
        ASSERT_TRUE(status.ok()) << status.reason;
        // Fewer colours or bits than the source hold: ImageMagick's own reading is the truth.
        if (c.fromSource) {
            EXPECT_LE(MaxDifference(read.pixels, source), c.tolerance);
        } else {
            EXPECT_LE(MaxDifference(read.pixels, ReadWithImageMagick(path)), c.tolerance);
        }
        if (c.bitsPerPixel >= 24) {
            EXPECT_EQ(MaxDifference(read.pixels, source), 0);
        }
        EXPECT_EQ(read.depth.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(read.depth.palette, c.palette);
    }
}

TEST_F(BmpReader, TopDownRowsAndPackedDib)
{
    const RgbImage source = Blocks(5, 4);
    std::vector<uint8_t> file = Encoded(source);
    // Top-down: the same rows in the other order under a negative height.
    std::vector<uint8_t> topDown = file;
    const size_t stride = 16;
    for (int r = 0; r < 4; ++r)
        std::memcpy(&topDown[54 + r * stride], &file[54 + (3 - r) * stride], stride);
    SetLE32(topDown, 22, uint32_t(-4));
    ImageFile read;
    ASSERT_TRUE(DecodeBmp(topDown.data(), topDown.size(), read).ok());
    EXPECT_EQ(MaxDifference(read.pixels, source), 0);

    // A packed DIB is the file without its 14-byte file header.
    ImageFile packed;
    ASSERT_TRUE(DecodePackedDib(file.data() + 14, file.size() - 14, packed).ok());
    EXPECT_EQ(MaxDifference(packed.pixels, source), 0);
}

TEST_F(BmpReader, HeadersThatLieAreDamagedNotRead)
{
    const std::vector<uint8_t> good = Encoded(Blocks(40, 30));
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        ImageCode code;
    } cases[] = {
        {"cut in the pixels", [](auto& b) { b.resize(b.size() - 1); }, ImageCode::Damaged},
        {"cut in the header", [](auto& b) { b.resize(30); }, ImageCode::Damaged},
        {"height beyond the data", [](auto& b) { SetLE32(b, 22, 31); }, ImageCode::Damaged},
        {"absurd size", [](auto& b) { SetLE32(b, 18, 0x7FFFFFFF); SetLE32(b, 22, 0x7FFFFFFF); }, ImageCode::NoMemory},
        {"zero width", [](auto& b) { SetLE32(b, 18, 0); }, ImageCode::Damaged},
        {"pixel offset past the end", [](auto& b) { SetLE32(b, 10, 0xFFFFFFF0); }, ImageCode::Damaged},
        {"unknown header size", [](auto& b) { SetLE32(b, 14, 41); }, ImageCode::Damaged},
        {"odd bits a pixel", [](auto& b) { b[28] = 7; }, ImageCode::Damaged},
        {"palette larger than the depth", [](auto& b) { b[28] = 8; SetLE32(b, 46, 300); }, ImageCode::Damaged},
        {"palette past the end", [](auto& b) { b[28] = 8; SetLE32(b, 46, 256); b.resize(300); }, ImageCode::Damaged},
        {"JPEG inside", [](auto& b) { SetLE32(b, 30, 4); }, ImageCode::Unsupported},
        {"run-length at 24 bits", [](auto& b) { SetLE32(b, 30, 1); }, ImageCode::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        ImageFile read;
        ImageStatus status = DecodeBmp(bytes.data(), bytes.size(), read);
        EXPECT_EQ(status.code, c.code) << status.reason;
    }
}

TEST_F(BmpReader, RunLengthDataThatOverrunsStaysInside)
{
    // An 8-bit run-length picture of 4 x 2 whose runs claim far more than its rows.
    std::vector<uint8_t> b = {'B', 'M'};
    b.resize(54 + 4 * 256, 0);
    SetLE32(b, 10, 54 + 4 * 256);
    SetLE32(b, 14, 40);
    SetLE32(b, 18, 4);
    SetLE32(b, 22, 2);
    b[26] = 1, b[28] = 8;
    SetLE32(b, 30, 1);
    for (int i = 0; i < 256; ++i)
        b[54 + 4 * i] = b[54 + 4 * i + 1] = b[54 + 4 * i + 2] = uint8_t(i);
    const uint8_t runs[] = {255, 9, 0, 2, 200, 200, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1};
    b.insert(b.end(), std::begin(runs), std::end(runs));
    ImageFile read;
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), read).ok());
    EXPECT_EQ(read.pixels.width, 4);
    EXPECT_EQ(read.pixels.pixel(3, 1)[0], 9);  // the bottom row, filled by the first run

    // Cut before its end-of-picture mark, the same data is damaged.
    b.resize(b.size() - 12);
    EXPECT_EQ(DecodeBmp(b.data(), b.size(), read).code, ImageCode::Damaged);
}
