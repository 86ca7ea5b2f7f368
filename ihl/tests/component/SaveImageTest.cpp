// Saving edited pixels as a JPEG that keeps the source's camera information and rating.
#include <cstdio>
#include <filesystem>
#include <set>

#include <jpeglib.h>

#include "ComponentFixture.h"
#include "temp/qlTempFiles.h"

namespace {

namespace fs = std::filesystem;
using ihltest::Bytes;
using ihltest::Component;

using SaveFn = int32_t (*)(const char*, const ihl_PixelRecord*, const ihl_PixelRecord*, const ihl_SaveSettings*,
                           const char*, qlRuntimeTypeProperty* const*, uint32_t, const char*);

// The rating stands in an element here, while foreignPacket writes it as an attribute.
const std::string kRated4 =
    "<?xpacket begin='' id='x'?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:Rating>4</xmp:Rating></rdf:Description></rdf:RDF>"
    "</x:xmpmeta><?xpacket end='w'?>";

struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
};

// Decodes the whole picture with libjpeg, independently of the library's own codec. The rows are
// thrown away; what counts is that the decoder gets through them without an error.
Decoded decode(const Bytes& jpeg)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // libjpeg's default handler ends the process. Throwing the message code instead leads to the
    // catch below, and the result keeps ok as false.
    errors.error_exit = [](j_common_ptr common) { throw common->err->msg_code; };
    Decoded result;
    try {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        std::vector<uint8_t> row(size_t(info.output_width) * info.output_components);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        // Set only after the last decoding call, so ok means that the header and the rows were
        // read and the decoder finished.
        result = {true, int(info.output_width), int(info.output_height)};
    } catch (int) {
    }
    // Stands after the catch so that the decoder's memory is released on both paths.
    jpeg_destroy_decompress(&info);
    return result;
}

// The markers of the segments before the scan.
std::vector<uint8_t> markers(const Bytes& jpeg)
{
    std::vector<uint8_t> found;
    // Starts behind the two bytes of the start marker. Each step adds 2 for the marker to the
    // segment's length, which includes its own two bytes: a length of 16 moves on by 18. The walk
    // ends at the scan, whose data carries no length to step over.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        found.push_back(jpeg[at + 1]);
        at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return found;
}

// A set, because a directory is listed in no particular order.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class SaveImage : public Component {
protected:
    // The test's name is part of the path, so the exact folder listings below are not disturbed by
    // files of the other tests.
    std::string folder = ql::privateTempFolder() + "/save" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string source;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 48 * 3);
    // The pixel pointer is filled in by SetUp. The byte count is exactly width x height x 3, which
    // is 9216.
    ihl_PixelRecord main{64, 48, 0, 64 * 48 * 3, nullptr};
    ihl_PixelRecord thumbnail{0, 0, 0, 0, nullptr};
    ihl_SaveSettings settings{IHL_KIND_CAMERA_JPEG, 8, 1, 0, 72, 0, 0, nullptr};

    void SetUp() override
    {
        Component::SetUp();
        fs::create_directories(folder);
        // The source: an Exif JPEG rated 4, which the parse double reports as a camera JPEG.
        source = ihltest::WriteTempFile(ihltest::ratedJpeg(kRated4), ".jpg");
        answerAs(IHL_KIND_CAMERA_JPEG);
        // The double supplies the Exif block for the saved file; the source's rating comes from
        // the packet inside the source file.
        parse.SetBytes("exif", qltest::minimalExifBlock());
        // Gives a varied picture instead of a flat one; the product wraps at 256, so sample 37 is
        // 259 - 256 = 3.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        main.pixels = pixels.data();
    }
    int32_t save(const std::string& destination)
    {
        return fn<SaveFn>("IHL_SaveImage")(source.c_str(), &main, &thumbnail, &settings, "Panoquilt", nullptr, 0,
                                           destination.c_str());
    }
};

TEST_F(SaveImage, TheSavedJpegCarriesExifAndTheSourcesRating)
{
    const std::string destination = folder + "/photo.jpg";
    // A neighbour with the destination's base name and a likely temporary ending. It has to
    // survive the save with its content.
    std::ofstream(folder + "/photo.tmp") << "someone else's file";
    ASSERT_EQ(save(destination), 0);

    const Bytes file = ihltest::readFile(destination);
    const Decoded decoded = decode(file);
    ASSERT_TRUE(decoded.ok) << "libjpeg reads the file";
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 48);
    const std::vector<uint8_t> segments = markers(file);
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments[0], 0xE1);
    // The first segment's marker is at 2 and its length at 4, so its payload begins at 6.
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 10), "Exif");
    EXPECT_EQ(std::count(segments.begin(), segments.end(), 0xE0), 0) << "no APP0";
    const Bytes packet = ihltest::xmpPayload(file);
    ASSERT_FALSE(packet.empty()) << "an XMP APP1";
    EXPECT_NE(std::string(packet.begin(), packet.end()).find("<xmp:Rating>4</xmp:Rating>"), std::string::npos);
    // Checked with another program as well, since finding the text in the packet does not show
    // that an XMP reader accepts it.
    EXPECT_EQ(ihltest::exiftoolRating(destination), "4");

    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"photo.jpg", "photo.tmp"}))
        << "no temporary file is left and no other file is deleted";
    // The length of the text written above, so the file was neither replaced nor cut.
    EXPECT_EQ(ihltest::readFile(folder + "/photo.tmp").size(), 19u);
}

TEST_F(SaveImage, AFailingConversionLeavesTheFolderAsItWas)
{
    const std::string destination = folder + "/photo.jpg";
    std::ofstream(destination) << "the old picture";
    // A quality level of 0 is refused. By then the destination already exists, so the test can
    // show that a failed save does not touch the old file.
    settings.qualityLevel = 0;
    EXPECT_EQ(save(destination), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"photo.jpg"});
    // "the old picture" has 15 characters.
    EXPECT_EQ(ihltest::readFile(destination).size(), 15u);
}

// A segment's 16-bit length cannot describe more; writing it anyway would corrupt the file.
TEST_F(SaveImage, ExifDataTooLongForItsSegmentIsRefused)
{
    std::vector<uint8_t> exif = qltest::minimalExifBlock();
    // The length field holds at most 65535 and counts its own two bytes, which leaves 65533 for
    // the payload. A block of 65535 bytes is therefore too long by at least two.
    exif.resize(0xFFFF, 0);
    parse.SetBytes("exif", exif);
    EXPECT_EQ(save(folder + "/photo.jpg"), IHL_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(SaveImage, PixelsShorterThanTheirSizeAreRefused)
{
    // One byte short, 9215 instead of 9216: the smallest shortage that has to be noticed before
    // the pixels are read.
    main.byteCount = 64 * 48 * 3 - 1;
    EXPECT_EQ(save(folder + "/photo.jpg"), IHL_ERR_BAD_ARGUMENT);
    EXPECT_TRUE(namesIn(folder).empty());
    // Put back to the right count, so that the missing source is the one thing wrong with the next
    // call, which answers 32.
    main.byteCount = 64 * 48 * 3;
    EXPECT_EQ(fn<SaveFn>("IHL_SaveImage")("/no/such/file.jpg", &main, &thumbnail, &settings, "", nullptr, 0,
                                          (folder + "/photo.jpg").c_str()),
              32);
}

TEST_F(SaveImage, AClientsRatingOverridesTheSources)
{
    ihltest::RatingRecord rating;
    // Differs from the 4 in the source's packet, so the saved value shows which of the two won.
    rating.rating = 2.0f;
    qlRuntimeTypeProperty* extra[] = {rating.property(), nullptr};
    const std::string destination = folder + "/photo.jpg";
    ASSERT_EQ(fn<SaveFn>("IHL_SaveImage")(source.c_str(), &main, &thumbnail, &settings, "", extra, 0,
                                          destination.c_str()),
              0);
    EXPECT_EQ(ihltest::exiftoolRating(destination), "2");
}

}  // namespace
