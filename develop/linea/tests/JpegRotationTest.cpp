// The lossless JPEG turn with its thumbnail and properties, and the property rotation on its
// own, checked against hand-turned values and against jpegtran.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CameraFiles.h"
#include "CodecBinding.h"
#include "DevCodecCalls.h"
#include "DevConversions.h"
#include "ImageTools.h"
#include "JpegWriter.h"
#include "PlugInFolder.h"
#include "PropertyRecord.h"
#include "streams/qlStreams.h"

namespace devtest {
namespace {

using namespace devlib;
using Bytes = std::vector<uint8_t>;

using Record = PropertyRecord;

// Each value goes out low byte first, so 270 (0x10E) becomes 0E 01 00 00. U32At reads in host
// order, so the two agree on a little-endian machine only.
Bytes U32s(std::initializer_list<uint32_t> values)
{
    Bytes b;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

// Two bytes per value, low byte first: 640 (0x0280) becomes 80 02.
Bytes U16s(std::initializer_list<uint16_t> values)
{
    Bytes b;
    for (uint16_t v : values) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    return b;
}

// Copies instead of casting the pointer, because the fields read here may be unaligned: the
// half-turn test reads an appended record at offsets 2 and 6.
uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t U16At(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The two resolutions differ and the aspect ratio is not 1, so a turn that forgets to swap or
// invert them shows. The view and stored fields start out equal and must still agree after a turn.
qlBaseFullViewProperties View(uint16_t w, uint16_t h)
{
    qlBaseFullViewProperties f{};
    f.view.width = w;
    f.view.height = h;
    f.view.xResolution = 300;
    f.view.yResolution = 150;
    f.view.aspectRatio = 0.5f;
    f.storedWidth = w;
    f.storedHeight = h;
    f.storedXResolution = 300;
    f.storedYResolution = 150;
    f.storedAspectRatio = 0.5f;
    return f;
}

// Angle 1 is a clockwise quarter turn. One call handles six records of different layouts, and each
// is then checked at its own offsets. The stream argument can be null because record 131 is
// already listed, so nothing has to be appended.
TEST(PropertyRotation, QuarterTurnTurnsEveryOrientationBoundRecord)
{
    Record rotation(7, U32s({90, 0}));
    Record added(131, U32s({270}));
    Record geometry(135, U16s({1, 2, 640, 480}));
    // Stitch assist: two bytes, a signed pair (3, -5), a kept word, two words, the direction.
    Record stitch(3, Bytes{0x11, 0x22, 3, uint8_t(-5), 0xAA, 0xBB, 1, 0, 2, 0, 0x00, 0x00});
    Record focal(4, U16s({7, 8, 100, 200}));
    // Bytes 0 to 23 are all distinct, so after the turn a byte's value tells which offset it came
    // from.
    Bytes plane(24);
    for (int i = 0; i < 24; ++i)
        plane[i] = uint8_t(i);
    Record focalPlane(8, plane);
    // The null slots past the six records leave room for one the call may append; count goes in as
    // the number of records and comes back as the new number.
    qlRuntimeTypeProperty* list[8] = {rotation.get(), added.get(), geometry.get(), stitch.get(),
                                      focal.get(), focalPlane.get(), nullptr, nullptr};
    uint32_t count = 6;
    qlBaseFullViewProperties f = View(640, 480);
    ASSERT_EQ(qlDevRotateProperties(&f, &count, list, 1, nullptr), 0);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(U32At(rotation.data()), 0u) << "the rotation is spent";
    EXPECT_EQ(U32At(added.data()), 0u) << "270 + 90 wraps to 0";
    EXPECT_EQ(U16At(geometry.data() + 4), 480);
    EXPECT_EQ(U16At(geometry.data() + 6), 640);
    const uint8_t* s = stitch.data();
    EXPECT_EQ(s[0], 0x22);
    EXPECT_EQ(s[1], 0x11);
    // The pair (3, -5) comes out as (-5, -3). The casts matter, since the raw bytes would compare
    // as 251 and 253.
    EXPECT_EQ(int8_t(s[2]), -5) << "(a, b) becomes (b, -a)";
    EXPECT_EQ(int8_t(s[3]), -3);
    EXPECT_EQ(s[4], 0xAA);
    EXPECT_EQ(U16At(s + 6), 2);
    EXPECT_EQ(U16At(s + 8), 1);
    // The word also gains 0x4000, so the whole of it is compared (0x4002) and not just its low
    // nibble.
    EXPECT_EQ(U16At(s + 10), 0x4000 | 2) << "direction 0 turns to 2";
    EXPECT_EQ(U16At(focal.data() + 4), 200);
    EXPECT_EQ(U16At(focal.data() + 6), 100);
    // The second and third groups of eight bytes change places: offset 8 now holds 16, and offset
    // 16 holds 8.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(focalPlane.data()[8 + i], 16 + i);
        EXPECT_EQ(focalPlane.data()[16 + i], 8 + i);
    }
    EXPECT_EQ(f.view.width, 480);
    EXPECT_EQ(f.view.height, 640);
    EXPECT_EQ(f.view.xResolution, 150);
    EXPECT_EQ(f.storedWidth, 480);
    EXPECT_EQ(f.storedYResolution, 300);
    // The ratio is inverted with the sides: 1 / 0.5 gives 2.
    EXPECT_FLOAT_EQ(f.view.aspectRatio, 2.0f);
    EXPECT_FLOAT_EQ(f.storedAspectRatio, 2.0f);
}

TEST(PropertyRotation, DirectionNibblesTurnAndComeBack)
{
    // Angle 1 then angle 3 gives every direction back; 4 stays 4.
    for (uint16_t nibble = 0; nibble <= 4; ++nibble) {
        // All bytes but the direction word at offset 10 stay zero.
        Record stitch(3, Bytes(12, 0));
        std::memcpy(stitch.get()->data + 10, &nibble, 2);
        qlRuntimeTypeProperty* list[3] = {stitch.get(), nullptr, nullptr};
        // With record 131 present neither call has to append one, so the null stream will do. Its
        // value goes from 0 to 90, and 90 + 270 wraps back to 0.
        Record added(131, U32s({0}));
        list[1] = added.get();
        uint32_t count = 2;
        qlBaseFullViewProperties f = View(4, 2);
        ASSERT_EQ(qlDevRotateProperties(&f, &count, list, 1, nullptr), 0);
        // Works on what the first call left in the same records, so an error in either turn breaks
        // the match.
        ASSERT_EQ(qlDevRotateProperties(&f, &count, list, 3, nullptr), 0);
        // The comparison takes in the high bits too, so the 0x4000 that a single turn sets on
        // direction 0 must be gone again.
        EXPECT_EQ(U16At(stitch.data() + 10), nibble) << nibble;
    }
}

// Angle 2 leaves width and height where they are. No record 131 is listed, so the call has to make
// one, and this time it gets a stream.
TEST(PropertyRotation, HalfTurnKeepsGeometryAndAMissingAddedRotationIsAppended)
{
    Record geometry(135, U16s({1, 2, 640, 480}));
    qlRuntimeTypeProperty* list[3] = {geometry.get(), nullptr, nullptr};
    uint32_t count = 1;
    qlBaseFullViewProperties f = View(640, 480);
    qllStream* scratch = qlCreateStepMemStream(2048, QLL_PROGRESS_NONE, nullptr, "RttPropStrm");
    ASSERT_EQ(qlDevRotateProperties(&f, &count, list, 2, scratch), 0);
    EXPECT_EQ(U16At(geometry.data() + 4), 640);
    EXPECT_EQ(f.view.width, 640);
    ASSERT_EQ(count, 2u);
    ASSERT_NE(list[1], nullptr);
    EXPECT_EQ(list[2], nullptr);
    // A record is packed: id in two bytes, size in four, then the data. The size counts the header
    // as well, so four data bytes give 2 + 4 + 4 = 10.
    EXPECT_EQ(U16At(reinterpret_cast<const uint8_t*>(list[1])), 131);
    EXPECT_EQ(U32At(reinterpret_cast<const uint8_t*>(list[1]) + 2), 10u);
    EXPECT_EQ(U32At(reinterpret_cast<const uint8_t*>(list[1]) + 6), 180u);
    // Disposed of last, after the appended record has been read.
    qlDisposeMemStream(scratch, 1);
}

// An Exif JPEG as a camera writes it: the Exif block (orientation 6, focal data, a thumbnail of
// the given size in IFD1) in APP1, then the image without JFIF.
Bytes CameraJpeg(int width, int height, int thumbWidth, int thumbHeight)
{
    // Coded first, because IFD1 takes in the finished thumbnail bytes.
    const Bytes thumbnail = qltest::encodeJpeg(thumbWidth, thumbHeight, 3, false, 90);
    qltest::JpegWriter app1;
    app1.exif(qltest::exifBlock(qltest::exifIfd0(thumbnail)));
    return qltest::insertAfterSoi(qltest::encodeJpeg(width, height, 3, false, 92), app1.bytes());
}

// The three -s options make exiftool print the bare value, and -n keeps it numeric, so an
// orientation reads as 6 and not as words. A tag the file lacks gives an empty string.
std::string Tag(const std::string& path, const std::string& tag)
{
    std::string value = Output("exiftool -s -s -s -n -" + tag + " " + path);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

// Both sides of a comparison go through the same decoder, so equal coefficients give equal pixels.
// The check is an EXPECT because a fatal assertion cannot be used in a function that returns a
// value.
Rgb Decode(const std::string& jpeg, const std::string& ppm)
{
    EXPECT_EQ(std::system(("djpeg -pnm -outfile " + ppm + " " + jpeg).c_str()), 0) << jpeg;
    return ReadPpm(ppm);
}

class JpegRotation : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests can count on a bound
        // codec and on the three tools.
        if (!BindBuiltCodecAndParse())
            GTEST_SKIP() << "the codec or parse bundle was not built";
        if (!HaveProgram("jpegtran") || !HaveProgram("djpeg") || !HaveProgram("exiftool"))
            GTEST_SKIP() << "jpegtran, djpeg or exiftool is not installed";
    }
    // One folder per test, as googletest makes a new fixture object for each; its files go when
    // that object does.
    Scratch scratch;
};

// Pixels are compared after decoding, not file bytes, because the turned file carries changed Exif
// values that jpegtran does not write.
TEST_F(JpegRotation, EqualsJpegtranWithPropertiesAndThumbnailTurned)
{
    // The angle counts clockwise quarter turns, so 3 pairs with jpegtran's 270.
    struct Case {
        int width, height, angle;
        const char* jpegtran;
    };
    // 100 x 70 does not fill whole blocks: both sides trim the edge that cannot move.
    const Case cases[] = {{96, 64, 1, "-rotate 90"}, {100, 70, 1, "-rotate 90 -trim"},
                          {96, 64, 2, "-rotate 180"}, {100, 70, 3, "-rotate 270 -trim"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.jpegtran) + " of " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string in = scratch.File("in.jpg"), out = scratch.File("out.jpg"), ref = scratch.File("ref.jpg");
        WriteFileBytes(in, CameraJpeg(c.width, c.height, 160, 120));
        MemStream source(ReadFileBytes(in)), destination;
        ASSERT_EQ(qlDevRotateJpeg(source.get(), c.angle, destination.get()), 0);
        WriteFileBytes(out, destination.Bytes());
        ASSERT_EQ(std::system(("jpegtran " + std::string(c.jpegtran) + " -outfile " + ref + " " + in).c_str()), 0);
        const Rgb turned = Decode(out, scratch.File("out.ppm")), expected = Decode(ref, scratch.File("ref.ppm"));
        EXPECT_EQ(turned.width, expected.width);
        EXPECT_EQ(turned.height, expected.height);
        EXPECT_TRUE(turned.bytes == expected.bytes) << "the pixels are jpegtran's";

        EXPECT_EQ(Tag(out, "Orientation"), "1") << "the turn spends the camera's orientation";
        EXPECT_EQ(Tag(out, "ExifImageWidth"), std::to_string(turned.width));
        EXPECT_EQ(Tag(out, "ExifImageHeight"), std::to_string(turned.height));
        // A value that has nothing to do with the turn must come through unchanged.
        EXPECT_EQ(Tag(out, "Model"), "Orvan Test 100");
        // Angles 1 and 3 exchange the axes; angle 2 does not.
        const bool quarter = c.angle != 2;
        // The focal-plane resolutions follow the axes they measure.
        EXPECT_EQ(Tag(out, "FocalPlaneXResolution"), Tag(in, quarter ? "FocalPlaneYResolution" : "FocalPlaneXResolution"));

        ASSERT_EQ(std::system(("exiftool -b -ThumbnailImage " + out + " > " + scratch.File("t.jpg")).c_str()), 0);
        ASSERT_EQ(std::system(("exiftool -b -ThumbnailImage " + in + " > " + scratch.File("t0.jpg")).c_str()), 0);
        const Rgb thumb = Decode(scratch.File("t.jpg"), scratch.File("t.ppm"));
        const Rgb thumb0 = Decode(scratch.File("t0.jpg"), scratch.File("t0.ppm"));
        // These are fatal because the loop below indexes the source thumbnail with the fixed
        // limits 159 and 119, which hold for these sizes alone.
        ASSERT_EQ(thumb.width, quarter ? 120u : 160u);
        ASSERT_EQ(thumb.height, quarter ? 160u : 120u);
        // The thumbnail shows the turned picture: compare it with the source's turned here, and
        // with the source's turned the other way. A thumbnail whose blocks do not fill its
        // turned edge is coded again, so it only comes close.
        double difference = 0, otherWay = 0;
        for (uint32_t y = 0; y < thumb.height; ++y)
            for (uint32_t x = 0; x < thumb.width; ++x) {
                // (sx, sy) is the source pixel that belongs at (x, y), and (ox, oy) is the one a
                // turn the other way would put there. For angle 1 the output's top left (0, 0)
                // comes from (0, 119), the source's bottom left, as a clockwise turn demands. For
                // angle 2 the other way is the unturned picture.
                uint32_t sx = x, sy = y, ox = 159 - x, oy = 119 - y;
                if (c.angle == 1) sx = y, sy = 119 - x, ox = 159 - y, oy = x;
                if (c.angle == 2) sx = 159 - x, sy = 119 - y, ox = x, oy = y;
                if (c.angle == 3) sx = 159 - y, sy = x, ox = y, oy = 119 - x;
                for (int k = 0; k < 3; ++k) {
                    difference += std::abs(int(thumb.at(x, y)[k]) - int(thumb0.at(sx, sy)[k]));
                    otherWay += std::abs(int(thumb.at(x, y)[k]) - int(thumb0.at(ox, oy)[k]));
                }
            }
        // The sum is averaged over 57600 samples, so a recoded thumbnail may be off by less than 8
        // levels of 255 per sample.
        EXPECT_LT(difference / (160.0 * 120 * 3), 8.0);
        // A nearly flat thumbnail could pass the limit above whichever way it was turned, so the
        // wrong way must also be more than four times worse.
        EXPECT_LT(difference * 4, otherWay);
    }
}

// At namespace scope because the progress callback has no captures and cannot reach a test's
// locals.
std::vector<int> g_reports;

TEST_F(JpegRotation, ProgressRisesInStepsOfSevenToOneHundredOnce)
{
    MemStream source(CameraJpeg(96, 64, 160, 120));
    qllStream* out = qlCreateStepMemStream(4096, QLL_PROGRESS_EVERY_STEP,
                                           [](void*, uint16_t p, qllStatus* s) {
                                               g_reports.push_back(p);
                                               *s = 0;
                                           },
                                           "out");
    // Drops reports left by a repeated run in the same process.
    g_reports.clear();
    ASSERT_EQ(qlDevRotateJpeg(source.get(), 1, out), 0);
    qlDisposeMemStream(out, 1);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back(), 100);
    for (size_t i = 0; i < g_reports.size(); ++i) {
        // The steps end at 98 (14 x 7), and 100 is no multiple of 7, so it is let through by
        // itself.
        EXPECT_TRUE(g_reports[i] % 7 == 0 || g_reports[i] == 100) << g_reports[i];
        if (i > 0) {
            // Strictly greater, so no value comes twice and 100 can appear just once.
            EXPECT_GT(g_reports[i], g_reports[i - 1]);
        }
    }
}

// 75 is 9 x 8 + 3, so a turn that trims partial blocks would cut that side to 72 or less. Getting
// the full 75 x 100 back shows that the thumbnail was not trimmed.
TEST_F(JpegRotation, SmallThumbnailIsTurnedByItsPixels)
{
    const std::string in = scratch.File("in.jpg"), out = scratch.File("out.jpg");
    WriteFileBytes(in, CameraJpeg(64, 48, 100, 75));
    MemStream source(ReadFileBytes(in)), destination;
    ASSERT_EQ(qlDevRotateJpeg(source.get(), 1, destination.get()), 0);
    WriteFileBytes(out, destination.Bytes());
    ASSERT_EQ(std::system(("exiftool -b -ThumbnailImage " + out + " > " + scratch.File("t.jpg")).c_str()), 0);
    const Rgb thumb = Decode(scratch.File("t.jpg"), scratch.File("t.ppm"));
    EXPECT_EQ(thumb.width, 75u);
    EXPECT_EQ(thumb.height, 100u);
}

// Without a thumbnail the orientation and the size still turn with the pixels, so that no
// viewer turns the picture a second time.
TEST_F(JpegRotation, ExifFileWithoutThumbnailStillTurnsItsProperties)
{
    qltest::TiffIfd ifd0;
    // Tags stand in ascending order, as TIFF requires of an IFD. Orientation (274) is 6, so a
    // spent orientation can be told from one that was 1 all along.
    ifd0.ascii(271, "ORVAN").ascii(272, "Orvan Test 100").shorts(274, {6}).subIfd(34665, qltest::exifSubIfd());
    qltest::JpegWriter app1;
    app1.exif(qltest::exifBlock(ifd0));
    const std::string in = scratch.File("in.jpg"), out = scratch.File("out.jpg"), ref = scratch.File("ref.jpg");
    WriteFileBytes(in, qltest::insertAfterSoi(qltest::encodeJpeg(96, 64, 3, false), app1.bytes()));
    MemStream source(ReadFileBytes(in)), destination;
    ASSERT_EQ(qlDevRotateJpeg(source.get(), 1, destination.get()), 0);
    WriteFileBytes(out, destination.Bytes());
    EXPECT_EQ(Tag(in, "Orientation"), "6");
    EXPECT_EQ(Tag(out, "Orientation"), "1");
    EXPECT_EQ(Tag(out, "ExifImageWidth"), "64");
    EXPECT_EQ(Tag(out, "ExifImageHeight"), "96");
    // The empty answer means that the tag is absent: the turn must not invent a thumbnail.
    EXPECT_EQ(Tag(out, "ThumbnailLength"), "");
    ASSERT_EQ(std::system(("jpegtran -rotate 90 -outfile " + ref + " " + in).c_str()), 0);
    EXPECT_TRUE(Decode(out, scratch.File("o.ppm")).bytes == Decode(ref, scratch.File("r.ppm")).bytes);
}

// A JPEG without Exif data is turned by the codec alone.
TEST_F(JpegRotation, WithoutThumbnailTheFileIsOnlyTurned)
{
    const Bytes plain = qltest::encodeJpeg(64, 48);
    MemStream source(plain), destination, byCodec;
    ASSERT_EQ(qlDevRotateJpeg(source.get(), 1, destination.get()), 0);
    // Reads the same source stream a second time, so the first turn has to leave it usable. The
    // results must match byte for byte, since there are no properties to rewrite.
    ASSERT_EQ(CodecRotateJpeg(source.get(), byCodec.get(), 1, 2), 0);
    EXPECT_EQ(destination.Bytes(), byCodec.Bytes());
}

// A null source gives 98 and an angle past 3 gives 96. The angle case uses a valid JPEG, so
// nothing else can be the cause of the refusal.
TEST_F(JpegRotation, SmallJpegRefusals)
{
    MemStream any(qltest::encodeJpeg(8, 8)), out;
    EXPECT_EQ(qlDevRotateSmallJpeg(nullptr, 1, out.get()), 98);
    EXPECT_EQ(qlDevRotateSmallJpeg(any.get(), 4, out.get()), 96);
    EXPECT_EQ(qlDevRotateJpeg(nullptr, 1, out.get()), 98);
}

using RotateImageFn = int32_t (*)(qllStream*, uint8_t, int16_t, const int32_t*, qllStream*);

// Goes through the exported function, looked up by name, so RotateImageFn has to match its real
// signature; the lookup cannot check that. It needs none of the command line tools and so does
// without the fixture.
TEST(RotateImageExport, JpegKindsTakeTheLosslessRoute)
{
    PlugInFolder folder({"codecA", "parselib"});
    ASSERT_EQ(folder.Init(), 0);
    auto rotate = folder.Function<RotateImageFn>("QLDevelopRotateImage");
    ASSERT_NE(rotate, nullptr);
    const Bytes jpeg = qltest::encodeJpeg(32, 16);
    for (uint8_t kind : {2, 5}) {
        MemStream source(jpeg), destination;
        ASSERT_EQ(rotate(source.get(), kind, 1, nullptr, destination.get()), 0) << int(kind);
        MemStream turned(destination.Bytes());
        qlBaseFullViewProperties d{};
        uintptr_t decoder = 0;
        // The size check alone depends on the bound codec; the status above is checked either way.
        if (BindBuiltCodecAndParse()) {
            ASSERT_EQ(CodecOpen(turned.get(), kCodecDecoder, &d, &decoder), 0);
            CodecClose(decoder);
            EXPECT_EQ(d.view.width, 16);
            EXPECT_EQ(d.view.height, 32);
        }
    }
}

}  // namespace
}  // namespace devtest
