// The Exif extraction's choices: image size sources, thumbnails and views, resolution units,
// exposure values, the firmware rule and TIFF kinds told by the maker note.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ExifFiles.h"

using namespace qltest;

namespace {

// Neither the 0 x 0 frame nor the Exif pixel dimensions give a size here. The resolution test
// below uses the same empty frame but supplies tags 40962 and 40963, and is accepted.
TEST(ExifExtractionTest, AnImageWithoutAnySizeIsRefused)
{
    TiffIfd ifd0;
    ifd0.ascii(272, "No size");
    ParseRun run;
    parseBytes(exifJpegOf(ifd0, {.width = 0, .height = 0}), run);
    EXPECT_EQ(run.status, 0x0400002C);
}

TEST(ExifExtractionTest, ThumbnailsDecideTheView)
{
    {
        TiffIfd ifd1;
        // A thumbnail pointer with length 0 has to count as no thumbnail: nothing is written, and
        // the view record stays all zero.
        ifd1.longs(513, {8}).longs(514, {0});
        TiffIfd ifd0;
        ifd0.ascii(272, "Empty thumbnail").next(ifd1);
        ParseRun run;
        parseBytes(exifJpegOf(ifd0), run);
        ASSERT_EQ(run.status, 0);
        const qlBaseViewProperties zero{};
        EXPECT_EQ(std::memcmp(&run.view, &zero, sizeof zero), 0);
        EXPECT_EQ(run.thumbnail.writes, 0);
    }
    {
        // A 160 x 120 JPEG with "thm" as interoperability index is a thumbnail file.
        TiffIfd interop;
        interop.ascii(1, "thm");
        TiffIfd exif;
        exif.subIfd(40965, interop);
        TiffIfd ifd0;
        ifd0.ascii(272, "Thumbnail file").subIfd(34665, exif);
        ParseRun run;
        parseBytes(exifJpegOf(ifd0, {.width = 160, .height = 120}), run);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.view.imageKind, 6);
        EXPECT_EQ(run.view.width, 160);
        EXPECT_EQ(run.fullView.view.imageKind, 0);
        EXPECT_EQ(run.fullView.view.width, 0) << "the full view comes back cleared";
    }
}

TEST(ExifExtractionTest, ResolutionsInCentimetresAndExposureFromExposureTime)
{
    TiffIfd exif;
    exif.rational(33434, 1, 125).shorts(40962, {100}).shorts(40963, {50});
    TiffIfd ifd0;
    ifd0.rational(282, 72, 1).rational(283, 72, 1).shorts(296, {3}).subIfd(34665, exif).ascii(305, "a trailing value");
    ParseRun run;
    parseBytes(exifJpegOf(ifd0, {.width = 0, .height = 0}), run);
    ASSERT_EQ(run.status, 0);
    // 72 per centimetre is 182.88 per inch, cut to 182. The aspect ratio is 1.0 although the
    // picture is 100 x 50, so it does not follow from the pixel counts.
    EXPECT_EQ(run.fullView.view.xResolution, 182);
    EXPECT_EQ(run.fullView.view.yResolution, 182);
    EXPECT_FLOAT_EQ(run.fullView.view.aspectRatio, 1.0f);
    // No shutter speed value is stored, so it is derived from the exposure time as log2(1 / t),
    // about 6.966 for 1/125.
    EXPECT_NEAR(run.shooting.shutterSpeedValue, std::log2(125.0), 1e-5);
    EXPECT_EQ(run.fullView.view.width, 100);

    TiffIfd dense;
    dense.rational(282, 65535, 1).rational(283, 65535, 1).shorts(296, {3}).subIfd(34665, exif);
    dense.ascii(305, "a trailing value");
    ParseRun high;
    parseBytes(exifJpegOf(dense, {.width = 0, .height = 0}), high);
    ASSERT_EQ(high.status, 0);
    // 65535 * 2.54 is 166458.9; its whole part less 2 * 65536 leaves 35386.
    EXPECT_EQ(high.fullView.view.xResolution, static_cast<uint16_t>(166458)) << "kept to 16 bits";
}

TEST(ExifExtractionTest, AMakerNoteWithoutFirmwareTextLosesItsShootingArrays)
{
    // Elements 1 and 2 carry the settings mode and word. Element 6 of tag 4 counts 1/32 steps, so
    // 64 means a bias of 2.0. The Exif bias of -1/3 differs so that the result tells which source
    // was used.
    std::vector<uint16_t> tag1 = selfSized(20, 0);
    tag1[1] = 1;
    tag1[2] = 77;
    std::vector<uint16_t> tag4 = selfSized(20, 0);
    tag4[6] = 64;
    TiffIfd exifExtra;
    exifExtra.srational(37380, -1, 3);
    for (const char* firmware : {"Firmware Version 2", "Edited by a tool"}) {
        TiffIfd note;
        note.shorts(1, tag1).shorts(4, tag4).ascii(7, firmware);
        ParseRun run;
        parseBytes(exifJpegOf(makerIfd0("Orvan Test 100", note, exifExtra)), run);
        ASSERT_EQ(run.status, 0);
        if (firmware[0] == 'F') {
            EXPECT_EQ(run.shooting.settingsWord, 77);
            EXPECT_EQ(run.shooting.settingsMode, 1);
            EXPECT_FLOAT_EQ(run.shooting.exposureBias, 2.0f);
        } else {
            // Without the firmware text the arrays are dropped: the settings keep their unknown
            // marks, -1 and 0xFF, and the bias falls back to the Exif rational.
            EXPECT_EQ(run.shooting.settingsWord, -1);
            EXPECT_EQ(run.shooting.settingsMode, 0xFF);
            EXPECT_FLOAT_EQ(run.shooting.exposureBias, -1.0f / 3.0f);
        }
    }
}

TEST(ExifExtractionTest, TiffKindsToldByTheMakerNote)
{
    std::vector<uint16_t> tag1 = selfSized(20, 0);
    tag1[9] = 6;
    TiffIfd note;
    note.shorts(1, tag1);
    const Bytes thumb = encodeJpeg(16, 16);
    TiffIfd ifd1;
    ifd1.dataBlock(513, 514, thumb);
    TiffIfd exif;
    exif.longs(40962, {3000}).longs(40963, {2000}).makerNote(note);
    TiffIfd ifd0;
    ifd0.ascii(271, "Orvan").ascii(272, "VK2 body").subIfd(34665, exif).next(ifd1);
    MemoryFile file(buildTiff(ifd0));
    ParseRun run;
    parseFile(file, run);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.fullView.view.imageKind, 15);
    EXPECT_EQ(run.fullView.view.width, 3000) << "PixelXDimension stored as LONG";
    // The 16 x 16 thumbnail is reported as 160 x 120, so this size is not taken from its own
    // frame; its bytes still arrive unchanged.
    EXPECT_EQ(run.view.width, 160);
    EXPECT_EQ(run.view.height, 120);
    EXPECT_EQ(run.thumbnail.data(), thumb);
}

}  // namespace
