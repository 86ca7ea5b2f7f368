// Small files that declare pictures of gigabytes: each reader refuses them, or fails on
// their missing data, without taking the memory their headers ask for. Every read runs
// in a child process whose peak memory is measured.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>


#include <tiffio.h>

#include "ByteWriter.h"
#include "ChildProcess.h"
#include "ImageTestSupport.h"
#include "OversizedImages.h"
#include "image/DecodeLimit.h"
#include "image/ImageFile.h"
#include "image/PictFormat.h"

using namespace platform;

namespace {

// What a read in the child says back: the code in the exit status, the reason in a file.
struct ReadOutcome {
    ImageCode code;
    std::string reason;
    long peakMegabytes;
};

constexpr uint64_t kGigabyte = uint64_t(1) << 30;
// Enough bytes for a JPEG of 32768 x 32768 pixels at one bit a block.
constexpr size_t kPadding = size_t(4) << 20;

// The JPEG with its baseline frame header turned into one of arithmetic coding (SOF9): the
// header alone is what the reader judges before it decodes anything.
std::vector<uint8_t> ArithmeticCoded(std::vector<uint8_t> jpeg)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 1] = 0xC9;
            break;
        }
    return jpeg;
}

// An 8-bit run-length BMP of width x height whose data end the picture at once (end of bitmap):
// a picture of that size coded in two bytes.
std::vector<uint8_t> RunLengthBmp(uint32_t width, uint32_t height)
{
    qltest::ByteWriter w(qltest::Endian::Little);
    const uint32_t pixelsAt = 14 + 40 + 256 * 4;
    w.text("BM").u32(pixelsAt + 2).u32(0).u32(pixelsAt);
    w.u32(40).u32(width).u32(height).u16(1).u16(8).u32(1).u32(2).u32(2835).u32(2835).u32(0).u32(0);
    for (int i = 0; i < 256; ++i)
        w.u8(uint8_t(i)).u8(uint8_t(i)).u8(uint8_t(i)).u8(0);
    w.u8(0).u8(1);
    return w.data();
}

// The program's own PICT of a small picture, its frame then made width x height: the pixel map
// drawn on it is a sliver of such a frame.
std::vector<uint8_t> PictWithFrame(int16_t width, int16_t height)
{
    std::vector<uint8_t> pict;
    EXPECT_TRUE(EncodePict(imagetest::Panorama(40, 30), pict).ok());
    const size_t frame = pict.size() > 512 + 10 && pict[512 + 10] == 0x00 && pict[512 + 11] == 0x11 ? 512 + 2 : 2;
    pict[frame + 4] = uint8_t(height >> 8), pict[frame + 5] = uint8_t(height);
    pict[frame + 6] = uint8_t(width >> 8), pict[frame + 7] = uint8_t(width);
    return pict;
}

class ReaderMemory : public imagetest::ScratchTest {
protected:
    // `limit` 0 reads under the machine's limit; `addressSpace` limits the child's.
    ReadOutcome ReadInChild(const std::vector<uint8_t>& bytes, const std::string& name, uint64_t limit,
                            uint64_t addressSpace = 0)
    {
        const std::string path = File(name), reasonFile = File(name + ".reason");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        qltest::ChildOutcome child = qltest::RunInChild([&] {
            SetDecodeLimit(limit);
            ImageFile file;
            ImageStatus status = ReadImageFile(path, file);
            std::ofstream(reasonFile) << status.reason;
            return int(status.code);
        }, addressSpace);
        const std::string reason = qltest::readFileText(reasonFile);
        EXPECT_EQ(child.signal, 0);
        return {ImageCode(child.exitStatus), reason, child.peakKilobytes / 1024};
    }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(ReaderMemory, TinyFilesThatDeclareHugePicturesCostLittle)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageCode code;
        const char* reason;
    } cases[] = {
        {"bmp", qltest::OversizedBmp(32768, 32768), ImageCode::Damaged, "its pixels end before the header says"},
        {"tiff", qltest::OversizedTiff(32768, 32768), ImageCode::Damaged, "its pixel data end before the header says"},
        // A compressed strip is judged by the most its coding can give.
        {"tiff-lzw", qltest::OversizedTiff(32768, 32768, 16, 5), ImageCode::Damaged,
         "its compressed data are too short for the 32768 x 32768 pixels it declares"},
        {"tiff-deflate", qltest::OversizedTiff(32768, 32768, 16, 8), ImageCode::Damaged,
         "its compressed data are too short for the 32768 x 32768 pixels it declares"},
        {"tiff-unknown-coding", qltest::OversizedTiff(32768, 32768, 16, 69), ImageCode::Unsupported,
         "is compressed with scheme 69, which is not read"},
        {"jpeg", qltest::OversizedJpeg(32768, 32768), ImageCode::Damaged,
         "its data are too short for the 32768 x 32768 pixels it declares"},
        // Arithmetic coding packs a flat block tighter, but not a gigapixel into a few bytes.
        {"jpeg-arithmetic", ArithmeticCoded(qltest::OversizedJpeg(32768, 32768, 4096)), ImageCode::Damaged,
         "its data are too short for the 32768 x 32768 pixels it declares"},
        {"jpeg-long", qltest::OversizedJpeg(32768, 32768, kPadding), ImageCode::NoMemory,
         "its 32768 x 32768 pixels need 3.0 GB, more than the 1.0 GB that can be spared"},
        // Within the limit, the decode stops where the data do, long before 572 MB of rows.
        {"jpeg-within", qltest::OversizedJpeg(20000, 10000, kPadding), ImageCode::Damaged, "premature end"},
        {"pict", qltest::OversizedPict(9880, 9880), ImageCode::Unsupported, "holds no pixel image"},
        {"pict-frame", PictWithFrame(16000, 16000), ImageCode::Damaged,
         "its pixel data are too short for its 16000 x 16000 frame"},
        {"bmp-rle", RunLengthBmp(20000, 20000), ImageCode::Damaged,
         "its run-length data are too short for the 20000 x 20000 pixels it declares"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadOutcome read = ReadInChild(c.bytes, c.name, kGigabyte);
        EXPECT_EQ(read.code, c.code) << read.reason;
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
        // The test process's own pages count too; the sanitizers' shadow memory more so.
        EXPECT_LT(read.peakMegabytes, kSanitized ? 600 : 64);
    }
}

// Under the limit a user has (the machine's), a compressed strip of a few bytes that declares
// a picture of a gigabyte or more is refused before anything is taken for it.
TEST_F(ReaderMemory, CompressedTiffStripsAreJudgedBeforeTheLimit)
{
    struct Case {
        const char* name;
        uint32_t side;
        size_t stripBytes;
    } cases[] = {{"16000", 16000, 16}, {"23000", 23000, 16}, {"16000-longer", 16000, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = qltest::OversizedTiff(c.side, c.side, c.stripBytes, 5);
        if (c.stripBytes == 16)
            EXPECT_EQ(bytes.size(), 156u);
        ReadOutcome read = ReadInChild(bytes, c.name, 0);
        EXPECT_EQ(read.code, ImageCode::Damaged) << read.reason;
        const std::string side = std::to_string(c.side);
        EXPECT_NE(read.reason.find("its compressed data are too short for the " + side + " x " + side +
                                   " pixels it declares"),
                  std::string::npos)
            << read.reason;
        EXPECT_LT(read.peakMegabytes, kSanitized ? 600 : 64);
    }
}

// The bound is what the coding can do at its best: flat pictures, the most compressible
// there are, still read in every coding the bound knows.
TEST_F(ReaderMemory, FlatCompressedTiffsStillRead)
{
    const int width = 3000, height = 2000;
    for (uint16_t compression : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}) {
        SCOPED_TRACE(compression);
        const std::string path = File("flat-" + std::to_string(compression) + ".tif");
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));  // one strip of 18 MB
        std::vector<uint8_t> row(size_t(width) * 3, 0x80);
        for (int y = 0; y < height; ++y)
            ASSERT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 0);
        TIFFClose(tif);
        ImageFile file;
        ImageStatus read = ReadImageFile(path, file);
        ASSERT_TRUE(read.ok()) << read.reason;
        EXPECT_EQ(file.pixels.width, width);
        EXPECT_EQ(file.pixels.height, height);
        EXPECT_EQ(file.pixels.bgr[size_t(3) * width * height - 1], 0x80);
    }
}

TEST_F(ReaderMemory, TheLimitFollowsTheAddressSpaceLimit)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers' shadow memory does not run under an address-space limit";
    const uint64_t addressSpace = 2 * kGigabyte;
    const std::string answer = File("limit");
    qltest::ChildOutcome child = qltest::RunInChild(
        [&] {
            std::ofstream(answer) << MachineDecodeLimit();
            return 0;
        },
        addressSpace);
    ASSERT_EQ(child.exitStatus, 0);
    std::ifstream in(answer);
    uint64_t limit = 0;
    in >> limit;
    EXPECT_EQ(limit, addressSpace / 4);

    // Under it a JPEG of 16000 x 16000 pixels is refused for memory, both sizes named.
    ReadOutcome read = ReadInChild(qltest::OversizedJpeg(16000, 16000, kPadding), "jpeg", 0, addressSpace);
    EXPECT_EQ(read.code, ImageCode::NoMemory);
    EXPECT_NE(read.reason.find("its 16000 x 16000 pixels need 732 MB, more than the 512 MB that can be spared"),
              std::string::npos)
        << read.reason;
}

TEST(DecodeLimit, NamesThePictureAndTheLimit)
{
    SetDecodeLimit(512u << 20);
    ImageStatus refused = CheckDecodedSize(20000, 10000);
    EXPECT_EQ(refused.code, ImageCode::NoMemory);
    EXPECT_NE(refused.reason.find("its 20000 x 10000 pixels need 572 MB, more than the 512 MB that can be spared"),
              std::string::npos)
        << refused.reason;
    EXPECT_TRUE(CheckDecodedSize(10000, 10000, 3, 100u << 20).ok());
    EXPECT_EQ(CheckDecodedSize(10000, 10000, 3, 300u << 20).code, ImageCode::NoMemory);
    // Past any size a picture can have, whatever the limit.
    SetDecodeLimit(UINT64_MAX);
    EXPECT_EQ(CheckDecodedSize(uint64_t(1) << 40, 2).code, ImageCode::NoMemory);
    // Unset, the limit follows the machine again; the memory it has free moves while other
    // processes run, so the two readings agree only roughly.
    SetDecodeLimit(0);
    const double machine = double(MachineDecodeLimit());
    EXPECT_NEAR(double(DecodeLimit()), machine, machine / 8);
}

}  // namespace
