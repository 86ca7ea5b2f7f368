// A photograph decoded in bands on several threads gives the rows, facts and refusals of
// one decoder reading it from the top, whatever its chroma layout, height and band count.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ImageTestSupport.h"
#include "image/JpegFormat.h"
#include "image/JpegRowsInBands.h"
#include "image/RgbImageSink.h"

using namespace platform;

namespace {

// Rows into a picture sized at the start, each row counted as it is asked for, from
// whichever thread.
class CountingSink : public RowSink {
public:
    // Runs before rows are handed out and fixes the picture's size. Nothing resizes it afterwards,
    // so the pointers Row gives stay good while several threads fill their rows.
    bool Start(int width, int height) override
    {
        ++starts;
        image.Resize(width, height);
        // make_unique value-initialises the array, so each count begins at zero.
        asked = std::make_unique<std::atomic<int>[]>(size_t(height));
        return true;
    }
    // Threads write to separate rows and need no lock. The count is atomic for the case the test
    // looks for: two bands asking for the same row at once, where a plain int could lose one of
    // the increments.
    uint8_t* Row(int y) override
    {
        ++asked[size_t(y)];
        return image.row(y);
    }
    // Fails for a row skipped as well as for one asked for twice, such as a row that two
    // neighbouring bands both deliver. Call it once the reader has returned.
    bool EachRowOnce() const
    {
        for (int y = 0; y < image.height; ++y)
            if (asked[size_t(y)] != 1)
                return false;
        return true;
    }

    RgbImage image;
    int starts = 0;
    std::unique_ptr<std::atomic<int>[]> asked;
};

// When grey is set, h and v are ignored, as a single component has no chroma to sample against.
struct Layout {
    const char* name;
    int h, v;  // the luma's sampling; the chroma is 1 x 1
    bool grey;
    bool progressive;
};

// The lambda runs after libjpeg's defaults, which halve the chroma both ways, so every colour
// layout sets all three components' factors itself.
std::vector<uint8_t> Encode(const RgbImage& image, const Layout& layout)
{
    return imagetest::LibjpegEncode(image, 88, [&](jpeg_compress_struct& info) {
        if (layout.grey) {
            jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        } else {
            info.comp_info[0].h_samp_factor = layout.h;
            info.comp_info[0].v_samp_factor = layout.v;
            for (int c = 1; c < 3; ++c)
                info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        }
        // Comes after the colour space is chosen, because libjpeg builds the scan script from the
        // number of components then set.
        if (layout.progressive)
            jpeg_simple_progression(&info);
    });
}

class JpegRowsInBands : public imagetest::ScratchTest {};

TEST_F(JpegRowsInBands, GiveTheRowsOfOneDecoder)
{
    const Layout layouts[] = {{"4:4:4", 1, 1, false, false}, {"4:2:2", 2, 1, false, false},
                              {"4:2:0", 2, 2, false, false}, {"4:4:0", 1, 2, false, false},
                              {"grey", 1, 1, true, false},   {"progressive 4:2:0", 2, 2, false, true}};
    // Heights that end mid-block and bands that end mid-block of the chroma.
    const std::pair<int, int> sizes[] = {{301, 1001}, {64, 777}, {97, 300}};
    for (const auto& [width, height] : sizes) {
        const RgbImage picture = imagetest::Panorama(width, height);
        for (const Layout& layout : layouts) {
            const std::string path = File("photo.jpg");
            imagetest::WriteBytes(path, Encode(picture, layout));
            // The reference is read once per layout by the single decoder, and every band count is
            // held against it.
            RgbImage whole;
            RgbImageSink wholeSink(whole);
            ImageFile wholeFacts;
            ASSERT_TRUE(ReadJpegRows(path, wholeSink, wholeFacts).ok());
            for (int bands : {1, 2, 3, 7}) {
                SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(width) + "x" + std::to_string(height) +
                             " in " + std::to_string(bands));
                // A new sink for each band count, so the counts of one read don't carry over to
                // the next.
                CountingSink sink;
                ImageFile facts;
                const ImageStatus read = ReadJpegRowsInBands(path, sink, facts, bands);
                ASSERT_TRUE(read.ok()) << read.reason;
                // A second Start would resize the picture and reset the counts under bands already
                // writing.
                EXPECT_EQ(sink.starts, 1);
                EXPECT_TRUE(sink.EachRowOnce());
                EXPECT_EQ(sink.image.width, whole.width);
                EXPECT_EQ(sink.image.height, whole.height);
                // Equal to the byte, with no tolerance. libjpeg's default smooth upsampling blends
                // neighbouring chroma rows where they are halved vertically, so a decoder starting
                // cold at a band's edge would show up here.
                EXPECT_TRUE(sink.image.bgr == whole.bgr);
                EXPECT_EQ(facts.format, wholeFacts.format);
                EXPECT_EQ(facts.orientation, wholeFacts.orientation);
                EXPECT_EQ(facts.depth.bitsPerPixel, wholeFacts.depth.bitsPerPixel);
            }
        }
    }
}

TEST_F(JpegRowsInBands, RefuseWhatOneDecoderRefusesInItsWords)
{
    const std::vector<uint8_t> good = Encode(imagetest::Panorama(200, 1200), {"4:2:0", 2, 2, false, false});
    // Within coded data 0xFF opens a marker, so this run interrupts the rows while the headers and
    // the file's length stay as they were.
    std::vector<uint8_t> corrupt = good;
    // Past the headers, in the coded data of the rows near the bottom.
    for (size_t i = good.size() * 3 / 4; i < good.size() * 3 / 4 + 64; ++i)
        corrupt[i] = 0xFF;
    // The cuts fall at different stages: halfway through the file, just before the two-byte end
    // marker with all the rows' data present, and at 300 bytes, before any coded data.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"cut before its end of image", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"coded data overwritten", corrupt},
        {"headers only", std::vector<uint8_t>(good.begin(), good.begin() + 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("damaged.jpg");
        imagetest::WriteBytes(path, c.bytes);
        RgbImage whole;
        RgbImageSink wholeSink(whole);
        ImageFile wholeFacts;
        const ImageStatus expected = ReadJpegRows(path, wholeSink, wholeFacts);
        // If the single decoder accepted the file, there would be no refusal to compare with.
        ASSERT_FALSE(expected.ok());
        CountingSink sink;
        ImageFile facts;
        const ImageStatus read = ReadJpegRowsInBands(path, sink, facts, 4);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.code, expected.code);
        EXPECT_EQ(read.reason, expected.reason);
    }
    CountingSink sink;
    ImageFile facts;
    EXPECT_EQ(ReadJpegRowsInBands(File("missing.jpg"), sink, facts, 4).code, ImageCode::CannotOpen);
}

// The band count is a ceiling that the height may lower. For 682 rows, 682 / 256 leaves room for 2
// bands, not 7; 682 / 2 = 341 goes up to 352, which is 22 blocks of 16, and the last band gets the
// remaining 330. The result can exceed the height, as 1000 rows in one band give 1008.
TEST(JpegDecodeBandRows, CutsInWholeBlockRowsOfAtLeastAFewHundredRows)
{
    const struct {
        int height, bands, rows;
    } cases[] = {
        {4000, 7, 576},  // 4000 / 7 = 571.4, up to whole 16-row blocks
        {682, 7, 352},   // room for two bands of 256 rows or more
        {255, 7, 256},   // one band, the whole picture
        {1000, 1, 1008},
        {3000, 4, 752},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " in " + std::to_string(c.bands));
        EXPECT_EQ(JpegDecodeBandRows(c.height, c.bands), c.rows);
    }
}

}  // namespace
