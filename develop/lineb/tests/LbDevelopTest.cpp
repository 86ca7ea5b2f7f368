// The develop entry: output sizes of regions, every output kind through the family's module,
// the embedded images standing in for a develop, progress as one rising percentage, and a
// refusal through the progress callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ByteWriter.h"
#include "JpegWriter.h"
#include "LbDevelop.h"
#include "LbEmbedded.h"
#include "LbPlugInFolder.h"
#include "LbToolCheck.h"
#include "SecondLineRawFile.h"
#include "devlibB.h"
#include "streams/qlStreams.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::Bytes;

namespace {

// One folder with the whole plug-in set serves the file, so state inside its modules, such as call
// counts, carries over from one test to the next.
PlugInFolder& Folder()
{
    static PlugInFolder folder = [] {
        PlugInFolder f(lbtest::Everything());
        f.Init();
        return f;
    }();
    return folder;
}

// An object of a camera file; disposed with the holder.
struct Raw {
    // The stream is built from the file bytes and the handle set to null before this body runs. A
    // failed create is recorded with EXPECT because the fatal ASSERT macros cannot be used in a
    // constructor.
    explicit Raw(const qltest::SecondLineRawFile& file) : stream(file.Build())
    {
        EXPECT_EQ(Folder().Function<decltype(&QLDevelopCreateRAWObject)>("QLDevelopCreateRAWObject")(stream.get(),
                                                                                                      &handle),
                  0);
    }
    // A destructor body runs before the members are destroyed, so the object is disposed while its
    // stream still exists.
    ~Raw() { Folder().Function<decltype(&QLDevelopDisposeRAWObject)>("QLDevelopDisposeRAWObject")(handle); }
    MemStream stream;
    qlDevBRAWHandle handle = nullptr;
};

// Resolves QLDevelopEx by name on each call. A null region is allowed; a given one is also written
// to, since its width and height come back as the output size.
int32_t Develop(qlDevBRAWHandle object, int32_t type, uint8_t format, qlDevT_Dimension* region, qllStream* out)
{
    return Folder().Function<decltype(&QLDevelopEx)>("QLDevelopEx")(object, type, format, region, out);
}

// The stand-in module's picture: R = column, G = row, B = 128.
void ExpectStandInPixel(const uint8_t* p, int x, int y)
{
    EXPECT_EQ(p[0], x & 255);
    EXPECT_EQ(p[1], y & 255);
    EXPECT_EQ(p[2], 128);
}

TEST(LbRegion, OutputSizeClipsTheRegionAtItsScale)
{
    // The edges are left, right, top and bottom, both ends included, in pixels of the scaled
    // image, and 4096 is full size. At 2048 the 1000 x 800 image becomes 500 x 400, so right is
    // cut from 600 to 499 and bottom stays 200. The size is then 499 - 10 + 1 = 490 by 200 - 20 +
    // 1 = 181.
    qlDevT_Dimension region{10, 600, 20, 200, 2048, 0, 0};
    int32_t w = 0, h = 0;
    devlibb::qlOutputSizeOfRegion(&region, 1000, 800, &w, &h);
    EXPECT_EQ(region.right, 499);
    EXPECT_EQ(region.bottom, 200);
    EXPECT_EQ(w, 490);
    EXPECT_EQ(h, 181);
    // Edges that are all zero select the whole image: 1000 * 512 / 4096 = 125 and 800 * 512 / 4096
    // = 100.
    qlDevT_Dimension whole{0, 0, 0, 0, 512, 0, 0};
    devlibb::qlOutputSizeOfRegion(&whole, 1000, 800, &w, &h);
    EXPECT_EQ(w, 125);
    EXPECT_EQ(h, 100);
    // At scale 1 both sides would round down to zero; the size is held at one pixel at least.
    qlDevT_Dimension tiny{0, 0, 0, 0, 1, 0, 0};
    devlibb::qlOutputSizeOfRegion(&tiny, 1000, 800, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST(LbScalePlan, PowerOfTwoThenFitThenBorder)
{
    devlibb::ScalePlan plan{};
    // Dividing by 8 gives 242 x 161, the last power of two that still covers 160 x 120, as 16
    // would leave a width of 121. Fitting the width to 160 makes the height 161 * 160 / 242 = 106,
    // and the rows missing up to 120 call for the border.
    ASSERT_TRUE(devlibb::PlanScale(1936, 1288, 160, 120, &plan));
    EXPECT_EQ(plan.factor, 8);
    EXPECT_EQ(plan.reducedWidth, 242);
    EXPECT_EQ(plan.reducedHeight, 161);
    EXPECT_EQ(plan.fittedWidth, 160);
    EXPECT_EQ(plan.fittedHeight, 106);
    EXPECT_TRUE(plan.resize && plan.border);
    // Here 640 / 4 and 480 / 4 meet the target exactly, so neither a resize nor a border follows.
    ASSERT_TRUE(devlibb::PlanScale(640, 480, 160, 120, &plan));
    EXPECT_EQ(plan.factor, 4);
    EXPECT_FALSE(plan.resize || plan.border);
    // A source smaller than the target gets no plan, because the plan only reduces.
    EXPECT_FALSE(devlibb::PlanScale(100, 100, 160, 120, &plan));
}

TEST(LbDevelopEx, FullDevelopInEveryRowFormat)
{
    Raw raw(qltest::SecondLineCamera(0x80000175, 40, 30));
    MemStream rgb;
    qlDevT_Dimension region{0, 0, 0, 0, 4096, 0, 0};
    ASSERT_EQ(Develop(raw.handle, 0, 4, &region, rgb.get()), 0);
    EXPECT_EQ(region.width, 40);
    EXPECT_EQ(region.height, 30);
    const Bytes rows = rgb.Bytes();
    ASSERT_EQ(rows.size(), 40u * 30 * 3);
    // Column 7 of row 5 starts at byte (5 * 40 + 7) * 3 = 621.
    ExpectStandInPixel(&rows[(5 * 40 + 7) * 3], 7, 5);

    MemStream wide;
    // With no region the whole picture is developed, and format 7 takes six bytes a pixel instead
    // of three.
    ASSERT_EQ(Develop(raw.handle, 0, 7, nullptr, wide.get()), 0);
    EXPECT_EQ(wide.Bytes().size(), 40u * 30 * 6);

    for (uint8_t format : {uint8_t(13), uint8_t(14)}) {
        MemStream bmp;
        ASSERT_EQ(Develop(raw.handle, 0, format, nullptr, bmp.get()), 0);
        const Bytes file = bmp.Bytes();
        // A row of 40 pixels is 120 bytes, already a multiple of four, so no padding enters the
        // sum after the 54 header bytes.
        ASSERT_EQ(file.size(), 54u + 120 * 30);
        int32_t height;
        // The height sits at offset 22 of the BMP header; a negative value marks a file whose rows
        // run from the top down.
        std::memcpy(&height, &file[22], 4);
        EXPECT_EQ(height, format == 14 ? -30 : 30);
        // Row 0 of the picture: the first file row top-down, the last bottom-up; stored B, G, R.
        const size_t first = 54 + (format == 14 ? 0 : size_t(29) * 120);
        // Column 3 starts nine bytes into the row. Its red, stored last, equals the column number,
        // and its blue, stored first, is the constant 128, so swapped channels or a wrong row
        // order would show.
        EXPECT_EQ(file[first + 3 * 3 + 2], 3);
        EXPECT_EQ(file[first + 3 * 3 + 0], 128);
        const std::string identify = lbtest::ToolOutput("identify -format '%m %wx%h'", file, ".bmp");
        EXPECT_NE(identify.find("BMP3 40x30"), std::string::npos) << identify;
    }
}

TEST(LbDevelopEx, RegionsThumbnailsAndRefusedFormats)
{
    Raw raw(qltest::SecondLineCamera(0x80000175, 40, 30));
    MemStream out;
    // Both edges count, so columns 4 to 13 make 10 and rows 2 to 6 make 5.
    qlDevT_Dimension region{4, 13, 2, 6, 4096, 0, 0};
    ASSERT_EQ(Develop(raw.handle, 2, 4, &region, out.get()), 0);
    EXPECT_EQ(region.width, 10);
    EXPECT_EQ(region.height, 5);
    const Bytes rows = out.Bytes();
    ASSERT_EQ(rows.size(), 10u * 5 * 3);
    // The first output pixel carries column 4 and row 2, which shows that the region's origin was
    // applied and not just its size.
    ExpectStandInPixel(&rows[0], 4, 2);

    EXPECT_EQ(Develop(raw.handle, 0, 3, nullptr, out.get()), 0x5000001);
    EXPECT_EQ(Develop(raw.handle, 0, 12, nullptr, out.get()), 0x5000007);
    EXPECT_EQ(Develop(raw.handle, 9, 4, nullptr, out.get()), 0x5000060);
    // A null object comes back as the bare 96, while the unknown type above gives the same low
    // byte with 0x5000000 added.
    EXPECT_EQ(Develop(nullptr, 0, 4, nullptr, out.get()), 96);

    Raw family2(qltest::SecondLineCamera(0x80000001, 400, 300));
    MemStream thumb;
    // The region goes in with zero width and height, and the develop fills in the thumbnail's 168
    // x 112.
    qlDevT_Dimension t{0, 0, 0, 0, 4096, 0, 0};
    ASSERT_EQ(Develop(family2.handle, 1, 4, &t, thumb.get()), 0);
    EXPECT_EQ(t.width, 168);
    EXPECT_EQ(t.height, 112);
    EXPECT_EQ(thumb.Bytes().size(), 168u * 112 * 3);
}

// Builds a camera file whose image is eight times the preview in each direction, so scale 512 asks
// for exactly the preview's size. The products are cut to 16 bits, which limits either preview
// side to 8191.
qltest::SecondLineRawFile WithPreview(uint32_t model, int width, int height)
{
    qltest::SecondLineRawFile file = qltest::SecondLineCamera(model, uint16_t(width * 8), uint16_t(height * 8));
    file.Image(2, uint16_t(width * 8), uint16_t(height * 8));
    file.embeddedJpeg = qltest::encodeJpeg(width, height);
    // The size words repeat the dimensions of the JPEG encoded above and have to be changed
    // together with it.
    file.Property16s(134, {0, 3, 0, uint16_t(width), uint16_t(height)});
    return file;
}

TEST(LbDevelopEx, EmbeddedImagesServeTypes4And7AndUnchangedEighths)
{
    Raw raw(WithPreview(0x80000175, 640, 480));
    MemStream thumb;
    qlDevT_Dimension region{0, 0, 0, 0, 4096, 0, 0};
    // The 640 x 480 preview comes down by four to 160 x 120.
    ASSERT_EQ(Develop(raw.handle, 7, 4, &region, thumb.get()), 0);
    EXPECT_EQ(region.width, 160);
    EXPECT_EQ(region.height, 120);
    EXPECT_EQ(thumb.Bytes().size(), 160u * 120 * 3);

    MemStream jpeg;
    // The region from the call before is reused, and its 160 x 120 is overwritten. The output must
    // equal the embedded JPEG byte for byte, so a decode and a fresh encode would not do.
    ASSERT_EQ(Develop(raw.handle, 4, 2, &region, jpeg.get()), 0);
    EXPECT_EQ(region.width, 640);
    EXPECT_EQ(region.height, 480);
    EXPECT_EQ(jpeg.Bytes(), qltest::encodeJpeg(640, 480));

    // An eighth of the image with unchanged settings comes from the preview; the module is
    // not asked.
    lbtest::StandInModule t50 = Folder().Module("rawmodT50");
    // The module is shared through the folder, so its count is cleared before the calls that are
    // to be counted.
    t50.Reset();
    MemStream eighth;
    // The image is 5120 x 3840, and 512 out of 4096 is an eighth, which gives 640 x 480.
    qlDevT_Dimension scaled{0, 0, 0, 0, 512, 0, 0};
    ASSERT_EQ(Develop(raw.handle, 2, 4, &scaled, eighth.get()), 0);
    EXPECT_EQ(scaled.width, 640);
    EXPECT_EQ(scaled.height, 480);
    EXPECT_EQ(eighth.Bytes().size(), 640u * 480 * 3);
    EXPECT_EQ(t50.Calls(lbtest::StandInModule::kDevelop), 0u);
    // A region with both edges set goes through the family.
    MemStream part;
    // Columns 0 to 99 and rows 0 to 49 give 100 x 50. The count was still zero before this call,
    // so the one develop found afterwards belongs to it.
    qlDevT_Dimension cut{0, 99, 0, 49, 512, 0, 0};
    ASSERT_EQ(Develop(raw.handle, 2, 4, &cut, part.get()), 0);
    EXPECT_EQ(t50.Calls(lbtest::StandInModule::kDevelop), 1u);
    EXPECT_EQ(part.Bytes().size(), 100u * 50 * 3);
}

TEST(LbDevelopEx, Type5RewritesTheEmbeddedJpegAsADcfFile)
{
    qltest::SecondLineRawFile file = qltest::SecondLineCamera(0x01140000, 2560, 1920);
    file.Image(2, 2560, 1920);
    file.embeddedJpeg = qltest::encodeJpeg(320, 240);
    file.Property16s(134, {0, 5, 0, 320, 240});
    Raw raw(file);
    MemStream out;
    qlDevT_Dimension region{0, 0, 0, 0, 4096, 0, 0};
    ASSERT_EQ(Develop(raw.handle, 5, 2, &region, out.get()), 0);
    EXPECT_EQ(region.width, 320);
    const Bytes dcf = out.Bytes();
    EXPECT_EQ(lbtest::ToolOutput("identify -format '%m %wx%h'", dcf, ".jpg"), "JPEG 320x240");
    // exiftool ends each value with a line break, while the identify format asks for none, hence
    // the different expected strings.
    EXPECT_EQ(lbtest::ToolOutput("exiftool -s -s -s -ExifImageWidth -ExifImageHeight", dcf, ".jpg"), "320\n240\n");
    const std::string thumb = lbtest::ToolOutput("exiftool -b -ThumbnailImage", dcf, ".jpg");
    // The thumbnail arrives as binary data in a string; copying it by its iterators keeps any zero
    // bytes inside it.
    EXPECT_EQ(lbtest::ToolOutput("identify -format '%wx%h'", Bytes(thumb.begin(), thumb.end()), ".jpg"), "160x120");

    Raw family2(qltest::SecondLineCamera(0x80000001, 64, 48));
    EXPECT_EQ(Develop(family2.handle, 5, 2, &region, out.get()), 0x5000007);
    EXPECT_EQ(Develop(family2.handle, 4, 2, &region, out.get()), 0x5000007);
}

TEST(LbDevelopEx, LcdJpegFilesDevelopAnEighthAndResizeIt)
{
    // A kind-15 file of 400 x 320: the module develops 50 x 40 (its picture: R = column, G = row).
    qltest::SecondLineRawFile file = qltest::SecondLineCamera(0x80000175, 400, 320);
    file.Image(15, 400, 320);
    Raw raw(file);
    lbtest::StandInModule t50 = Folder().Module("rawmodT50");
    t50.Reset();
    MemStream out;
    // 256 out of 4096 is a sixteenth, so 400 x 320 becomes 25 x 20, half of the 50 x 40 that the
    // module delivers.
    qlDevT_Dimension region{0, 0, 0, 0, 256, 0, 0};
    ASSERT_EQ(Develop(raw.handle, 2, 4, &region, out.get()), 0);
    EXPECT_EQ(t50.Calls(lbtest::StandInModule::kDevelop), 1u);
    EXPECT_EQ(region.width, 25);
    EXPECT_EQ(region.height, 20);
    const Bytes rows = out.Bytes();
    ASSERT_EQ(rows.size(), 25u * 20 * 3);
    // Step 2 with no fraction: every second pixel of the eighth.
    for (int y : {0, 7, 19})
        for (int x : {0, 3, 24})
            ExpectStandInPixel(&rows[(size_t(y) * 25 + x) * 3], 2 * x, 2 * y);

    // A region reaching before the image is cut at its edge, never read before it.
    MemStream part;
    // The expected size comes from the edges as given, 10 + 5 + 1 = 16 by 8 + 3 + 1 = 12, while
    // the first pixel is the one at column 0, row 0.
    qlDevT_Dimension outside{-5, 10, -3, 8, 256, 0, 0};
    ASSERT_EQ(Develop(raw.handle, 2, 4, &outside, part.get()), 0);
    EXPECT_EQ(part.Bytes().size(), 16u * 12 * 3);
    ExpectStandInPixel(&part.Bytes()[0], 0, 0);
}

TEST(LbDevelopEx, RawLcdImagesAndTheWidePreviewCase)
{
    // Kind 11: the LCD image is raw RGB rows; type 7 encodes it, decodes it and halves it by 2.
    qltest::SecondLineRawFile file = qltest::SecondLineCamera(0x80000175, 640, 480);
    Bytes lcd(320 * 240 * 3, 0x60);
    file.Lcd(320, 240, lcd);
    Raw raw(file);
    MemStream thumb;
    ASSERT_EQ(Develop(raw.handle, 7, 14, nullptr, thumb.get()), 0);
    EXPECT_EQ(lbtest::ToolOutput("identify -format '%m %wx%h'", thumb.Bytes(), ".bmp"), "BMP3 160x120");

    // A 1936 x 1288 preview to 486 x 324 is resampled in one bilinear step.
    qltest::SecondLineRawFile wide = qltest::SecondLineCamera(0x80000175, 3872, 2576);
    wide.Image(2, 3872, 2576);
    wide.embeddedJpeg = qltest::encodeJpeg(1936, 1288);
    // The function below is called directly and not through the plug-in folder, so this binding is
    // set up first and stays alive until the test ends.
    lbtest::BoundInProcess bound;
    MemStream source(wide.Build());
    MemStream out;
    // No power of two reaches this size: a quarter of the preview is 484 x 322, just under the
    // target.
    ASSERT_EQ(devlibb::qlWriteEmbeddedImageScaled(source.get(), out.get(), 4, 486, 324), 0);
    EXPECT_EQ(out.Bytes().size(), 486u * 324 * 3);
}

// Record keeps its findings in these globals, so they must be reset before each develop that is
// judged by them.
std::vector<uint16_t> g_reports;
// Zero means that no report is refused; any other value refuses every report from that percentage
// on.
uint16_t g_refuseAt = 0;

// The code is stored before the answer is chosen, so a refused report is in the list too.
void Record(void*, uint16_t code, qllStatus* status)
{
    g_reports.push_back(code);
    *status = g_refuseAt != 0 && code >= g_refuseAt ? 0x1234 : 0;
}

TEST(LbDevelopEx, ProgressRisesToOneHundredOnceAndARefusalStops)
{
    Raw raw(qltest::SecondLineCamera(0x80000175, 40, 30));
    qllStream* out = qlCreateStepMemStream(4096, QLL_PROGRESS_EVERY_STEP, Record, nullptr);
    g_reports.clear();
    g_refuseAt = 0;
    ASSERT_EQ(Develop(raw.handle, 0, 4, nullptr, out), 0);
    // Calling back() on an empty vector is undefined, so an empty list has to end the test here.
    ASSERT_FALSE(g_reports.empty());
    // Equal neighbours pass this check; the value 100 alone is held to a single appearance, by the
    // count below.
    EXPECT_TRUE(std::is_sorted(g_reports.begin(), g_reports.end()));
    EXPECT_EQ(g_reports.back(), 100);
    EXPECT_EQ(std::count(g_reports.begin(), g_reports.end(), 100), 1);

    g_reports.clear();
    g_refuseAt = 50;
    // The callback's own status is returned with 0x5000000 added, here 0x5001234.
    EXPECT_EQ(Develop(raw.handle, 0, 4, nullptr, out), 0x5000000 | 0x1234);
    // The stream held the full 3600 bytes after the first develop, so a smaller length means that
    // the second run began its output afresh and stopped early.
    EXPECT_LT(qlGetMemStreamLength(out), 40u * 30 * 3);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_GE(g_reports.back(), 50);
    EXPECT_EQ(std::count(g_reports.begin(), g_reports.end(), 100), 0);
    // The threshold outlives the test and would refuse the reports of a later one.
    g_refuseAt = 0;
    qlDisposeMemStream(out, 1);
}

}  // namespace

// The parameter-set image and the value files reach the family adapters' carriers through the
// bundle's exports: what one object writes, another of its model takes.
TEST(LbParamFiles, TheSetImageAndTheParamStreamTravelBetweenObjectsOfOneModel)
{
    Raw from(qltest::SecondLineCamera(0x80000175, 40, 30));
    Raw to(qltest::SecondLineCamera(0x80000175, 40, 30));
    auto copyOut = Folder().Function<decltype(&QLDevelopCopyRawObjPrmToStrm)>("QLDevelopCopyRawObjPrmToStrm");
    auto copyIn = Folder().Function<decltype(&QLDevelopCopyStrmPrmToRawObj)>("QLDevelopCopyStrmPrmToRawObj");
    auto write = Folder().Function<decltype(&QLDevelopWriteParamValueFile)>("QLDevelopWriteParamValueFile");
    auto read = Folder().Function<decltype(&QLDevelopReadParamValueFile)>("QLDevelopReadParamValueFile");

    MemStream image;
    ASSERT_EQ(copyOut(from.handle, image.get()), 0);
    ASSERT_FALSE(image.Bytes().empty());
    // The written bytes go into a new stream, so the reader does not depend on where the writer
    // left its position.
    MemStream imageIn(image.Bytes());
    EXPECT_EQ(copyIn(imageIn.get(), to.handle), 0);

    MemStream paramStream;
    // The same kind number, 28705, has to be given for writing and for reading; an unknown one
    // such as 12345 is refused below.
    ASSERT_EQ(write(from.handle, 28705, paramStream.get()), 0);
    MemStream paramStreamIn(paramStream.Bytes());
    EXPECT_EQ(read(paramStreamIn.get(), 28705, to.handle), 0);

    MemStream any;
    // A missing object and a missing stream have different statuses, 0x5000061 and 0x5000062.
    EXPECT_EQ(copyOut(nullptr, any.get()), 0x5000061);
    EXPECT_EQ(copyIn(nullptr, to.handle), 0x5000062);
    EXPECT_EQ(read(any.get(), 12345, to.handle), 0x5000007);
}
