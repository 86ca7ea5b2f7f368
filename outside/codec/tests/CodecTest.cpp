// The codec against pictures it did not write itself: files made by libtiff and by our own image
// layer go in, and what comes out is read back by that layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <tiffio.h>

#include "CodecFormats.h"
#include "TiffWriter.h"
#include "image/BmpFormat.h"
#include "image/DecodeLimit.h"
#include "image/ImageFile.h"
#include "image/JpegFormat.h"
#include "qlCodec.h"
#include "streams/qlStreams.h"
#include "temp/qlTempFiles.h"

namespace {

// A growing memory stream that frees itself.
class Buffer {
public:
    Buffer() : m_stream(qlCreateStepMemStream(4096, QLL_PROGRESS_NONE, nullptr, nullptr)) {}
    // Delegating first means the stream exists before anything is written. It is closed again at
    // the end, so the codec gets it as a finished file and opens it for itself.
    explicit Buffer(const std::vector<uint8_t>& bytes) : Buffer()
    {
        qllStatus status = 0;
        m_stream->open(m_stream->context, QLL_OPEN_WRITE, &status);
        uint32_t length = static_cast<uint32_t>(bytes.size());
        m_stream->write(m_stream->context, bytes.data(), &length, &status);
        m_stream->close(m_stream->context, &status);
    }
    ~Buffer() { qlDisposeMemStream(m_stream, 1); }
    qllStream* get() const { return m_stream; }
    // Returns a copy, so a test can keep one result while the same stream is written again.
    std::vector<uint8_t> bytes() const
    {
        const auto* data = static_cast<const uint8_t*>(qlGetMemStreamBuffer(m_stream));
        return std::vector<uint8_t>(data, data + qlGetMemStreamLength(m_stream));
    }

private:
    qllStream* m_stream = nullptr;
};

// A picture whose every pixel differs from its neighbours, in RGB rows from the top.
std::vector<uint8_t> gradient(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
            // The samples wrap at 256: x = 37 gives 259, stored as 3. Steps of 7, 5 and 1 still
            // never bring two neighbours to the same value, so a shifted or repeated row or column
            // shows up.
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(x + y);
        }
    return rgb;
}

// The image layer keeps blue first, so the outer samples of each pixel change places. The rows are
// taken as packed, with exactly width x height x 3 bytes.
platform::RgbImage asBgrImage(const std::vector<uint8_t>& rgb, int width, int height)
{
    platform::RgbImage image;
    image.Resize(width, height);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        image.bgr[i] = rgb[i + 2];
        image.bgr[i + 1] = rgb[i + 1];
        image.bgr[i + 2] = rgb[i];
    }
    return image;
}

// The inverse of asBgrImage, to compare what the image layer read with the RGB a test started
// from.
std::vector<uint8_t> asRgb(const platform::RgbImage& image)
{
    std::vector<uint8_t> rgb(image.bgr.size());
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = image.bgr[i + 2];
        rgb[i + 1] = image.bgr[i + 1];
        rgb[i + 2] = image.bgr[i];
    }
    return rgb;
}

// A failure gives an empty path, which then shows as a failed open or read in the test that uses
// it.
std::string tempPath()
{
    char path[1024];
    int32_t error = 0;
    qlMakeTempFileName(path, sizeof path, &error);
    return error == 0 ? path : "";
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

// An RGB TIFF written by libtiff itself, of 8 or 16 bits a sample.
std::vector<uint8_t> libtiffFile(uint32_t width, uint32_t height, uint16_t bits)
{
    const std::string path = tempPath();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Different from the 180 the codec falls back on, so a description with 300 proves that the
    // tag was read.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const std::vector<uint8_t> rgb = gradient(width, height);
    std::vector<uint8_t> row(size_t{width} * 3 * (bits / 8));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t i = 0; i < width * 3; ++i) {
            const uint8_t value = rgb[size_t{y} * width * 3 + i];
            if (bits == 16) {
                // Repeating the byte turns 0xAB into 0xABAB, which is 257 times the value. Reduced
                // to 8 bits it gives back exactly 0xAB, so a decoded 16-bit file can be compared
                // with the gradient without tolerance.
                const uint16_t wide = uint16_t(value << 8 | value);
                std::memcpy(&row[i * 2], &wide, 2);
            } else {
                row[i] = value;
            }
        }
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    // Closing writes the directory, so the file can't be read back before this.
    TIFFClose(tiff);
    return readFile(path);
}

// Encoded by the image layer and not by the codec under test. The high quality keeps the loss well
// inside the tolerance used for JPEGs.
std::vector<uint8_t> jpegFile(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes;
    platform::WriteOptions options;
    options.jpegQuality = 95;
    platform::EncodeJpeg(asBgrImage(gradient(width, height), int(width), int(height)), options, bytes);
    return bytes;
}

// The factor is the compressed size in bits a pixel, from which EncodeView takes its quality. It
// stays 0 where a test doesn't depend on it.
qlBaseFullViewProperties describing(uint8_t kind, uint16_t width, uint16_t height, float factor = 0)
{
    qlBaseFullViewProperties description{};
    description.view.imageKind = kind;
    description.view.bitsPerSample = 8;
    description.view.bitsPerPixel = 24;
    description.view.isColour = 1;
    description.view.width = width;
    description.view.height = height;
    description.fileBitsPerPixel = factor;
    return description;
}

// The mean difference of two pictures' samples; a lossy picture differs a little everywhere,
// a wrong one a lot.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // No mean of byte differences can exceed 255, so 256 fails every tolerance. Pictures of
    // different sizes, or empty ones, can't pass as equal.
    if (a.size() != b.size() || a.empty())
        return 256;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// One source file and what Open has to say of it. The maker is a plain function pointer, so the
// lambdas in the table can't capture anything.
struct OpenCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    uint8_t kind;
    uint8_t bitsPerSample;
    uint8_t bitsPerPixel;
    uint16_t resolution;
};

// A 16-bit TIFF has kind 9 and three samples of 16 bits, hence 48 bits a pixel. Kind 2 marks the
// lossy case for the tests that share this table.
const OpenCase kOpenCases[] = {
    {"jpeg", [] { return jpegFile(40, 24); }, 2, 8, 24, 180},
    {"tiff8", [] { return libtiffFile(40, 24, 8); }, 3, 8, 24, 300},
    {"tiff16", [] { return libtiffFile(40, 24, 16); }, 9, 16, 48, 300},
};

}  // namespace

TEST(Codec, OpenDescribesJpegAndTiffWithinTheViewPartOfTheRecord)
{
    for (const OpenCase& c : kOpenCases) {
        SCOPED_TRACE(c.name);
        Buffer file(c.make());
        qlBaseFullViewProperties description;
        // A non-zero fill makes an untouched byte recognisable; with zeros, a reader that cleared
        // bytes past the view part would go unnoticed.
        std::memset(&description, 0xAB, sizeof description);
        uintptr_t handle = 0;
        ASSERT_EQ(QLCode_Open(file.get(), QLCODE_READ, &description, 0, 0, 0, &handle), 0);
        EXPECT_NE(handle, 0u);
        EXPECT_EQ(description.view.imageKind, c.kind);
        EXPECT_EQ(description.view.bitsPerSample, c.bitsPerSample);
        EXPECT_EQ(description.view.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(description.view.isColour, 1);
        EXPECT_EQ(description.view.width, 40);
        EXPECT_EQ(description.view.height, 24);
        EXPECT_EQ(description.view.xResolution, c.resolution);
        // Callers of the reader may hand a record of only the view's 48 bytes.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&description)[48], 0xAB);
        EXPECT_EQ(QLCode_Close(handle), 0);
        // A second close must find the handle gone and say so, not release it twice.
        EXPECT_EQ(QLCode_Close(handle), QLCODE_WRONG_HANDLE);
    }
}

TEST(Codec, ReaderDeliversRowsFromTheTop)
{
    Buffer file(libtiffFile(16, 10, 8));
    qlBaseFullViewProperties description{};
    uintptr_t handle = 0;
    ASSERT_EQ(QLCode_Open(file.get(), QLCODE_READ, &description, 0, 0, 0, &handle), 0);
    const std::vector<uint8_t> expected = gradient(16, 10);
    // Room for 4 of the 10 rows, 192 bytes. The second call has to continue at row 4, so its rows
    // are compared from byte 192 of the gradient.
    std::vector<uint8_t> rows(16 * 3 * 4);
    ASSERT_EQ(QLCode_TransferData(handle, rows.data(), 4), 0);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.begin()));
    ASSERT_EQ(QLCode_TransferData(handle, rows.data(), 4), 0);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.begin() + rows.size()));
    // Only two rows are left.
    EXPECT_EQ(QLCode_TransferData(handle, rows.data(), 4), QLCODE_DAMAGED);
    QLCode_Close(handle);
}

TEST(Codec, DecodeViewGivesTheRowsOfJpegAndSixteenBitTiff)
{
    const std::vector<uint8_t> expected = gradient(40, 24);
    for (const OpenCase& c : kOpenCases) {
        SCOPED_TRACE(c.name);
        Buffer file(c.make());
        Buffer pixels;
        ASSERT_EQ(QLCode_DecodeView(file.get(), pixels.get(), 0, 0, 0), 0);
        // The TIFFs are uncompressed and must match exactly, the 16-bit one because its samples
        // are doubled bytes. Only the JPEG may differ, by 8 on average.
        EXPECT_LE(meanDifference(pixels.bytes(), expected), c.kind == 2 ? 8.0 : 0.0);
    }
}

TEST(Codec, EncodeViewExWritesTheFormatOfTheKind)
{
    // A row of 21 pixels is 63 bytes, which a BMP pads to 64. A width divisible by 4 would not
    // show an error in the padding.
    const std::vector<uint8_t> rgb = gradient(21, 13);
    const uint8_t pixelKind = QLCODE_RGB24;
    struct Case {
        uint8_t kind;
        platform::ImageFormat format;
        double tolerance;
    } cases[] = {
        {2, platform::ImageFormat::Jpeg, 8},
        {3, platform::ImageFormat::Tiff, 0},
        {13, platform::ImageFormat::Bmp, 0},
        {14, platform::ImageFormat::Bmp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Buffer pixels(rgb);
        Buffer output;
        const qlBaseFullViewProperties description = describing(c.kind, 21, 13, 3.5f);
        ASSERT_EQ(QLCode_EncodeViewEx(pixels.get(), &description, output.get(), &pixelKind), 0);
        const std::string path = tempPath();
        ASSERT_TRUE(platform::WriteWholeFile(path, output.bytes()).ok());
        platform::ImageFile read;
        // The image layer detects the format from the file and decodes it, so neither result
        // depends on the codec's own readers.
        ASSERT_TRUE(platform::ReadImageFile(path, read).ok());
        EXPECT_EQ(read.format, c.format);
        EXPECT_LE(meanDifference(asRgb(read.pixels), rgb), c.tolerance);
    }
    // Reading back gives the same picture for kinds 13 and 14, so the row order of the file has to
    // be looked up in its header.
    const std::vector<uint8_t> topDown = [&] {
        Buffer pixels(rgb), output;
        const qlBaseFullViewProperties description = describing(14, 21, 13);
        QLCode_EncodeViewEx(pixels.get(), &description, output.get(), &pixelKind);
        return output.bytes();
    }();
    int32_t height = 0;
    // The height lies at byte 22, after the 14-byte file header and 8 bytes of the info header. A
    // negative height is how a BMP says that its rows run from the top.
    std::memcpy(&height, &topDown[22], 4);
    EXPECT_EQ(height, -13);
}

TEST(Codec, EncodersWriteJfifAndFollowTheQuality)
{
    const std::vector<uint8_t> rgb = gradient(64, 48);
    // The check inside is an EXPECT because a fatal assertion can't be used in a function that
    // returns a value.
    auto encodeWithQ = [&](int32_t quality) {
        Buffer pixels(rgb), output;
        const qlBaseFullViewProperties description = describing(2, 64, 48);
        EXPECT_EQ(QLCode_EncodeView_with_Q(pixels.get(), &description, output.get(), quality), 0);
        return output.bytes();
    };
    const std::vector<uint8_t> low = encodeWithQ(10);
    const std::vector<uint8_t> high = encodeWithQ(98);
    EXPECT_LT(low.size(), high.size());
    // The start-of-image marker, then an APP0 segment of length 16 that begins with the name JFIF
    // and its terminating zero.
    static const uint8_t kJfifStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    ASSERT_GT(high.size(), sizeof kJfifStart);
    EXPECT_EQ(std::memcmp(high.data(), kJfifStart, sizeof kJfifStart), 0);

    Buffer pixels(rgb), output;
    const qlBaseFullViewProperties small = describing(2, 64, 48, 1.0f);
    const qlBaseFullViewProperties large = describing(2, 64, 48, 3.5f);
    ASSERT_EQ(QLCode_EncodeView(pixels.get(), &small, output.get()), 0);
    // Taken before the next encode, which writes to the same output stream. The pixel stream is
    // used twice as well, so each encode has to read it from its beginning.
    const size_t smallSize = output.bytes().size();
    ASSERT_EQ(QLCode_EncodeView(pixels.get(), &large, output.get()), 0);
    EXPECT_LT(smallSize, output.bytes().size());
}

TEST(Codec, WriterTakesRowsAndFinishesTheFileOnClose)
{
    const std::vector<uint8_t> rgb = gradient(10, 6);
    Buffer output;
    qlBaseFullViewProperties description = describing(13, 10, 6);
    uintptr_t handle = 0;
    ASSERT_EQ(QLCode_Open(output.get(), QLCODE_WRITE, &description, 0, 0, 0, &handle), 0);
    // A row of 10 pixels is 30 bytes, and the rows go in one at a time, top first. Kind 13 stores
    // them bottom-up, so the writer has to turn the order round.
    for (uint32_t y = 0; y < 6; ++y)
        ASSERT_EQ(QLCode_TransferData(handle, const_cast<uint8_t*>(&rgb[y * 30]), 1), 0);
    // All 6 rows are in, so a seventh is refused. The refusal must not spoil the picture, which is
    // still closed and compared below.
    EXPECT_EQ(QLCode_TransferData(handle, const_cast<uint8_t*>(rgb.data()), 1), QLCODE_BAD_ARGUMENT);
    ASSERT_EQ(QLCode_Close(handle), 0);
    platform::ImageFile read;
    const std::vector<uint8_t> bytes = output.bytes();
    ASSERT_TRUE(platform::DecodeBmp(bytes.data(), bytes.size(), read).ok());
    EXPECT_EQ(asRgb(read.pixels), rgb);
}

TEST(Codec, BadInputIsAStatusNeverACrash)
{
    qlBaseFullViewProperties description{};
    uintptr_t handle = 0;
    Buffer garbage(std::vector<uint8_t>(100, 0x42));
    EXPECT_EQ(QLCode_Open(garbage.get(), QLCODE_READ, &description, 0, 0, 0, &handle), QLCODE_UNSUPPORTED);
    // A failed open leaves no handle behind, so the caller has nothing to close.
    EXPECT_EQ(handle, 0u);

    std::vector<uint8_t> jpeg = jpegFile(64, 64);
    // The first half keeps the headers, so the picture can still be described; it is the decode
    // that has to notice the missing data.
    jpeg.resize(jpeg.size() / 2);
    Buffer truncated(jpeg);
    Buffer pixels;
    EXPECT_EQ(QLCode_DecodeView(truncated.get(), pixels.get(), 0, 0, 0), QLCODE_DAMAGED);

    std::vector<uint8_t> tiff = libtiffFile(20, 20, 8);
    // Twenty bytes keep the four-byte signature but not the directory. The file therefore passes
    // LooksLikeTiff and has to fail in libtiff. Any failure will do here.
    tiff.resize(20);
    Buffer shortTiff(tiff);
    EXPECT_NE(QLCode_Open(shortTiff.get(), QLCODE_READ, &description, 0, 0, 0, &handle), 0);

    // Pixels shorter than the description claims.
    Buffer fewPixels(std::vector<uint8_t>(30));
    Buffer output;
    // Claims 30000 bytes of RGB where the stream has 30.
    const qlBaseFullViewProperties big = describing(2, 100, 100);
    EXPECT_NE(QLCode_EncodeView(fewPixels.get(), &big, output.get()), 0);

    // The next two calls use the same short pixels, yet they must report the wrong pixel kind and
    // the quality below 1. The arguments are judged before the shortage of pixels.
    const uint8_t otherKind = 7;
    EXPECT_EQ(QLCode_EncodeViewEx(fewPixels.get(), &big, output.get(), &otherKind), QLCODE_UNSUPPORTED);
    EXPECT_EQ(QLCode_EncodeView_with_Q(fewPixels.get(), &big, output.get(), 0), QLCODE_BAD_ARGUMENT);
    EXPECT_EQ(QLCode_Open(nullptr, QLCODE_READ, &description, 0, 0, 0, &handle), QLCODE_NULL_POINTER);
    // An invented handle must be recognised as unknown without being followed as a pointer.
    EXPECT_EQ(QLCode_TransferData(0x1234, nullptr, 0), QLCODE_WRONG_HANDLE);
}

// A description of a picture far larger than its pixel stream costs no memory of its size: the
// encode ends where the pixels do.
TEST(Codec, PixelsShorterThanTheDescriptionAreRefusedBeforeMemoryOfItsSize)
{
    Buffer fewPixels(std::vector<uint8_t>(30));
    Buffer output;
    // 588 MB of rows, within the limits of what may be encoded.
    const qlBaseFullViewProperties huge = describing(2, 14000, 14000);
    // A gigabyte lets the 588 MB through the size check, so the refusal has to come from the
    // missing pixels. The limit holds for the whole process, which is why it is set back to 0
    // below.
    platform::SetDecodeLimit(uint64_t(1) << 30);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(QLCode_EncodeView(fewPixels.get(), &huge, output.get()), QLCODE_DAMAGED);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    platform::SetDecodeLimit(0);
    // ru_maxrss is the highest memory use so far and never falls, so the difference shows memory
    // taken during the encode even if it was freed again. Linux counts it in kilobytes, which
    // makes the bound 64 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes of the process's peak";
    EXPECT_TRUE(output.bytes().empty());
}

namespace {

// The JPEG with its frame header saying another size, as a hostile or damaged file has it.
std::vector<uint8_t> withDeclaredSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height)
{
    // Walks the segments from just after the start-of-image marker until it meets a baseline
    // (0xC0) or progressive (0xC2) frame header.
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC2) {
            // Marker, length and precision take the first five bytes of the segment; the height
            // follows at 5 and the width at 7, both with the high byte first.
            jpeg[at + 5] = uint8_t(height >> 8), jpeg[at + 6] = uint8_t(height);
            jpeg[at + 7] = uint8_t(width >> 8), jpeg[at + 8] = uint8_t(width);
            return jpeg;
        }
        // The length counts its own two bytes but not the marker's, hence the 2: an APP0 of length
        // 16 at offset 2 leads to offset 20.
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

}  // namespace

// A file of a few kilobytes that declares a large frame cannot hold its coded data: it is
// refused as damaged from its length, before rows of the declared size are allocated or
// decoded, by a decode and by a lossless turn alike.
TEST(Codec, AFrameTheFileCannotHoldIsRefusedBeforeAnythingOfItsSize)
{
    const std::vector<uint8_t> small = jpegFile(48, 32);
    // 65500 is the largest side libjpeg accepts, so even the last case gets through the header and
    // has to be refused by the file's length.
    for (uint16_t side : {4000, 16000, 65500}) {
        SCOPED_TRACE(side);
        const std::vector<uint8_t> patched = withDeclaredSize(small, side, side);
        qlcodec::RgbRows rows;
        ASSERT_EQ(qlcodec::DecodeJpeg(patched, rows), QLCODE_DAMAGED);
        // The capacity is checked and not the size, since a vector that was allocated and then
        // emptied would still have one.
        EXPECT_EQ(rows.rgb.capacity(), 0u);
        std::vector<uint8_t> turned;
        // The turn never decodes rows, but it would hold the coefficients of the whole declared
        // frame, so it has to refuse the file as well.
        EXPECT_EQ(qlcodec::RotateJpeg(patched, 1, turned), QLCODE_DAMAGED);
        Buffer in(patched);
        Buffer pixels;
        EXPECT_EQ(QLCode_DecodeView(in.get(), pixels.get(), 0, 0, 0), QLCODE_DAMAGED);
        EXPECT_EQ(pixels.bytes().size(), 0u);
    }
    qlcodec::RgbRows rows;
    // The counterpart of the cases above: the length check is a lower bound, so a file with more
    // coded data than its frame needs must still pass.
    EXPECT_EQ(qlcodec::DecodeJpeg(withDeclaredSize(small, 40, 30), rows), 0) << "a smaller frame is still decoded";
}

namespace {

// An uncompressed RGB TIFF of one strip holding the given bytes, declaring the given size.
std::vector<uint8_t> stripTiff(uint32_t width, uint32_t height, const std::vector<uint8_t>& strip)
{
    qltest::TiffIfd ifd;
    // Tags 256 and 257 are the size, 258 the bits of each sample, 259 set to 1 means no
    // compression, and 262 set to 2 means RGB.
    ifd.longs(256, {width}).longs(257, {height}).shorts(258, {8, 8, 8}).shorts(259, {1}).shorts(262, {2});
    // Three samples a pixel in 277. The rows per strip in 278 equal the height, so there is a
    // single strip, whose offset and byte count go into 273 and 279.
    ifd.shorts(277, {3}).longs(278, {height}).dataBlock(273, 279, strip);
    return qltest::buildTiff(ifd);
}

}  // namespace

// A TIFF of a few hundred bytes that declares a large picture, or whose strip is shorter than its
// rows, is refused as damaged before memory of the declared size is taken; one whose strip holds
// its rows is read.
TEST(Codec, ATiffWhoseStripCannotHoldThePictureIsRefusedBeforeAnythingOfItsSize)
{
    const std::vector<uint8_t> strip = gradient(4, 4);
    struct Case {
        uint32_t width, height;
        int32_t status;
    };
    // The strip has 48 bytes: enough for 4 x 4, but 12 short of the 60 that 4 x 5 needs. The
    // largest case needs 1.26 GB at 7 bytes a pixel, still under the limit of 2 GB set below, so
    // its refusal can't come from the size check.
    for (const Case& c : {Case{4, 4, 0}, Case{4, 5, QLCODE_DAMAGED}, Case{20000, 9000, QLCODE_DAMAGED}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::vector<uint8_t> file = stripTiff(c.width, c.height, strip);
        qlcodec::RgbRows rows;
        // 720 MB of pixels for the largest, within the limit of what may be decoded.
        platform::SetDecodeLimit(uint64_t(1) << 31);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        ASSERT_EQ(qlcodec::DecodeTiff(file, rows), c.status);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        platform::SetDecodeLimit(0);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes of the process's peak";
        if (c.status == 0) {
            // An uncompressed strip is the rows themselves, so they come back byte for byte.
            EXPECT_EQ(rows.rgb, strip);
            continue;
        }
        EXPECT_EQ(rows.rgb.capacity(), 0u);
        Buffer in(file);
        Buffer pixels;
        EXPECT_EQ(QLCode_DecodeView(in.get(), pixels.get(), 0, 0, 0), QLCODE_DAMAGED);
        EXPECT_EQ(pixels.bytes().size(), 0u);
    }
}

// Every decode keeps to the memory the machine can spare for one picture, as the program's own
// readers do.
TEST(Codec, DecodesKeepToTheDecodeLimit)
{
    const std::vector<uint8_t> jpeg = jpegFile(64, 48);
    const std::vector<uint8_t> tiff = libtiffFile(64, 48, 8);
    qlcodec::RgbRows rows;
    // A JPEG costs 3 bytes a pixel, 9216 for this picture. A limit of exactly that is enough, and
    // one byte less is not.
    platform::SetDecodeLimit(64 * 48 * 3);
    EXPECT_EQ(qlcodec::DecodeJpeg(jpeg, rows), 0);
    platform::SetDecodeLimit(64 * 48 * 3 - 1);
    EXPECT_EQ(qlcodec::DecodeJpeg(jpeg, rows), QLCODE_TOO_LARGE);
    // A TIFF costs 7 bytes a pixel, 4 for the RGBA copy and 3 for the rows, so the same picture
    // needs 21504 bytes.
    platform::SetDecodeLimit(64 * 48 * 7);
    EXPECT_EQ(qlcodec::DecodeTiff(tiff, rows), 0);
    platform::SetDecodeLimit(64 * 48 * 7 - 1);
    EXPECT_EQ(qlcodec::DecodeTiff(tiff, rows), QLCODE_TOO_LARGE);

    // A picture is written only as large as one could be read: the encoders hold it whole.
    const qlBaseFullViewProperties description = describing(2, 64, 48);
    Buffer pixels(std::vector<uint8_t>(64 * 48 * 3, 0x80));
    Buffer output;
    uintptr_t handle = 0;
    platform::SetDecodeLimit(64 * 48 * 3 - 1);
    EXPECT_EQ(QLCode_EncodeView(pixels.get(), &description, output.get()), QLCODE_TOO_LARGE);
    // The writer is refused when it is opened, before a caller has handed over a single row, and
    // no handle is given.
    EXPECT_EQ(QLCode_Open(output.get(), QLCODE_WRITE, const_cast<qlBaseFullViewProperties*>(&description), 0, 0, 0,
                          &handle),
              QLCODE_TOO_LARGE);
    EXPECT_EQ(handle, 0u);
    platform::SetDecodeLimit(64 * 48 * 3);
    EXPECT_EQ(QLCode_EncodeView(pixels.get(), &description, output.get()), 0);
    platform::SetDecodeLimit(0);
}

namespace {

// An Exif-TIFF as a camera writes it: IFD0 the picture with its maker and model, IFD1 a small
// red thumbnail.
std::vector<uint8_t> exifTiffWithThumbnail()
{
    const std::string path = tempPath();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    // Writes one directory a call. TIFFWriteDirectory leaves the handle with an empty one, so
    // every tag of the picture has to be set again for the second.
    auto directory = [&](uint32_t width, uint32_t height, bool red) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // Only the main picture gets the text tags, so finding them in a written file shows that
        // they came from the first directory.
        if (!red) {
            TIFFSetField(tiff, TIFFTAG_MAKE, "ORVAN");
            TIFFSetField(tiff, TIFFTAG_MODEL, "Orvan Test 100");
            TIFFSetField(tiff, TIFFTAG_DATETIME, "2021:07:04 12:34:56");
        }
        const std::vector<uint8_t> rgb = gradient(width, height);
        std::vector<uint8_t> row(size_t{width} * 3);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
                row[x * 3] = red ? 255 : p[0];
                row[x * 3 + 1] = red ? 0 : p[1];
                row[x * 3 + 2] = red ? 0 : p[2];
            }
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        TIFFWriteDirectory(tiff);
    };
    // The order matters: the codec looks for the thumbnail in the second directory and for the
    // picture in the first.
    directory(16, 8, false);
    directory(4, 2, true);
    TIFFClose(tiff);
    return readFile(path);
}

// Reads the tag with libtiff directly and not through the codec. An unreadable file gives a text
// of its own, so it can't be taken for a file without the tag.
std::string tiffText(const std::vector<uint8_t>& file, ttag_t tag)
{
    const std::string path = tempPath();
    platform::WriteWholeFile(path, file);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr)
        return "<unreadable>";
    const char* value = nullptr;
    // Copied into the string before the close, because the text belongs to the handle.
    std::string text = TIFFGetField(tiff, tag, &value) == 1 && value != nullptr ? value : "";
    TIFFClose(tiff);
    return text;
}

}  // namespace

TEST(Codec, RotationTurnsLosslesslyByQuarterTurns)
{
    // Both sides are multiples of 16, so no partial block lies at an edge and the trimming takes
    // nothing away; otherwise the turned picture would be smaller than expected.
    const platform::RgbImage source = asBgrImage(gradient(32, 16), 32, 16);
    const std::string path = tempPath() + ".jpg";
    platform::WriteOptions options;
    options.jpegQuality = 95;
    ASSERT_TRUE(platform::WriteJpeg(path, source, options).ok());
    Buffer in(readFile(path));
    for (int16_t angle : {0, 1, 2, 3}) {
        Buffer out;
        ASSERT_EQ(QLCode_RotateJPEG(in.get(), out.get(), angle, 2), 0) << angle;
        Buffer pixels;
        ASSERT_EQ(QLCode_DecodeView(out.get(), pixels.get(), 0, 0, 0), 0);
        const bool quarter = angle % 2 == 1;
        const uint32_t w = quarter ? 16 : 32, h = quarter ? 32 : 16;
        const std::vector<uint8_t> turned = pixels.bytes();
        ASSERT_EQ(turned.size(), size_t{w} * h * 3) << angle;
        Buffer straight;
        // The source is decoded by the same codec, so the loss of the first encoding is in both
        // pictures and only the turn itself is compared.
        QLCode_DecodeView(in.get(), straight.get(), 0, 0, 0);
        const std::vector<uint8_t> original = straight.bytes();
        // Where each turned pixel came from, turning clockwise.
        int worst = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t sx = x, sy = y;
                // After one clockwise turn the top left pixel comes from the bottom left: x = 0, y
                // = 0 gives source column 0, row 15. After three turns it comes from the top
                // right, column 31, row 0.
                if (angle == 1) sx = y, sy = 15 - x;
                if (angle == 2) sx = 31 - x, sy = 15 - y;
                if (angle == 3) sx = 31 - y, sy = x;
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(turned[(size_t{y} * w + x) * 3 + c]) -
                                                     int(original[(size_t{sy} * 32 + sx) * 3 + c])));
            }
        // The coefficients are kept, but decoding them turned may round a sample differently, so a
        // difference of 2 is let through.
        EXPECT_LE(worst, 2) << "angle " << angle;
    }
    Buffer out;
    // Four quarter turns are an error and are not taken as none.
    EXPECT_EQ(QLCode_RotateJPEG(in.get(), out.get(), 4, 2), QLCODE_BAD_ARGUMENT);
    Buffer notJpeg(std::vector<uint8_t>{1, 2, 3, 4});
    EXPECT_NE(QLCode_RotateJPEG(notJpeg.get(), out.get(), 1, 2), 0);
}

// Option 0 leaves the application segments to the caller: the JFIF and any APPn or comment
// right after the SOI are gone, the image is the same.
TEST(Codec, RotationForWrappingDropsTheApplicationSegments)
{
    std::vector<uint8_t> jpeg = jpegFile(32, 16);
    // Makes sure there is a segment to drop; without one the test would prove nothing.
    ASSERT_EQ(jpeg[3], 0xE0) << "the encoder writes a JFIF APP0";
    // A comment segment: its length of 5 counts the two length bytes and the three letters. It
    // goes in front of the APP0, so the stripping has to step over one kind of segment and go on
    // to the next.
    const std::vector<uint8_t> comment = {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'};
    jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
    Buffer in(jpeg);
    // With no turn the file is passed on as it is, while a quarter turn goes through the
    // transform. The segments have to be gone on both paths.
    for (int16_t angle : {0, 1}) {
        Buffer finished, wrapped;
        ASSERT_EQ(QLCode_RotateJPEG(in.get(), finished.get(), angle, 2), 0);
        ASSERT_EQ(QLCode_RotateJPEG(in.get(), wrapped.get(), angle, 0), 0);
        const std::vector<uint8_t> bare = wrapped.bytes();
        ASSERT_GE(bare.size(), 4u);
        EXPECT_EQ(bare[0], 0xFF);
        EXPECT_EQ(bare[1], 0xD8);
        EXPECT_EQ(bare[2], 0xFF);
        EXPECT_FALSE((bare[3] >= 0xE0 && bare[3] <= 0xEF) || bare[3] == 0xFE) << "angle " << angle;
        Buffer a, b;
        ASSERT_EQ(QLCode_DecodeView(finished.get(), a.get(), 0, 0, 0), 0);
        ASSERT_EQ(QLCode_DecodeView(wrapped.get(), b.get(), 0, 0, 0), 0);
        // Both files hold the same coefficients, so their pixels must be equal and no tolerance is
        // needed.
        EXPECT_EQ(a.bytes(), b.bytes()) << "angle " << angle;
    }
}

TEST(Codec, ExifTiffInfoCarriesTheSourcesTagsIntoTheWrittenFile)
{
    Buffer source(exifTiffWithThumbnail());
    uintptr_t info = 0;
    ASSERT_EQ(QLCode_CreateExifTiffInfoObject(3, source.get(), &info), 0);
    // The handle is the address of the object. Seen as 16-bit words, it has the width in word 2,
    // the height in word 3 and the bits a sample in word 4.
    const auto* words = reinterpret_cast<const uint16_t*>(info);
    EXPECT_EQ(words[2], 16);
    EXPECT_EQ(words[3], 8);
    EXPECT_EQ(words[4], 8);
    Buffer out;
    uintptr_t writer = 0;
    // The block of tags begins 450 bytes into the object and is passed to the writer separately;
    // this is the way the maker, model and date reach the new file.
    const auto* block = reinterpret_cast<const uint8_t*>(info) + QLCODE_INFO_BLOCK_OFFSET;
    ASSERT_EQ(QLCode_ExifTiffWriterOpen(out.get(), 0, info, block, nullptr, &writer), 0);
    std::vector<uint8_t> rgb = gradient(16, 8);
    ASSERT_EQ(QLCode_TransferData(writer, rgb.data(), 8), 0);
    ASSERT_EQ(QLCode_Close(writer), 0);
    // Freed only after the writer has been closed, so the object is valid for as long as the
    // writer might use it.
    EXPECT_EQ(QLCode_FreeExifTiffInfoObject(info), 0);
    const std::vector<uint8_t> written = out.bytes();
    EXPECT_EQ(tiffText(written, TIFFTAG_MAKE), "ORVAN");
    EXPECT_EQ(tiffText(written, TIFFTAG_MODEL), "Orvan Test 100");
    EXPECT_EQ(tiffText(written, TIFFTAG_DATETIME), "2021:07:04 12:34:56");
    Buffer back(written);
    Buffer pixels;
    ASSERT_EQ(QLCode_DecodeView(back.get(), pixels.get(), 0, 0, 0), 0);
    EXPECT_EQ(pixels.bytes(), rgb);
}

TEST(Codec, InfoFromADescriptionAndRefusedKinds)
{
    qlBaseFullViewProperties description{};
    std::strcpy(description.view.modelName, "Orvan Lumo 310");
    description.view.width = 20;
    description.view.height = 10;
    uintptr_t info = 0;
    ASSERT_EQ(QLCode_CreateExifTiffInfoObjectFromFcmPropsEx(9, &description, 0, 0, nullptr, 0, &info, nullptr), 0);
    auto* words = reinterpret_cast<uint16_t*>(info);
    EXPECT_EQ(words[4], 16);
    // Changes the depth behind the codec's back. Creating the object accepted kind 9, so it is the
    // opening of the writer that has to check the word again.
    words[4] = 12;
    Buffer out;
    uintptr_t writer = 0;
    EXPECT_EQ(QLCode_ExifTiffWriterOpen(out.get(), 0, info, nullptr, nullptr, &writer), QLCODE_UNSUPPORTED)
        << "only 8 and 16 bits a sample";
    QLCode_FreeExifTiffInfoObject(info);
    EXPECT_EQ(QLCode_CreateExifTiffInfoObjectFromFcmProps(2, &description, &info), QLCODE_BAD_ARGUMENT);
}

// A JPEG or any other file still gives an info object, for callers that set its size words.
TEST(Codec, InfoFromAJpegTakesItsSizeAndFromOtherFilesNothing)
{
    Buffer jpeg(jpegFile(24, 12));
    uintptr_t info = 0;
    ASSERT_EQ(QLCode_CreateExifTiffInfoObject(3, jpeg.get(), &info), 0);
    const auto* words = reinterpret_cast<const uint16_t*>(info);
    EXPECT_EQ(words[2], 24);
    EXPECT_EQ(words[3], 12);
    QLCode_FreeExifTiffInfoObject(info);

    // Has the first three bytes of a JPEG and then ends, so it passes the signature test but has
    // no frame to take a size from. An object must still come out, with its size words at zero.
    Buffer unknown(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9});
    ASSERT_EQ(QLCode_CreateExifTiffInfoObject(3, unknown.get(), &info), 0);
    auto* blank = reinterpret_cast<uint16_t*>(info);
    EXPECT_EQ(blank[2], 0);
    Buffer out;
    uintptr_t writer = 0;
    EXPECT_EQ(QLCode_ExifTiffWriterOpen(out.get(), 0, info, nullptr, nullptr, &writer), QLCODE_BAD_ARGUMENT)
        << "no size, no file";
    // Now the caller supplies the size, 2 x 1, and the same object that was just refused opens a
    // writer.
    blank[2] = 2;
    blank[3] = 1;
    ASSERT_EQ(QLCode_ExifTiffWriterOpen(out.get(), 0, info, nullptr, nullptr, &writer), 0);
    std::vector<uint8_t> row = gradient(2, 1);
    ASSERT_EQ(QLCode_TransferData(writer, row.data(), 1), 0);
    ASSERT_EQ(QLCode_Close(writer), 0);
    QLCode_FreeExifTiffInfoObject(info);
    EXPECT_FALSE(out.bytes().empty());
}

// A kind 9 writer takes rows of native 16-bit samples and keeps every bit of them.
TEST(Codec, SixteenBitExifTiffWriterKeepsItsSamples)
{
    qlBaseFullViewProperties description{};
    description.view.width = 5;
    description.view.height = 3;
    uintptr_t info = 0;
    ASSERT_EQ(QLCode_CreateExifTiffInfoObjectFromFcmPropsEx(9, &description, 0, 0, nullptr, 0, &info, nullptr), 0);
    Buffer out;
    uintptr_t writer = 0;
    ASSERT_EQ(QLCode_ExifTiffWriterOpen(out.get(), 0, info, nullptr, nullptr, &writer), 0);
    std::vector<uint16_t> samples(5 * 3 * 3);
    // The largest value is 44 x 1031 + 7 = 45371, so nothing wraps. High and low bytes vary
    // separately, which makes swapped bytes or a cut to 8 bits visible.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(i * 1031 + 7);
    // A row is 5 pixels of 3 samples, so the pointer moves by 15 samples, which the writer takes
    // as 30 bytes.
    for (int row = 0; row < 3; ++row)
        ASSERT_EQ(QLCode_TransferData(writer, reinterpret_cast<uint8_t*>(samples.data() + row * 15), 1), 0);
    ASSERT_EQ(QLCode_Close(writer), 0);
    QLCode_FreeExifTiffInfoObject(info);
    const std::string path = tempPath() + ".tif";
    {
        const std::vector<uint8_t> bytes = out.bytes();
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Read with libtiff directly, because the codec's decoder gives 8-bit rows and would hide the
    // loss of the low bytes.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t bits = 0;
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    EXPECT_EQ(bits, 16);
    std::vector<uint16_t> row(15);
    for (uint32_t y = 0; y < 3; ++y) {
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
        EXPECT_TRUE(std::equal(row.begin(), row.end(), samples.begin() + y * 15)) << y;
    }
    TIFFClose(tiff);
    std::remove(path.c_str());
}

TEST(Codec, ExifTiffThumbnailComesOutAsRgbRows)
{
    Buffer source(exifTiffWithThumbnail());
    Buffer pixels;
    int32_t width = 0, height = 0;
    ASSERT_EQ(QLCode_GetExifTiffThumbnailRaw(source.get(), pixels.get(), &width, &height), 0);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    // Pure red for all 8 pixels of the 4 x 2 thumbnail: if red and blue were exchanged, it would
    // come out blue.
    std::vector<uint8_t> red;
    for (int i = 0; i < 8; ++i)
        red.insert(red.end(), {255, 0, 0});
    EXPECT_EQ(pixels.bytes(), red);
    Buffer single(libtiffFile(8, 4, 8));
    EXPECT_EQ(QLCode_GetExifTiffThumbnailRaw(single.get(), pixels.get(), &width, &height), QLCODE_UNSUPPORTED);
    // The variable still held 4 from the call above, so this shows that a failed call clears the
    // size.
    EXPECT_EQ(width, 0);
}

