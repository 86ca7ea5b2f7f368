// The DCF conversion against the real codec and parse library: the file's layout, its
// thumbnail, the quality it is encoded with, the carried ICC profiles, and what exiftool and
// djpeg read in it.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "CodecBinding.h"
#include "DevCodecCalls.h"
#include "DevDcf.h"
#include "DevRecordAccess.h"
#include "ImageTools.h"
#include "JpegWriter.h"
#include "PlugInFolder.h"
#include "PropertyRecord.h"
#include "memory/qlHandleMemory.h"

namespace devtest {
namespace {

using namespace devlib;
using Bytes = std::vector<uint8_t>;

// Rows of 8-bit RGB with a ramp of 3 per column and 0 to 15 of noise on top, taken from the
// generator's upper four bits. Values wrap at 256, so column 100 starts at 300 - 256 = 44. The
// same size and seed give the same bytes, which lets tests compare two conversions.
Bytes Noise(uint32_t width, uint32_t height, uint32_t seed = 7)
{
    Bytes b(size_t{width} * height * 3);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(((i / 3) % width) * 3 + ((seed = seed * 1103515245u + 12345u) >> 28));
    return b;
}

// Describes pixels as Noise makes them. The model name and the resolution of 300 are what the
// exiftool test looks for later.
qlBaseFullViewProperties Rows(uint16_t width, uint16_t height)
{
    qlBaseFullViewProperties d{};
    std::strcpy(d.view.modelName, "Orvan Test 100");
    d.view.imageKind = 4;
    d.view.width = width;
    d.view.height = height;
    d.view.xResolution = d.view.yResolution = 300;
    return d;
}

using Record = PropertyRecord;

struct Dcf {
    // Starts as a failure, so a result that was never filled in does not pass for success.
    int32_t status = -1;
    Bytes file;
};

// Runs one conversion between memory streams. The description is taken by value, so whatever the
// conversion writes into it stays out of the caller's copy. Passing a profiles stream also selects
// the core that carries profiles.
Dcf Convert(const Bytes& pixels, qlBaseFullViewProperties d, const Bytes& thumbnailPixels,
            std::vector<qlRuntimeTypeProperty*> list = {}, uint16_t landscape = 0, qllStream* profiles = nullptr)
{
    MemStream image(pixels), thumbnail(thumbnailPixels), out;
    // The request holds a bare pointer to the list with no count, so a null entry marks its end,
    // even for an empty list.
    list.push_back(nullptr);
    qlBasePictureProperties picture{};
    picture.shootingTime = 1600000000;
    picture.fileNumber = 0xFFFFFFFF;
    DcfRequest r;
    r.image = image.get();
    r.thumbnail = thumbnail.get();
    r.thumbnailKind = 4;
    r.landscape = landscape;
    r.description = &d;
    r.picture = &picture;
    r.list = list.data();
    r.output = out.get();
    r.exifMode = 1;
    r.profileJpeg = profiles;
    Dcf result;
    result.status = qlDevConvertToDCFDispatch(r, profiles != nullptr ? DcfCore::WithProfiles : DcfCore::Plain);
    result.file = out.Bytes();
    return result;
}

struct Segment {
    uint8_t marker;
    size_t at;
    size_t length;  // the segment's own length field
};

// Walks the marker segments from behind the two SOI bytes. A length field counts its own two bytes
// but not the marker, so a segment at 2 with length 16 puts the next one at 2 + 2 + 16 = 20. A cut
// or malformed file ends the walk early with the segments found so far.
std::vector<Segment> Segments(const Bytes& jpeg)
{
    std::vector<Segment> segments;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        segments.push_back({jpeg[at + 1], at, length});
        // Entropy-coded data follows the scan header, and no length field leads past it.
        if (jpeg[at + 1] == 0xDA)
            break;
        at += 2 + length;
    }
    return segments;
}

std::string ExifTag(const std::string& path, const std::string& tag)
{
    // Giving -s three times makes exiftool print the bare value; the line end is trimmed below so
    // that it compares equal to plain text.
    std::string value = Output("exiftool -s -s -s -" + tag + " " + path);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

class DcfConversion : public testing::Test {
protected:
    void SetUp() override
    {
        // The conversions go through the bound slot tables, so without the bundles the tests are
        // skipped rather than failed.
        if (!BindBuiltCodecAndParse())
            GTEST_SKIP() << "the codec or parse bundle was not built";
    }
};

TEST_F(DcfConversion, LayoutIsSoiTheExifApp1AndTheCodecsImage)
{
    const Dcf dcf = Convert(Noise(320, 200), Rows(320, 200), Noise(160, 120, 3));
    ASSERT_EQ(dcf.status, 0) << std::hex << dcf.status;
    const Bytes& f = dcf.file;
    ASSERT_GT(f.size(), 100u);
    EXPECT_EQ(f[0], 0xFF);
    EXPECT_EQ(f[1], 0xD8);
    const std::vector<Segment> segments = Segments(f);
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments[0].marker, 0xE1);
    // SOI, marker and length take two bytes each, so the first segment's payload starts at 6.
    EXPECT_EQ(std::string(f.begin() + 6, f.begin() + 10), "Exif");
    EXPECT_EQ(segments[1].marker, 0xDB) << "no APP0 of the codec's behind the Exif APP1";
    for (const Segment& s : segments)
        EXPECT_FALSE(s.marker == 0xE0) << "at " << s.at;
}

TEST_F(DcfConversion, ThumbnailIsLandscapeOrPortraitByTheImage)
{
    struct Case {
        uint16_t width, height, landscape;
        uint16_t thumbWidth, thumbHeight;
    };
    // A wide image has a 160 x 120 thumbnail and a tall one 120 x 160, unless the landscape flag
    // is set: the last case is tall and still expects 160 x 120.
    const Case cases[] = {{300, 200, 0, 160, 120}, {200, 300, 0, 120, 160}, {200, 300, 1, 160, 120}};
    for (const Case& c : cases) {
        const Dcf dcf = Convert(Noise(c.width, c.height), Rows(c.width, c.height),
                                Noise(c.thumbWidth, c.thumbHeight, 5), {}, c.landscape);
        ASSERT_EQ(dcf.status, 0) << c.width << "x" << c.height;
        // Moves on instead of skipping, so the status of every case is still checked without
        // exiftool.
        if (!HaveProgram("exiftool"))
            continue;
        Scratch scratch;
        WriteFileBytes(scratch.File("d.jpg"), dcf.file);
        ASSERT_EQ(std::system(("exiftool -b -ThumbnailImage " + scratch.File("d.jpg") + " > " + scratch.File("t.jpg"))
                                  .c_str()),
                  0);
        MemStream thumb(ReadFileBytes(scratch.File("t.jpg")));
        qlBaseFullViewProperties described{};
        uintptr_t decoder = 0;
        // Opening the decoder fills the description from the extracted JPEG, which gives its size
        // without decoding it.
        ASSERT_EQ(CodecOpen(thumb.get(), kCodecDecoder, &described, &decoder), 0) << "a thumbnail in IFD1";
        CodecClose(decoder);
        EXPECT_EQ(described.view.width, c.thumbWidth);
        EXPECT_EQ(described.view.height, c.thumbHeight);
    }
}

TEST_F(DcfConversion, ExiftoolAndDjpegReadWhatWasPutIn)
{
    if (!HaveProgram("exiftool") || !HaveProgram("djpeg"))
        GTEST_SKIP() << "exiftool or djpeg is not installed";
    const Dcf dcf = Convert(Noise(320, 240), Rows(320, 240), Noise(160, 120, 9));
    ASSERT_EQ(dcf.status, 0);
    Scratch scratch;
    const std::string path = scratch.File("d.jpg");
    WriteFileBytes(path, dcf.file);
    EXPECT_EQ(ExifTag(path, "Model"), "Orvan Test 100");
    EXPECT_EQ(ExifTag(path, "ExifImageWidth"), "320");
    EXPECT_EQ(ExifTag(path, "ExifImageHeight"), "240");
    EXPECT_EQ(ExifTag(path, "XResolution"), "300");
    char date[32];
    const time_t shot = 1600000000;
    // The expected text is built in local time from the same seconds Convert puts into the
    // picture, so the test holds in any time zone.
    std::strftime(date, sizeof date, "%Y:%m:%d %H:%M:%S", std::localtime(&shot));
    EXPECT_EQ(ExifTag(path, "DateTimeOriginal"), date);
    // Warnings are tolerated here; the word Error in the output fails the test.
    EXPECT_EQ(Output("exiftool -validate -warning -s -s -s " + path).find("Error"), std::string::npos);
    ASSERT_EQ(std::system(("djpeg -pnm -outfile " + scratch.File("d.ppm") + " " + path).c_str()), 0);
    const Rgb decoded = ReadPpm(scratch.File("d.ppm"));
    EXPECT_EQ(decoded.width, 320u);
    EXPECT_EQ(decoded.height, 240u);
}

// Quality code 3 and the factor 3.9 in the description write the same image.
TEST_F(DcfConversion, QualityPropertySelectsTheFactor)
{
    const Bytes pixels = Noise(96, 64);
    qlBaseFullViewProperties withFactor = Rows(96, 64);
    withFactor.fileBitsPerPixel = 3.9f;
    const Dcf byFactor = Convert(pixels, withFactor, Noise(160, 120));
    Record quality(9, {3, 0});
    const Dcf byCode = Convert(pixels, Rows(96, 64), Noise(160, 120), {quality.get()});
    ASSERT_EQ(byFactor.status, 0);
    ASSERT_EQ(byCode.status, 0);
    // The property also reaches the Exif block; the images behind it are the same.
    const auto image = [](const Bytes& f) {
        // Everything behind the Exif segment: the segment starts at 2, so with a length of 1000
        // the comparison begins at byte 1004.
        const Segment app1 = Segments(f).at(0);
        return Bytes(f.begin() + static_cast<std::ptrdiff_t>(app1.at + 2 + app1.length), f.end());
    };
    EXPECT_EQ(image(byCode.file), image(byFactor.file));
    Record none(9, {0, 0});
    qlBaseFullViewProperties low = Rows(96, 64);
    // A low factor beside code 0 must show in the size. Had code 0 selected a quality of its own,
    // the description's 0.9 would have had no effect.
    low.fileBitsPerPixel = 0.9f;
    const Dcf kept = Convert(pixels, low, Noise(160, 120), {none.get()});
    ASSERT_EQ(kept.status, 0);
    EXPECT_LT(image(kept.file).size(), image(byCode.file).size()) << "code 0 keeps the description's factor";
}

TEST_F(DcfConversion, ExifTooLargeForOneSegmentIsRefusedAndNothingIsWritten)
{
    // A segment's length field has 16 bits and ends at 65535, so a comment of 70000 bytes cannot
    // fit. The empty output shows that this is found out before even the SOI is written.
    Record comment(1, Bytes(70000, 'x'));
    const Dcf dcf = Convert(Noise(64, 48), Rows(64, 48), Noise(160, 120), {comment.get()});
    EXPECT_EQ(dcf.status, 0x05000060);
    EXPECT_TRUE(dcf.file.empty());
}

// The record block holds 115200 bytes; a larger JPEG thumbnail is refused, not written past it.
TEST_F(DcfConversion, ThumbnailRecordIsBounded)
{
    MemStream small(qltest::encodeJpeg(160, 120)), large(qltest::encodeJpeg(1200, 900, 3, true, 100));
    // Guards the test itself: the second JPEG has to exceed the block for the refusal below to
    // mean anything.
    ASSERT_GT(large.Bytes().size(), kThumbnailBlock);
    qlRuntimeTypeProperty* record = nullptr;
    ASSERT_EQ(qlDevMakeDcfThumbnail(small.get(), 2, &record, 0), 0);
    ASSERT_NE(record, nullptr);
    const Bytes jpeg = small.Bytes();
    EXPECT_EQ(RecordId(record), kPropThumbnail);
    EXPECT_EQ(RecordLength(record), jpeg.size()) << "SOI, then the source from its third byte on";
    // The record's data starts six bytes in, behind its id and its length.
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(record) + 6, jpeg.data(), jpeg.size()), 0);
    // The record is handed over to the caller, who frees it with qlFreeMem.
    qlFreeMem(record);
    EXPECT_EQ(qlDevMakeDcfThumbnail(large.get(), 2, &record, 0), 0x05000060);
    // The variable still held the freed address before this call, so null here shows that the
    // failing call resets it.
    EXPECT_EQ(record, nullptr);
}

TEST_F(DcfConversion, RefusalsBeforeAnythingIsWritten)
{
    // A width of zero in the description is refused although the pixel stream itself holds data.
    Dcf empty = Convert(Noise(4, 4), Rows(0, 4), Noise(160, 120));
    EXPECT_EQ(empty.status, 0x05000050);
    qlBaseFullViewProperties bmp = Rows(64, 48);
    bmp.view.imageKind = 13;
    const Dcf wrongKind = Convert(Noise(64, 48), bmp, Noise(160, 120));
    EXPECT_EQ(wrongKind.status, 7);
    EXPECT_TRUE(wrongKind.file.empty());
    // A zeroed stream record has no callbacks, so status 98 has to come from looking at the
    // record, not from calling through it.
    qllStream noSeek{};
    DcfRequest r;
    qlBaseFullViewProperties d = Rows(4, 4);
    MemStream out;
    r.image = &noSeek;
    r.output = out.get();
    r.description = &d;
    EXPECT_EQ(qlDevConvertToDCFDispatch(r, DcfCore::Plain), 98);
}

TEST_F(DcfConversion, ProfilesOfTheFurtherJpegFollowTheExifApp1)
{
    // The two ICC chunks are numbered 1 of 2 and 2 of 2 and have different sizes, so their order
    // in the output can be told. The XMP segment between them shows that the copying picks
    // segments out instead of taking a run of bytes.
    qltest::JpegWriter further;
    further.soi()
        .icc(Bytes(300, 0x11), 1, 2)
        .xmp("<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>")
        .icc(Bytes(200, 0x22), 2, 2)
        .frame(16, 16)
        .scan()
        .eoi();
    MemStream profiles(further.bytes());
    const Dcf dcf = Convert(Noise(64, 48), Rows(64, 48), Noise(160, 120), {}, 0, profiles.get());
    ASSERT_EQ(dcf.status, 0) << std::hex << dcf.status;
    const std::vector<Segment> segments = Segments(dcf.file);
    ASSERT_GE(segments.size(), 4u);
    EXPECT_EQ(segments[0].marker, 0xE1);
    EXPECT_EQ(std::string(dcf.file.begin() + 6, dcf.file.begin() + 10), "Exif");
    EXPECT_EQ(segments[1].marker, 0xE2);
    // The length field counts its own 2 bytes, then 14 of ICC header (the 12-byte identifier,
    // chunk number and chunk count), then the data: 316 in all.
    EXPECT_EQ(segments[1].length, 2 + 14 + 300u);
    EXPECT_EQ(segments[2].marker, 0xE2);
    EXPECT_EQ(segments[2].length, 2 + 14 + 200u);
    EXPECT_EQ(segments[3].marker, 0xDB) << "the XMP segment is not carried";

    // This JPEG ends right after a profile chunk, without a frame, scan or EOI, and the conversion
    // must answer 44.
    qltest::JpegWriter cut;
    cut.soi().icc(Bytes(50, 0x33));
    MemStream truncated(cut.bytes());
    EXPECT_EQ(Convert(Noise(64, 48), Rows(64, 48), Noise(160, 120), {}, 0, truncated.get()).status, 44);
}

TEST_F(DcfConversion, JpegImageIsCopiedBehindTheHeaderWithItsOwnSize)
{
    const Bytes jpeg = qltest::encodeJpeg(48, 32);
    MemStream image(jpeg), thumbnail(Noise(160, 120)), out;
    qlBaseFullViewProperties d = Rows(1000, 1000);  // the JPEG's own size wins
    d.view.imageKind = 2;
    // Just the terminator: a list without properties.
    qlRuntimeTypeProperty* list[1] = {nullptr};
    DcfRequest r;
    r.image = image.get();
    r.thumbnail = thumbnail.get();
    r.thumbnailKind = 4;
    r.description = &d;
    r.list = list;
    r.output = out.get();
    ASSERT_EQ(qlDevConvertToDCFDispatch(r, DcfCore::Plain), 0);
    const Bytes f = out.Bytes();
    const std::vector<Segment> segments = Segments(f);
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments[0].marker, 0xE1);
    EXPECT_NE(segments[1].marker, 0xE0) << "the source's JFIF is not carried";
    // Both files are decoded and their pixels compared, since their headers differ by design.
    // Equal pixels from a lossy format mean that the image was not encoded again.
    MemStream back(f), pixels, original(jpeg), originalPixels;
    ASSERT_EQ(CodecDecodeView(back.get(), pixels.get()), 0);
    ASSERT_EQ(CodecDecodeView(original.get(), originalPixels.get()), 0);
    EXPECT_EQ(pixels.Bytes(), originalPixels.Bytes()) << "the image data is the source's";
    if (HaveProgram("exiftool")) {
        Scratch scratch;
        WriteFileBytes(scratch.File("j.jpg"), f);
        EXPECT_EQ(ExifTag(scratch.File("j.jpg"), "ExifImageWidth"), "48");
    }
}

using DcfX2Fn = int32_t (*)(uintptr_t, qllStream*, qllStream*, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            qlBaseFullViewProperties*, qlBasePictureProperties*, qlBaseShootingProperties*,
                            qlRuntimeTypeProperty**, qllStream*, uint16_t);

// The X2 and X3 forms take the image handling library's RAW object first; X3 always makes a
// landscape thumbnail.
TEST(DcfExports, LeadingWordFormsWriteDcfFiles)
{
    PlugInFolder folder({"codecA", "parselib"});
    ASSERT_EQ(folder.Init(), 0);
    for (const char* name : {"QLDevelopConvertToDCFeX2", "QLDevelopConvertToDCFeX3"}) {
        auto convert = folder.Function<DcfX2Fn>(name);
        ASSERT_NE(convert, nullptr) << name;
        MemStream image(Noise(60, 90)), thumbnail(Noise(160, 120)), out;
        qlBaseFullViewProperties d = Rows(60, 90);
        qlRuntimeTypeProperty* list[1] = {nullptr};
        // The leading word is not the address of any object, and the picture and shooting
        // properties are null; both forms still have to succeed.
        ASSERT_EQ(convert(0x1234, image.get(), thumbnail.get(), 4, 0, 0, 0, 0, &d, nullptr, nullptr, list, out.get(), 1),
                  0)
            << name;
        const Bytes f = out.Bytes();
        ASSERT_GT(f.size(), 4u);
        // Bytes 2 and 3 follow the SOI, so they must be the APP1 marker.
        EXPECT_EQ(f[2], 0xFF);
        EXPECT_EQ(f[3], 0xE1) << name;
    }
}

}  // namespace
}  // namespace devtest
