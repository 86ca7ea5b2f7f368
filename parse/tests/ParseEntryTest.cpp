// The main road: QLParseThumbnailFileStreamEx2 on an Exif JPEG, an Exif TIFF and heap files, with
// every record and stream, checked against the values the fixtures hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "TiffWriter.h"
#include "support/ParseRun.h"

using namespace qltest;
using V = CameraFileValues;

namespace {

// Builds camera files in memory, hands them to the parser through MemoryFile streams and compares
// what lands in ParseRun with the values the fixtures were built from. A run goes from bytes
// through parseFile to a status, two views, picture and shooting properties, a thumbnail stream
// and a list of records looked up by id. The value tests assert the status first, since after a
// failure the structures still hold their initial contents. The JPEG and TIFF tests share the
// focal-plane check, and one configurable heap builder serves the tests of shooting values and
// model names. The last test turns to statuses, hooks and closes.
void expectFocalPlane(const std::vector<RuntimeRecord>& records)
{
    const Bytes* fp = findRecord(records, 8);
    // A failed ASSERT returns from this helper alone, so the calling test still goes on to its
    // other records.
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fp->size(), sizeof(qlFocalPlaneInfo));
    qlFocalPlaneInfo info;
    // Copying into a local structure avoids reading the fields through a cast pointer into a byte
    // vector, which has no type or alignment to rely on.
    std::memcpy(&info, fp->data(), sizeof info);
    // The unary plus yields a temporary, so the macro's reference parameters bind to a copy and
    // not to the field itself, as a packed field would require.
    EXPECT_EQ(+info.focalLength[0], V::kFocalLength[0]);
    EXPECT_EQ(+info.focalLength[1], V::kFocalLength[1]);
    EXPECT_EQ(+info.xResolution[0], V::kFocalPlaneX[0]);
    EXPECT_EQ(+info.xResolution[1], V::kFocalPlaneX[1]);
    EXPECT_EQ(+info.yResolution[0], V::kFocalPlaneY[0]);
    EXPECT_EQ(+info.yResolution[1], V::kFocalPlaneY[1]);
    EXPECT_EQ(info.resolutionUnit, V::kFocalPlaneUnit);
}

TEST(ParseEntryTest, ExifJpegFillsTheRecordsStreamsAndThumbnail)
{
    const Bytes jpeg = jfifExifJpeg();
    MemoryFile file(jpeg);
    ParseRun run;
    parseFile(file, run, static_cast<uint32_t>(jpeg.size()));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(file.opens, 1);
    EXPECT_EQ(file.closes, 1);

    const qlBaseViewProperties& f = run.fullView.view;
    EXPECT_STREQ(f.modelName, V::kModel);
    EXPECT_EQ(f.imageKind, 5);
    EXPECT_EQ(f.width, V::kWidth);
    EXPECT_EQ(f.height, V::kHeight);
    EXPECT_EQ(f.bitsPerPixel, 24);
    EXPECT_EQ(f.isColour, 1);
    EXPECT_EQ(f.xResolution, 300);
    EXPECT_FLOAT_EQ(f.aspectRatio, 1.0f);
    // The figure is the whole file's length in bits spread over the full picture's pixels, which
    // is why the length was passed to parseFile above.
    EXPECT_FLOAT_EQ(run.fullView.fileBitsPerPixel, jpeg.size() * 8.0f / (V::kWidth * V::kHeight));
    EXPECT_EQ(run.fullView.storageFormat, 1);
    EXPECT_EQ(+run.fullView.reservedB, -1);

    EXPECT_EQ(run.view.imageKind, 5);
    EXPECT_EQ(run.view.width, V::kThumbWidth);
    EXPECT_EQ(run.view.height, V::kThumbHeight);
    // The thumbnail must match a fresh encoding byte for byte, so this relies on encodeJpeg giving
    // the same output for the same arguments.
    EXPECT_EQ(run.thumbnail.data(), encodeJpeg(V::kThumbWidth, V::kThumbHeight, 3, false));

    EXPECT_EQ(+run.picture.shootingTime, localSeconds(V::kDateTimeOriginal));
    EXPECT_FLOAT_EQ(run.shooting.apertureValue, -1.0f);
    // 100 is also what the shutter speed holds after a failed heap parse further down, so it
    // stands for a value the file did not supply.
    EXPECT_FLOAT_EQ(run.shooting.shutterSpeedValue, 100.0f);
    EXPECT_EQ(run.shooting.settingsMode, 0xFF);

    const auto records = run.records();
    expectFocalPlane(records);
    const Bytes* orientation = findRecord(records, 7);
    ASSERT_NE(orientation, nullptr);
    // Record 7 starts with a 32-bit rotation in degrees, followed at byte 4 by a 16-bit mirror
    // flag, here a plain quarter turn.
    EXPECT_EQ(valueAt<int32_t>(*orientation, 0), 90);
    EXPECT_EQ(valueAt<int16_t>(*orientation, 4), 0);
    const Bytes* maker = findRecord(records, 128);
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(valueAt<uint32_t>(*maker, 0), 6u);
    // The leading count of 6 covers the five letters and their terminator. The explicit length in
    // the expected string keeps that zero byte, which a plain literal conversion would drop.
    EXPECT_EQ(std::string(maker->begin() + 4, maker->end()), std::string("ORVAN\0", 6));
    const Bytes* version = findRecord(records, 51);
    ASSERT_NE(version, nullptr);
    // The version is four bare characters with neither a count nor a terminator, so the record's
    // whole range is compared.
    EXPECT_EQ(std::string(version->begin(), version->end()), "0230");
    const Bytes* colour = findRecord(records, 261);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(valueAt<uint16_t>(*colour, 0), 0xFFFF);
}

// Runs one set of expectations over a little-endian and a big-endian file. Since the numbers must
// come out the same, a value left in the file's own byte order fails in one of the two passes.
TEST(ParseEntryTest, TheMakersMovedMakerNoteIsReadInBothByteOrders)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        ParseRun run;
        MemoryFile file(makerNoteJpeg(order));
        parseFile(file, run);
        ASSERT_EQ(run.status, 0);
        EXPECT_STREQ(run.picture.imageTypeText, "VKF image type");
        EXPECT_STREQ(run.picture.ownerName, "Owner");
        EXPECT_EQ(+run.picture.fileNumber, 1000123u);
        EXPECT_EQ(run.view.imageKind, 5) << "the IFD1 thumbnail wins over the maker-note image type";
        EXPECT_EQ(run.shooting.settingsWord, 22);
        EXPECT_EQ(run.shooting.settingsMode, 0xFF);
        // The maker note keeps these readings as integers in steps of 1/32, so 148 becomes 4.625.
        // Such fractions are exact in a float.
        EXPECT_FLOAT_EQ(run.shooting.apertureValue, 148 / 32.0f);
        EXPECT_FLOAT_EQ(run.shooting.shutterSpeedValue, 185 / 32.0f);
        EXPECT_FLOAT_EQ(run.shooting.flashOutput, 481 / 32.0f);
        const auto records = run.records();
        const Bytes* modelId = findRecord(records, 58);
        ASSERT_NE(modelId, nullptr);
        EXPECT_EQ(valueAt<uint32_t>(*modelId, 0), 0x01380000u);
        const Bytes* pairA = findRecord(records, 2);
        ASSERT_NE(pairA, nullptr);
        EXPECT_EQ(valueAt<int16_t>(*pairA, 0), 55);
        EXPECT_EQ(valueAt<int16_t>(*pairA, 2), 332);
        const Bytes* tag2 = findRecord(records, 4);
        ASSERT_NE(tag2, nullptr);
        // The quotient is about 20.95, so a reader that cut the fraction off would give 20 and
        // fail here.
        EXPECT_EQ(valueAt<uint16_t>(*tag2, 2), 21) << "180 / 275 x 32, rounded";
    }
}

// Covers the same Exif values in a TIFF container. No file length is passed here, and no figure
// that depends on the length is checked.
TEST(ParseEntryTest, ExifTiffReadsThroughTheStream)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        MemoryFile file(exifTiff(order));
        ParseRun run;
        parseFile(file, run);
        ASSERT_EQ(run.status, 0);
        const qlBaseViewProperties& f = run.fullView.view;
        EXPECT_STREQ(f.modelName, V::kModel);
        EXPECT_EQ(f.imageKind, 8);
        EXPECT_EQ(f.width, V::kWidth) << "PixelXDimension comes before IFD0's size";
        EXPECT_EQ(f.bitsPerSample, 8);
        EXPECT_EQ(f.bitsPerPixel, 24);
        EXPECT_EQ(f.xResolution, 72);
        EXPECT_EQ(run.fullView.storageFormat, 2);
        EXPECT_EQ(run.view.imageKind, 0) << "no IFD1";
        EXPECT_EQ(+run.picture.shootingTime, localSeconds(V::kDateTimeOriginal));
        const auto records = run.records();
        expectFocalPlane(records);
        const Bytes* orientation = findRecord(records, 7);
        ASSERT_NE(orientation, nullptr);
        EXPECT_EQ(valueAt<int32_t>(*orientation, 0), 0);
    }
}

// Here the values come from heap records instead of Exif tags. The file length is passed although
// the bits per pixel must not follow it, which shows that the stored 2.5 takes precedence.
TEST(ParseEntryTest, HeapFileFillsTheRecordsFromItsImageProperties)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        const Bytes heapFile = minimalKmdrFile(order);
        MemoryFile file(heapFile);
        ParseRun run;
        parseFile(file, run, static_cast<uint32_t>(heapFile.size()));
        ASSERT_EQ(run.status, 0);
        const qlBaseFullViewProperties& f = run.fullView;
        EXPECT_STREQ(f.view.modelName, V::kModel);
        EXPECT_STREQ(run.view.modelName, V::kModel);
        EXPECT_EQ(f.view.imageKind, 1);
        EXPECT_EQ(f.view.width, V::kWidth);
        EXPECT_EQ(f.view.height, V::kHeight);
        EXPECT_EQ(f.view.bitsPerSample, 12);
        EXPECT_EQ(f.view.bitsPerPixel, 24);
        EXPECT_FLOAT_EQ(f.fileBitsPerPixel, 2.5f) << "the image format's compression, whatever the length";
        EXPECT_EQ(f.storageFormat, 1);
        EXPECT_EQ(f.storedWidth, V::kWidth);
        EXPECT_EQ(f.storedXResolution, 180);
        EXPECT_EQ(+f.reservedA, -1);
        // Kind 0 is also what the TIFF without a thumbnail directory gives, yet the model name in
        // this same view is filled.
        EXPECT_EQ(run.view.imageKind, 0);
        EXPECT_EQ(+run.picture.fileNumber, 1234567u);
        EXPECT_STREQ(run.picture.ownerName, "Owner Name");
        // The expected time is the one whose local clock shows the stamp's UTC fields: gmtime_r
        // splits the shifted stamp into 11:34:56 and the date, and mktime then reads those parts
        // as local time. The result therefore depends on the time zone of the machine, in the same
        // way as the value under test.
        std::time_t utc = 1625402096 - 3600;
        std::tm parts{};
        gmtime_r(&utc, &parts);
        // gmtime_r leaves this flag at 0, which would make mktime assume standard time and miss by
        // an hour where daylight time applies. A value of -1 lets it decide.
        parts.tm_isdst = -1;
        EXPECT_EQ(+run.picture.shootingTime, static_cast<int32_t>(std::mktime(&parts)));
        EXPECT_FLOAT_EQ(run.shooting.apertureValue, -1.0f);

        const auto records = run.records();
        const Bytes* rotation = findRecord(records, 7);
        ASSERT_NE(rotation, nullptr);
        EXPECT_EQ(valueAt<int32_t>(*rotation, 0), 90);
        const Bytes* maker = findRecord(records, 128);
        ASSERT_NE(maker, nullptr);
        EXPECT_EQ(valueAt<uint32_t>(*maker, 0), 6u);
        const Bytes* colour = findRecord(records, 261);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(valueAt<uint16_t>(*colour, 0), 1);
    }
}

// A heap file with the shooting arrays, a long model name and a user comment.
Bytes richHeapFile(const std::string& model, bool withMakerModel = true)
{
    // Record 0x080A holds the maker and the model as two terminated strings back to back. For
    // "Orvan Test 100" that makes 6 + 15 = 21 bytes.
    Bytes names{'O', 'R', 'V', 'A', 'N', 0};
    names.insert(names.end(), model.begin(), model.end());
    names.push_back(0);
    VkfHeapWriter camera;
    camera.text(0x0810, "Owner");
    // Leaving this record out makes the parse fail with 0x0400002C, which the missing-record case
    // below depends on.
    if (withMakerModel)
        camera.bytes(0x080A, names);
    std::vector<uint16_t> shot(33, 0);
    // The first element gives the array's own size in bytes, 33 x 2 = 66, just as the settings
    // array below starts with 46 x 2 = 92. Change the element counts and these numbers together.
    shot[0] = 66;
    shot[2] = 168;  // ISO 125
    shot[4] = static_cast<uint16_t>(int16_t(4 * 32));
    shot[5] = static_cast<uint16_t>(int16_t(7 * 32));
    // A negative bias is stored in two's complement: -32 becomes 0xFFE0. Read as unsigned, it
    // would come out as 2047 instead of -1.
    shot[6] = static_cast<uint16_t>(int16_t(-1 * 32));
    shot[9] = 3;
    shot[13] = 64;
    // Elements not set below hold 0x7FFF, so a read from a wrong index tends to show up as a value
    // no check expects.
    std::vector<uint16_t> settings(46, 0x7FFF);
    settings[0] = 92;
    settings[1] = 1;
    settings[2] = 5;
    settings[5] = 1;  // becomes the first value of the made-up 0x1010
    settings[16] = 0;
    VkfHeapWriter props;
    // u32s takes 32-bit words, so the floats go in as their bit patterns. The rotation is word 3
    // of 0x1810, here 0.
    props.u32s(0x1803, {0x00030000, floatBits(1.0f)})
        .u32s(0x1810, {1000, 1000, floatBits(1.5f), 0, 8, 24, 1})
        .u32s(0x180E, {1000000000, 0, 0})
        .text(0x0805, "user comment")
        .subHeap(0x2807, camera);
    VkfHeapWriter settingsHeap;
    settingsHeap.u16s(0x102A, shot).u16s(0x102D, settings);
    props.subHeap(0x300B, settingsHeap);
    VkfHeapWriter root;
    root.subHeap(0x300A, props);
    return vkfHeapImage(root, "KMDR");
}

// The array elements differ in value (4, 7, -1 and 2 after division by 32), so two swapped indexes
// cannot go unnoticed.
TEST(ParseEntryTest, HeapFileShootingValuesComeFromTheShotAndSettingsArrays)
{
    MemoryFile file(richHeapFile("Orvan Test 100"));
    ParseRun run;
    parseFile(file, run);
    ASSERT_EQ(run.status, 0);
    EXPECT_FLOAT_EQ(run.shooting.apertureValue, 4.0f);
    EXPECT_FLOAT_EQ(run.shooting.shutterSpeedValue, 7.0f);
    EXPECT_FLOAT_EQ(run.shooting.exposureBias, -1.0f);
    EXPECT_FLOAT_EQ(run.shooting.flashOutput, 2.0f);
    EXPECT_EQ(run.shooting.settingsWord, 5);
    EXPECT_EQ(run.shooting.settingsMode, 1);
    const auto records = run.records();
    const Bytes* iso = findRecord(records, 12);
    ASSERT_NE(iso, nullptr);
    // At 32 codes to a doubling, with 160 for ISO 100, code 168 works out at about 119. The
    // expected 125 is thus a standard speed and not the bare result of the formula.
    EXPECT_EQ(valueAt<uint16_t>(*iso, 0), 125);
    const Bytes* pairA = findRecord(records, 2);
    ASSERT_NE(pairA, nullptr) << "made up from shot[9] when 0x1010 is absent";
    EXPECT_EQ(valueAt<int16_t>(*pairA, 0), 1);
    // The 3 in shot[9] comes out as 2 here.
    EXPECT_EQ(valueAt<int16_t>(*pairA, 2), 2);
    const auto comments = run.comments();
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].id, 11);
    // The comment's data is an 8-byte prefix, a 32-bit count and the text. The count of 13
    // includes the terminator, which the next check leaves out by stopping one byte early.
    EXPECT_EQ(valueAt<uint32_t>(comments[0].data, 8), 13u);
    EXPECT_EQ(std::string(comments[0].data.begin() + 12, comments[0].data.end() - 1), "user comment");
}

TEST(ParseEntryTest, HeapFileModelNamesAndMissingRecords)
{
    {
        MemoryFile file(richHeapFile(std::string(40, 'Q')));
        ParseRun run;
        parseFile(file, run);
        ASSERT_EQ(run.status, 0);
        // 28 letters and three dots make 31 characters, which with the terminator fill 32 bytes.
        EXPECT_EQ(std::string(run.fullView.view.modelName), std::string(28, 'Q') + "...");
    }
    {
        MemoryFile file(richHeapFile("Orvan Test 100", false));
        ParseRun run;
        parseFile(file, run);
        EXPECT_EQ(run.status, 0x0400002C);
        EXPECT_EQ(run.fullView.view.imageKind, 0) << "records keep their initial values";
        EXPECT_EQ(+run.picture.fileNumber, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(run.shooting.shutterSpeedValue, 100.0f);
    }
}

TEST(ParseEntryTest, EntryPointsCheckHooksAndLetClientStatusesWin)
{
    {
        MemoryFile file(jfifExifJpeg());
        file.withoutSeek();
        ParseRun run;
        parseFile(file, run);
        EXPECT_EQ(run.status, 0x04000060);
        // The missing seek hook must be noticed before the other hooks are used, so not even an
        // open has happened.
        EXPECT_EQ(file.hookCalls, 0);
    }
    {
        MemoryFile file(jfifExifJpeg());
        file.failOpen = 35;
        ParseRun run;
        parseFile(file, run);
        EXPECT_EQ(run.status, 35);
        // A file that did not open must not be closed.
        EXPECT_EQ(file.closes, 0);
    }
    {
        MemoryFile file(jfifExifJpeg());
        file.failRead = 39;
        ParseRun run;
        parseFile(file, run);
        EXPECT_EQ(run.status, 39) << "the client's own status, not the library's";
    }
    {
        MemoryFile file(jfifExifJpeg());
        file.failClose = 99;
        ParseRun run;
        parseFile(file, run);
        EXPECT_EQ(run.status, 99) << "a failing close replaces the result";
        qlBaseFullViewProperties full{};
        // A second file is needed because the first has already been run through. The other entry
        // point gets null for the outputs it is not asked for, and must report the failing close
        // too.
        MemoryFile again(jfifExifJpeg());
        again.failClose = 99;
        EXPECT_EQ(QLParseFullViewFileStream(again.stream(), &full, nullptr, nullptr, nullptr, nullptr, nullptr), 99);
    }
    {
        MemoryFile file(notACameraFile());
        ParseRun run;
        parseFile(file, run);
        // 44 is 0x2C, the low half of the 0x0400002C seen above. The mask leaves the upper half
        // open.
        EXPECT_EQ(run.status & 0xFFFF, 44) << "an unrecognised file";
    }
    {
        MemoryFile file(tiffRawFile());
        uint8_t kind = 0;
        qlBaseFullViewProperties full{};
        EXPECT_EQ(QLParseStream2(file.stream(), nullptr, &full, nullptr, nullptr, nullptr, &kind), 0);
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(full.view.imageKind, 3);
    }
    int16_t latest = 0;
    EXPECT_EQ(QLParseGetRttIDLatest(&latest), 0);
    EXPECT_EQ(latest, 359);
    EXPECT_EQ(QLParseGetRttIDLatest(nullptr), 0x04000060);
}

}  // namespace
