// PICT pictures other programs write and damaged ones; the TIFF and JPEG readers' depth,
// orientation and segments.
#include "ImageTestSupport.h"

#include <tiffio.h>

#include "image/ImageFile.h"
#include "image/JpegFormat.h"
#include "image/Orientation.h"
#include "image/PackBits.h"
#include "image/PictFormat.h"

using namespace imagetest;
using namespace platform;

namespace {

// Checks the image readers and writers against files from three sources: this program's own
// encoder, libtiff called directly, and ImageMagick where it is installed. Pictures go through a
// scratch file or a byte vector, and the tests then compare pixels, reported depth and
// orientation, or the status code. Damaged input is made by spoiling a good encoding, so that the
// one change is what the reader has to notice. The PackBits test stands apart and needs no scratch
// files.
class ImageFormats : public ScratchTest {};

// A TIFF of one kind, written straight through libtiff.
void WriteTiffKind(const std::string& path, int bits, int samples, int photometric)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    const uint32_t width = 16, height = 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A colour map needs one entry for each value a sample can take, so 4 bits give 16 entries and
    // 8 bits give 256.
    std::vector<uint16_t> map(size_t(1) << bits);
    if (photometric == PHOTOMETRIC_PALETTE) {
        // Spreads the entries over the full 16-bit range: with 16 entries the step is 65535 / 15 =
        // 4369, and the last one lands on 65535.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 65535 / (map.size() - 1));
        // Red, green and blue share one ramp, so the palette holds nothing but greys. The depth
        // test still expects such a file to be reported as palette and not as grey.
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // The row length is in bytes: 16 pixels of one 4-bit sample take 8, and 16 pixels of three
    // 16-bit samples take 96.
    std::vector<uint8_t> row(width * samples * bits / 8, 0x5A);
    for (uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(tif, row.data(), y, 0);
    // Closing writes out the directory with the tags, so the file cannot be read before this.
    TIFFClose(tif);
}

}  // namespace

TEST_F(ImageFormats, PictsOtherProgramsWrite)
{
    if (!Convert())
        GTEST_SKIP() << "ImageMagick is not installed";
    // An odd width, so that rows do not end on a round number of pixels.
    const RgbImage source = Panorama(131, 20);
    struct Case {
        const char* name;
        const char* options;
        bool palette;
        int tolerance;  // colour tables hold 16-bit samples, which readers round apart
    } cases[] = {
        {"direct colour", "-type TrueColor", false, 0},
        {"palette", "-type Palette -colors 60", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = File(std::string(c.name) + ".pct");
        ASSERT_TRUE(WriteWithImageMagick(source, path, c.options, "PICT:"));
        ImageFile read;
        ImageStatus status = ReadImageFile(path, read);
        ASSERT_TRUE(status.ok()) << status.reason;
        EXPECT_EQ(read.format, ImageFormat::Pict);
        EXPECT_EQ(read.depth.palette, c.palette);
        // The yardstick is ImageMagick's own reading of the same file, not the source: cutting the
        // picture to 60 colours has already changed its pixels.
        EXPECT_LE(MaxDifference(read.pixels, ReadWithImageMagick(path)), c.tolerance);
    }
}

TEST_F(ImageFormats, OurPictureHoldsOneDirectBitsOpcode)
{
    const RgbImage source = Panorama(70, 3);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodePict(source, file).ok());
    ASSERT_GT(file.size(), 512u + 40);
    // A PICT file opens with 512 bytes that are not part of the picture; the offsets below count
    // from after them.
    EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 512, [](uint8_t b) { return b == 0; }));
    const uint8_t* pic = file.data() + 512;
    EXPECT_EQ(pic[6] << 8 | pic[7], 3);    // frame bottom
    EXPECT_EQ(pic[8] << 8 | pic[9], 70);   // frame right
    // The version opcode and its operand, which mark a version 2 picture. They follow the 2-byte
    // size and the 8-byte frame.
    EXPECT_EQ(pic[10] << 8 | pic[11], 0x0011);
    EXPECT_EQ(pic[12] << 8 | pic[13], 0x02FF);
    int directBits = 0;
    // Opcodes of a version 2 picture start on even offsets, hence the step of 2. Packed pixels can
    // hold the same two bytes by chance, so the count is checked as at least one and not as
    // exactly one.
    for (size_t i = 512; i + 1 < file.size(); i += 2)
        directBits += file[i] == 0x00 && file[i + 1] == 0x9A;
    EXPECT_GE(directBits, 1);
    EXPECT_EQ(file[file.size() - 2] << 8 | file[file.size() - 1], 0x00FF);  // end of picture
    // One-pixel rows are too short to pack and are stored as they are.
    RgbImage thin = Panorama(1, 5);
    // The vector still holds the first picture, so this also relies on EncodePict replacing what
    // it is given rather than adding to it.
    ASSERT_TRUE(EncodePict(thin, file).ok());
    ImageFile read;
    ASSERT_TRUE(DecodePict(file.data(), file.size(), read).ok());
    EXPECT_EQ(MaxDifference(read.pixels, thin), 0);
}

TEST_F(ImageFormats, DamagedPicturesAreRefused)
{
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodePict(Panorama(90, 20), good).ok());
    // The fixed offsets include the 512 leading bytes: 525 is the low byte of the version operand
    // at 12, and 518 and 519 are the frame's bottom, which leaves a frame of no height.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        ImageCode code;
    } cases[] = {
        {"cut in the pixels", [](auto& b) { b.resize(b.size() / 2); }, ImageCode::Damaged},
        {"cut before the end opcode", [](auto& b) { b.resize(b.size() - 2); }, ImageCode::Damaged},
        {"not version 2", [](auto& b) { b[525] = 0x01; }, ImageCode::Unsupported},
        {"empty frame", [](auto& b) { b[518] = b[519] = 0; }, ImageCode::Damaged},
        {"pixel map larger than its data", [](auto& b) {
             // The direct-bits map's bottom, after the opcode, base address and row bytes.
             for (size_t i = 512; i + 1 < b.size(); i += 2)
                 if (b[i] == 0x00 && b[i + 1] == 0x9A) {
                     b[i + 10] = 0x7F, b[i + 11] = 0xFF;
                     // Stops at the first match, since a later one may be pixel data and not an
                     // opcode.
                     break;
                 }
         }, ImageCode::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh copy, so damage does not add up from one case to the next.
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        ImageFile read;
        EXPECT_EQ(DecodePict(bytes.data(), bytes.size(), read).code, c.code);
    }
}

TEST(PackBits, RoundTripAndOverrun)
{
    std::vector<uint8_t> data = {1, 1, 1, 1, 2, 3, 4, 4, 5};
    // One PackBits packet covers at most 128 bytes, so the run of 300 has to be split, for
    // instance into 128 + 128 + 44. The bytes before it mix short runs with single values.
    data.insert(data.end(), 300, 9);
    std::vector<uint8_t> packed, back(data.size());
    PackBits(data.data(), data.size(), packed);
    EXPECT_LT(packed.size(), data.size());
    EXPECT_TRUE(UnpackBits(packed.data(), packed.size(), back.data(), back.size()));
    EXPECT_EQ(back, data);
    // A run that would write past the row is refused.
    std::vector<uint8_t> shorter(data.size() - 1);
    // The same packed data aimed at 308 bytes instead of 309: it is the last run that goes one
    // byte too far.
    EXPECT_FALSE(UnpackBits(packed.data(), packed.size(), shorter.data(), shorter.size()));
}

TEST_F(ImageFormats, TiffDepthAsTheFileCarriesIt)
{
    // The expected depth is bits times samples, so three samples of 16 bits are 48 bits a pixel,
    // not the 24 of the decoded picture.
    struct Case {
        const char* name;
        int bits, samples, photometric;
        int bitsPerPixel;
        bool palette, grey;
    } cases[] = {
        {"RGB 8", 8, 3, PHOTOMETRIC_RGB, 24, false, false},
        {"RGB 16", 16, 3, PHOTOMETRIC_RGB, 48, false, false},
        {"grey 8", 8, 1, PHOTOMETRIC_MINISBLACK, 8, false, true},
        {"palette 8", 8, 1, PHOTOMETRIC_PALETTE, 8, true, false},
        {"palette 4", 4, 1, PHOTOMETRIC_PALETTE, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is reused, as opening with "w" empties the file left by the case before.
        std::string path = File("kind.tif");
        WriteTiffKind(path, c.bits, c.samples, c.photometric);
        ImageFile read;
        ImageStatus status = ReadImageFile(path, read);
        ASSERT_TRUE(status.ok()) << status.reason;
        EXPECT_EQ(read.pixels.width, 16);
        EXPECT_EQ(read.depth.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(read.depth.palette, c.palette);
        EXPECT_EQ(read.depth.grey(), c.grey);
    }
}

TEST_F(ImageFormats, OfSeveralTiffPagesTheWidestIsRead)
{
    const std::string path = File("pages.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    // Height and fill tell the pages apart: page 1 has 11 rows of value 50, while page 2, just as
    // wide, has 12 rows of value 100.
    const uint32_t widths[] = {40, 120, 120, 60};  // a thumbnail first, two equals, a preview
    for (size_t page = 0; page < std::size(widths); ++page) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, widths[page]);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(10 + page));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        std::vector<uint8_t> row(widths[page] * 3, uint8_t(page * 50));
        for (uint32_t y = 0; y < 10 + page; ++y)
            TIFFWriteScanline(tif, row.data(), y, 0);
        // Ends this page and starts an empty one, which is why every tag is set again in each
        // round.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    ImageFile read;
    ImageStatus status = ReadImageFile(path, read);
    ASSERT_TRUE(status.ok()) << status.reason;
    EXPECT_EQ(read.pixels.width, 120);
    EXPECT_EQ(read.pixels.height, 11);  // the first of the two widest
    EXPECT_EQ(read.pixels.pixel(5, 5)[1], 50);
}

TEST_F(ImageFormats, JpegOrientationSegmentsAndGrey)
{
    const RgbImage upright = Panorama(64, 48);
    // The stored picture is 48 x 64. Orientation 6 asks for a quarter turn clockwise, which undoes
    // this one.
    const RgbImage stored = RotateCounterClockwise(upright, 90);
    // A minimal Exif block: big-endian IFD0 with one orientation entry of 6.
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    WriteOptions options;
    options.jpegQuality = 95;
    // Each segment is a marker byte with its payload; the writer adds the leading 0xFF and the
    // length. In the Exif block, tag 0x0112 has type 3 (a 16-bit number), count 1 and value 6.
    options.jpegSegments = {{0xE1, exif}, {0xFE, {'h', 'i'}}};
    const std::string path = File("turned.jpg");
    ASSERT_TRUE(WriteImageFile(path, ImageFormat::Jpeg, stored, options).ok());

    ImageFile turned, asStored;
    ASSERT_TRUE(ReadImageFile(path, turned).ok());
    EXPECT_EQ(turned.orientation, 6);
    EXPECT_EQ(turned.pixels.width, 64);
    // The false switches off the turning, so the pixels come back as the file stores them.
    ASSERT_TRUE(ReadImageFile(path, asStored, ReadOptions{false}).ok());
    EXPECT_EQ(asStored.pixels.width, 48);
    // Both reads decode the same stream and a quarter turn only moves pixels, so no JPEG loss can
    // excuse a difference.
    EXPECT_EQ(MaxDifference(turned.pixels, ApplyOrientation(asStored.pixels, 6)), 0);
    // Turned the right way, not the other: near the upright picture, far from its mirror.
    EXPECT_LT(MeanDifference(turned.pixels, upright),
              MeanDifference(RotateCounterClockwise(asStored.pixels, 90), upright) / 2);
    EXPECT_EQ(asStored.depth.bitsPerPixel, 24);

    // The segments come out as they went in, right after the start of the stream.
    std::vector<uint8_t> bytes = ReadBytes(path);
    auto found = std::search(bytes.begin(), bytes.end(), exif.begin(), exif.end());
    EXPECT_NE(found, bytes.end());
    // The length counts its own two bytes, so the two letters give 4.
    const std::vector<uint8_t> comment = {0xFF, 0xFE, 0, 4, 'h', 'i'};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), comment.begin(), comment.end()), bytes.end());

    // Truncated JPEGs are damaged, not grey-filled pictures.
    bytes.resize(bytes.size() / 2);
    WriteBytes(File("cut.jpg"), bytes);
    ImageFile cut;
    const ImageStatus cutRead = ReadImageFile(File("cut.jpg"), cut);
    // Half the file still has whole headers, so the size is known and the loss shows up only while
    // the pixels are decoded.
    EXPECT_EQ(cutRead.code, ImageCode::Damaged);
    // ... and the user is told so in words, not in the decoder's.
    EXPECT_EQ(cutRead.MessageAbout("cut.jpg"), "cut.jpg is truncated: its data end before its picture does");

    // The checks above need no outside program, so without ImageMagick only this last part is left
    // out and the test is not skipped.
    if (Convert()) {
        ASSERT_TRUE(WriteWithImageMagick(upright, File("grey.jpg"), "-colorspace Gray"));
        ImageFile grey;
        ASSERT_TRUE(ReadImageFile(File("grey.jpg"), grey).ok());
        EXPECT_TRUE(grey.depth.grey());
        EXPECT_EQ(grey.depth.bitsPerPixel, 8);
    }
}
