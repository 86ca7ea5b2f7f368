// The panorama movie: strips, angles, the VR atoms and tracks as our atom reader and
// ffprobe see them, and what a cancelled or failed movie leaves behind.
#include "ImageTestSupport.h"

#include <cmath>
#include <ctime>

#include "bytes/ByteBuffer.h"
#include "files/HfsCodes.h"
#include "image/ImageFile.h"
#include "image/JpegFormat.h"
#include "image/Orientation.h"
#include "movie/AtomReader.h"
#include "CQuickTimeVR.h"
#include "movie/MovieFile.h"
#include "movie/SystemPalette.h"
#include "movie/TileCodec.h"
#include "FinalImageSaver.h"

using namespace imagetest;
using namespace platform;
using namespace save;

namespace {

// The movie's work folder lies inside the scratch folder, so a test can check separately that no
// work files remain and that nothing was left beside the movie.
class PanoramaMovie : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        work = dir / "work";
        fs::create_directories(work);
    }
    // A 360-degree panorama W x H saved as the bridge's BMP.
    std::string Final(int width, int height)
    {
        std::string path = File("final.BMP");
        // Kept in the fixture so that tests can cut the expected strip from the source pixels; it
        // is therefore filled only after Final has been called.
        panorama = Panorama(width, height);
        EXPECT_TRUE(WriteImageFile(path, ImageFormat::Bmp, panorama).ok());
        return path;
    }
    // Depth, angle, view size and quality are fixed here; a test that needs another depth calls
    // conveToQTVR itself.
    ImageStatus Make(const std::string& bmp, const std::string& movie, const MovieProgress& progress = {},
                     const std::string& codec = "jpeg")
    {
        return CQuickTimeVR::conveToQTVR(bmp, 32, 360, 400, 300, codec, 0x300, movie, "QTVR", progress,
                                         work.string());
    }
    bool WorkIsEmpty() const { return fs::is_empty(work); }

    fs::path work;
    RgbImage panorama;
};

// Movie files store numbers with the high byte first. There is no bounds check on `at`, so the
// caller must make sure that four bytes follow it.
float FloatAt(const std::vector<uint8_t>& data, size_t at)
{
    ByteReader in(data.data() + at, 4);
    return in.BEFloat();
}

uint32_t U32At(const std::vector<uint8_t>& data, size_t at)
{
    // Each high byte is widened before its shift: a uint8_t would otherwise be promoted to int,
    // and 0x80 shifted by 24 does not fit there.
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
}

}  // namespace

TEST(MovieStrips, StripsEndExactlyAtTheLeftEdge)
{
    // 2400 / 24 gives strips of exactly 100. They run from right to left: the first starts at 2300
    // and the last at 0.
    StripPlan even = PlanStrips(2400);
    EXPECT_EQ(even.stripWidth, 100);
    ASSERT_EQ(even.origins.size(), 24u);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(even.origins[size_t(k)], 2300 - 100 * k);

    // 10 columns over: one column left out after each of the first 10 strips.
    StripPlan odd = PlanStrips(2410);
    EXPECT_EQ(odd.stripWidth, 100);
    EXPECT_EQ(odd.origins[0], 2310);
    // One column is skipped, so the step is 101: 2310 - 101 = 2209. Ten such steps lead to 1300,
    // and from there plain steps of 100 reach 0 at strip 23.
    EXPECT_EQ(odd.origins[1], 2209);
    EXPECT_EQ(odd.origins[10], 1300);
    EXPECT_EQ(odd.origins[11], 1200);
    EXPECT_EQ(odd.origins[23], 0);

    // With fewer columns than strips, 23 / 24 is zero whole columns, and the plan comes back
    // empty.
    EXPECT_TRUE(PlanStrips(23).origins.empty());
}

TEST(MovieStrips, HalfVerticalAngleOfACylinder)
{
    // 3600 x 600 over 360 degrees: strips of 150, a circumference of 3600.
    float t = HalfVerticalAngle(600, 150, 360);
    // The radius is 3600 / 2π = 572.96, and half the height is 300, so the angle is atan(300 /
    // 572.96) = 27.64 degrees.
    EXPECT_NEAR(t, 27.64, 0.005);
    EXPECT_NEAR(2 * t, 55.27, 0.01);
    EXPECT_NEAR(2 * t * 0.8, 44.22, 0.01);
}

TEST_F(PanoramaMovie, VrMovieHasEveryTrackAtomAndField)
{
    // 2410 is chosen because it does not divide by 24: T is the whole strip width, and 10 columns
    // are left over.
    const int W = 2410, H = 300, T = 100;
    const std::string movie = File("pano.mov");
    std::vector<int> steps;
    ImageStatus made = Make(Final(W, H), movie, [&](int p) { steps.push_back(p); return true; });
    ASSERT_TRUE(made.ok()) << made.reason;
    EXPECT_TRUE(WorkIsEmpty());
    // There are 24 strips but 25 reports. Entry k is k * 100 / 24 cut to a whole number: entry 1
    // is 4 and entry 6 is 25.
    ASSERT_EQ(steps.size(), 25u);
    EXPECT_EQ(steps[1], 4);
    EXPECT_EQ(steps[6], 25);
    EXPECT_EQ(steps.back(), 100);

    Movie m;
    std::string reason;
    ASSERT_TRUE(ReadMovieFile(movie, m, reason)) << reason;
    // Stamped when it was written, not at the format's epoch.
    EXPECT_LE(std::abs(m.creationTime - int64_t(std::time(nullptr))), 600);
    EXPECT_EQ(m.timeScale, 3600u);
    // 7200 units at 3600 a second make a movie of 2 seconds.
    EXPECT_EQ(m.duration, 7200u);
    ASSERT_EQ(m.tracks.size(), 3u);
    const MovieTrack &qtvr = m.tracks[0], &pano = m.tracks[1], &image = m.tracks[2];
    EXPECT_EQ(qtvr.mediaType, "qtvr");
    EXPECT_EQ(pano.mediaType, "pano");
    EXPECT_EQ(image.mediaType, "vide");
    for (const MovieTrack* t : {&qtvr, &pano, &image}) {
        EXPECT_EQ(t->duration, 7200u);
        ASSERT_EQ(t->edits.size(), 1u);
        EXPECT_EQ(t->edits[0].trackDuration, 7200u);
    }
    EXPECT_EQ(qtvr.width, 400u);
    EXPECT_EQ(qtvr.height, 300u);
    EXPECT_EQ(qtvr.volume, 0x100);
    EXPECT_EQ(qtvr.mediaTimeScale, 3600u);
    EXPECT_EQ(pano.volume, 0);
    EXPECT_EQ(pano.mediaTimeScale, 3600u);
    // Bit 0 of a track's flags marks it as enabled.
    EXPECT_TRUE(qtvr.flags & 1);
    EXPECT_FALSE(image.flags & 1);  // disabled
    // Tiles are stored turned by a quarter, so the panorama's height becomes the tile's width and
    // the strip's width its height.
    EXPECT_EQ(image.width, uint32_t(H));
    EXPECT_EQ(image.height, uint32_t(T));
    EXPECT_EQ(image.mediaTimeScale, 600u);
    EXPECT_EQ(image.mediaDuration, 7200u);
    // The rate is a fixed-point number with 16 fraction bits, so 6 is written as 6 << 16. The 12
    // seconds come from 24 tiles of 300 units at 600 a second.
    EXPECT_EQ(image.edits[0].rate, 6u << 16);  // 12 s of tiles in 2 s of movie
    EXPECT_EQ(image.format(), "jpeg");
    ASSERT_EQ(image.samples.size(), 24u);
    for (const MovieSample& s : image.samples)
        EXPECT_EQ(s.duration, 300u);

    ASSERT_NE(qtvr.Reference("pano"), nullptr);
    // The tracks form a chain by track id: the QTVR track refers to the panorama track, which
    // refers to the image track. A player needs both links to reach the tiles.
    EXPECT_EQ(*qtvr.Reference("pano"), std::vector<uint32_t>{pano.id});
    ASSERT_NE(pano.Reference("imgt"), nullptr);
    EXPECT_EQ(*pano.Reference("imgt"), std::vector<uint32_t>{image.id});
    ASSERT_NE(m.UserData("ctyp"), nullptr);
    EXPECT_EQ(std::string(m.UserData("ctyp")->begin(), m.UserData("ctyp")->end()), "qtvr");

    // The VR world in the QTVR track's description.
    ASSERT_EQ(qtvr.format(), "qtvr");
    // A sample description begins with its own length in four bytes. The atoms start after its
    // 16-byte header, hence the offset in the parse below.
    ASSERT_EQ(U32At(qtvr.sampleDescription, 0), qtvr.sampleDescription.size());
    QtAtomContainer world;
    ASSERT_TRUE(QtAtomContainer::Parse(qtvr.sampleDescription.data() + 16, qtvr.sampleDescription.size() - 16, world));
    const QtAtom* header = world.root().Child("vrsc");
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->data.size(), 24u);
    EXPECT_EQ(U32At(header->data, 8), 1u);  // default node
    const QtAtom* imaging = world.root().Child("imgp");
    ASSERT_NE(imaging, nullptr);
    ASSERT_EQ(imaging->CountOf("impn"), 2);
    EXPECT_EQ(imaging->Child("impn", 1)->id, 1u);
    EXPECT_EQ(imaging->Child("impn", 2)->id, 2u);
    EXPECT_EQ(U32At(imaging->Child("impn", 1)->data, 4), 2u);      // motion
    EXPECT_EQ(U32At(imaging->Child("impn", 2)->data, 16), 0x300u);  // static quality
    const QtAtom* nodes = world.root().Child("vrnp");
    ASSERT_NE(nodes, nullptr);
    // Child can answer null, so the outer atom is tested before its own child is asked for.
    const QtAtom* location = nodes->Child("vrni") ? nodes->Child("vrni")->Child("nloc") : nullptr;
    ASSERT_NE(location, nullptr);
    // The four bytes before this hold the version; the node's type follows them.
    EXPECT_EQ(std::string(location->data.begin() + 4, location->data.begin() + 8), "pano");

    // The node information and the panorama sample.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadSampleBytes(movie, qtvr.samples[0], bytes));
    QtAtomContainer node;
    ASSERT_TRUE(QtAtomContainer::Parse(bytes.data(), bytes.size(), node));
    ASSERT_NE(node.root().Child("ndhd"), nullptr);
    EXPECT_EQ(node.root().Child("ndhd")->data.size(), 28u);

    ASSERT_TRUE(ReadSampleBytes(movie, pano.samples[0], bytes));
    QtAtomContainer sample;
    ASSERT_TRUE(QtAtomContainer::Parse(bytes.data(), bytes.size(), sample));
    const QtAtom* pdat = sample.root().Child("pdat");
    ASSERT_NE(pdat, nullptr);
    // An ASSERT, not an EXPECT: the fixed offsets read below rely on this size.
    ASSERT_EQ(pdat->data.size(), 84u);
    const std::vector<uint8_t>& d = pdat->data;
    // The index counts from 1, so it means the first entry of the "imgt" list checked above.
    EXPECT_EQ(U32At(d, 4), 1u);  // the image track's reference index
    const float t = HalfVerticalAngle(H, T, 360);
    EXPECT_EQ(FloatAt(d, 16), 360.0f);
    // Compared exactly, because the file should hold the very float that HalfVerticalAngle
    // returns, with only its bytes reordered.
    EXPECT_EQ(FloatAt(d, 20), -t);
    EXPECT_EQ(FloatAt(d, 24), t);
    EXPECT_EQ(FloatAt(d, 32), 2 * t);
    EXPECT_EQ(U32At(d, 48), uint32_t(H));
    // 24 strips of 100 make 2400, not 2410: the columns skipped between strips do not count.
    EXPECT_EQ(U32At(d, 52), uint32_t(T * 24));
    EXPECT_EQ(U32At(d, 56), (1u << 16) | 24u);  // frames 1 x 24

    // The first tile is the panorama's rightmost strip, turned a quarter left.
    ASSERT_TRUE(ReadSampleBytes(movie, image.samples[0], bytes));
    std::string tilePath = File("tile.jpg");
    // The JPEG sample is a complete JPEG stream, so its bytes can be saved as a file and read back
    // with the ordinary image reader.
    WriteBytes(tilePath, bytes);
    ImageFile tile;
    ASSERT_TRUE(ReadImageFile(tilePath, tile).ok());
    ASSERT_EQ(tile.pixels.width, H);
    ASSERT_EQ(tile.pixels.height, T);
    RgbImage strip;
    strip.Resize(T, H);
    // The last 100 columns are not contiguous in memory, so they are copied row by row, three
    // bytes a pixel, from column 2310 on.
    for (int y = 0; y < H; ++y)
        std::memcpy(strip.row(y), panorama.pixel(W - T, y), size_t(T) * 3);
    // JPEG loses detail, so the tile is held to a small mean difference and not to equal pixels. A
    // wrong strip or a turn the other way should exceed it.
    EXPECT_LT(MeanDifference(tile.pixels, RotateCounterClockwise(strip, 90)), 8.0);

    std::string type, creator;
    // Codes are compared only where they can be read back, since a file system may keep none.
    if (GetHfsCodes(movie, type, creator)) {
        EXPECT_EQ(type, "MooV");
        EXPECT_EQ(creator, "QTVR");
    }
}

TEST_F(PanoramaMovie, CancelledMovieLeavesNothing)
{
    const std::string bmp = Final(480, 120);
    const std::string movie = File("pano.mov");
    // An earlier movie stands at the destination, so the test shows that a cancel neither replaces
    // nor removes it.
    WriteBytes(movie, {'o', 'l', 'd'});
    // The answer turns to no at the first report of 40 or more. That is 41, after 10 of 24 strips,
    // so the cancel comes in the middle of the work.
    ImageStatus made = Make(bmp, movie, [](int percent) { return percent < 40; });
    EXPECT_EQ(made.code, ImageCode::Cancelled);
    EXPECT_TRUE(WorkIsEmpty());
    EXPECT_EQ(ReadBytes(movie), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Names().size(), 3u);  // final.BMP, pano.mov, work
}

TEST_F(PanoramaMovie, FailedMovieIsReportedAndLeavesNothing)
{
    // Only the missing BMP counts as a failed read and gets the memory alert; the unknown codec
    // and the narrow picture are reported as failed writes.
    struct Case {
        const char* name;
        std::string bmp;
        std::string codec;
        const char* key;
    } cases[] = {
        {"no final image", File("gone.bmp"), "jpeg", "#MacOSErrors_InsufficientFreeMemory"},
        {"codec this system does not know", Final(480, 120), "xxxx", "#SaveErrors_WriteFailed"},
        {"narrower than the strips", "", "jpeg", "#SaveErrors_WriteFailed"},
    };
    // 20 columns cannot be cut into 24 strips.
    RgbImage narrow = Panorama(20, 10);
    ASSERT_TRUE(WriteImageFile(File("narrow.bmp"), ImageFormat::Bmp, narrow).ok());
    cases[2].bmp = File("narrow.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieSettings settings;
        settings.codec = c.codec;
        // Goes through SaveFinalImage instead of Make, so that the choice of the alert key is
        // tested along with the movie writer.
        SaveOutcome outcome = SaveFinalImage(SaveType::QuickTimeVR, c.bmp, File("pano.mov"), 360, settings,
                                             {}, work.string());
        EXPECT_FALSE(outcome.saved);
        EXPECT_STREQ(outcome.messageKey, c.key);
        EXPECT_FALSE(fs::exists(File("pano.mov")));
        EXPECT_TRUE(WorkIsEmpty());
    }
}

TEST_F(PanoramaMovie, FfprobeReadsTracksDurationsAndTiles)
{
    if (access("/usr/bin/ffprobe", X_OK) != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    const std::string movie = File("pano.mov");
    ASSERT_TRUE(Make(Final(2400, 240), movie).ok());
    std::string out;
    // Captures `out` by reference, so the same helper answers from whichever ffprobe run was
    // stored last.
    auto value = [&](const std::string& key) {
        // The "=" belongs to the search: without it, "duration" could match the line of
        // "duration_ts".
        size_t at = out.find(key + "=");
        // A missing key gives a readable text, so the failed comparison shows what is wrong.
        if (at == std::string::npos)
            return std::string("(missing)");
        size_t start = at + key.size() + 1, end = out.find('\n', start);
        // On a last line without a newline, `end` is npos; the count is then huge and substr stops
        // at the end of the text.
        std::string v = out.substr(start, end - start);
        // The flat format puts strings in quotes but not numbers, so a surrounding pair is removed
        // to let both compare alike.
        if (v.size() >= 2 && v.front() == '"')
            v = v.substr(1, v.size() - 2);
        return v;
    };
    // The media as stored, edit lists aside: 24 tiles of 300 units at 600 a second.
    out = Capture("/usr/bin/ffprobe -v error -ignore_editlist 1 -show_streams -count_frames -of flat '" +
                  movie + "'");
    // This counts the frames ffprobe really decoded, while nb_frames further down is the number
    // the file declares.
    EXPECT_EQ(value("streams.stream.2.nb_read_frames"), "24");
    EXPECT_EQ(value("streams.stream.2.duration_ts"), "7200");
    EXPECT_EQ(value("streams.stream.2.time_base"), "1/600");

    // As the movie plays: every track spans the node's 2 seconds.
    out = Capture("/usr/bin/ffprobe -v warning -show_streams -of flat '" + movie + "' 2>&1");
    EXPECT_EQ(out.find("warn"), std::string::npos) << out;
    EXPECT_EQ(value("streams.stream.0.codec_tag_string"), "qtvr");
    EXPECT_EQ(value("streams.stream.1.codec_tag_string"), "pano");
    EXPECT_EQ(value("streams.stream.2.codec_name"), "mjpeg");
    EXPECT_EQ(value("streams.stream.2.codec_tag_string"), "jpeg");
    EXPECT_EQ(value("streams.stream.2.width"), "240");   // the panorama's height
    EXPECT_EQ(value("streams.stream.2.height"), "100");  // a strip's width
    EXPECT_EQ(value("streams.stream.2.nb_frames"), "24");
    EXPECT_EQ(value("streams.stream.2.disposition.default"), "0");  // the disabled image track
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(value("streams.stream." + std::to_string(i) + ".duration"), "2.000000") << i;
    EXPECT_EQ(value("streams.stream.0.time_base"), "1/3600");
    EXPECT_EQ(value("streams.stream.0.duration_ts"), "7200");
    EXPECT_EQ(value("streams.stream.1.duration_ts"), "7200");
    // The node information and the panorama description are a single sample each, lasting the
    // whole movie.
    EXPECT_EQ(value("streams.stream.0.nb_frames"), "1");
    EXPECT_EQ(value("streams.stream.1.nb_frames"), "1");
}

TEST_F(PanoramaMovie, FfprobeDecodesTheTilesOfEveryCodec)
{
    if (access("/usr/bin/ffprobe", X_OK) != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    // 1200 columns give strips of 50, so every codec gets turned tiles of 96 by 50.
    const std::string bmp = Final(1200, 96);
    struct Case {
        const char* type;
        int16_t depth;
        const char* codecName;
    } cases[] = {{"cvid", 32, "cinepak"}, {"cvid", 40, "cinepak"}, {"rle ", 32, "qtrle"},
                 {"rpza", 16, "rpza"},    {"png ", 32, "png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at depth " + std::to_string(c.depth));
        // The name is the same in each round, so every movie after the first also replaces an
        // existing one.
        const std::string movie = File("pano.mov");
        // Called directly because the depth varies by case, while Make always passes 32.
        ImageStatus made = CQuickTimeVR::conveToQTVR(bmp, c.depth, 360, 400, 300, c.type, 0x300, movie, "QTVR",
                                                     {}, work.string());
        ASSERT_TRUE(made.ok()) << made.reason;
        std::string out = Capture("/usr/bin/ffprobe -v error -ignore_editlist 1 -select_streams 2 -show_streams -count_frames "
                                  "-of flat '" +
                                  movie + "' 2>&1");
        EXPECT_NE(out.find("codec_name=\"" + std::string(c.codecName) + "\""), std::string::npos) << out;
        EXPECT_NE(out.find("nb_read_frames=\"24\""), std::string::npos) << out;
        // Leaving out the first letter finds both "Error" and "error".
        EXPECT_EQ(out.find("rror"), std::string::npos) << out;
        EXPECT_TRUE(WorkIsEmpty());
    }
}

// Graphics and None tiles hold exactly known pixels: the strip itself for None, the strip in
// the platform's 256 colours for Graphics. Our reader and ffmpeg must both get them back.
TEST_F(PanoramaMovie, GraphicsAndNoneTilesGiveTheirPixelsBack)
{
    if (access("/usr/bin/ffmpeg", X_OK) != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const int T = 40, H = 97;  // rows of 97 pixels need a byte of padding each in None
    const std::string bmp = Final(24 * T, H);
    RgbImage strip;
    strip.Resize(T, H);
    // Copies columns 920 to 959 of a panorama 960 wide, which is the strip that the first tile
    // holds.
    for (int y = 0; y < H; ++y)
        std::memcpy(strip.row(y), panorama.pixel(24 * T - T, y), size_t(T) * 3);
    const RgbImage firstTile = RotateCounterClockwise(strip, 90);
    ASSERT_EQ(firstTile.width, H);

    RgbImage inPalette = firstTile;
    // One index byte a pixel, in rows of H without padding: 97 * 40 = 3880 bytes.
    std::vector<uint8_t> indexes(size_t(H) * T);
    MapToSystemPalette(firstTile, indexes.data(), H);
    for (size_t i = 0; i < indexes.size(); ++i) {
        // The palette entry has blue in its lowest byte, then green, then red, which is the order
        // the image's bytes need.
        const uint32_t colour = SystemPalette()[indexes[i]];
        inPalette.bgr[i * 3] = uint8_t(colour), inPalette.bgr[i * 3 + 1] = uint8_t(colour >> 8),
        inPalette.bgr[i * 3 + 2] = uint8_t(colour >> 16);
    }
    // Guards the reference itself: the palette version must stay close to the original, or the
    // exact comparison below would prove little.
    EXPECT_LE(MeanDifference(inPalette, firstTile), 20);

    struct Case {
        const char* type;
        int depth;
        const char* codecName;
        const RgbImage* expected;
    } cases[] = {{"raw ", 24, "rawvideo", &firstTile}, {"smc ", 8, "smc", &inPalette}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string movie = File("pano.mov");
        ImageStatus made = Make(bmp, movie, {}, c.type);
        ASSERT_TRUE(made.ok()) << made.reason;
        EXPECT_TRUE(WorkIsEmpty());

        Movie m;
        std::string reason;
        ASSERT_TRUE(ReadMovieFile(movie, m, reason)) << reason;
        ASSERT_EQ(m.tracks.size(), 3u);
        const MovieTrack& image = m.tracks[2];
        EXPECT_EQ(image.format(), c.type);
        // The fields read below end at byte 85, so the description must have at least 86 bytes.
        ASSERT_GE(image.sampleDescription.size(), 86u);
        // Make passes depth 32 for both codecs, so the 24 or 8 stored here has to come from the
        // codec.
        EXPECT_EQ(image.sampleDescription[82] << 8 | image.sampleDescription[83], c.depth);
        EXPECT_EQ(image.sampleDescription[84] << 8 | image.sampleDescription[85], 0xFFFF);  // the standard colours
        ASSERT_EQ(image.samples.size(), 24u);
        std::vector<uint8_t> data;
        ASSERT_TRUE(ReadSampleBytes(movie, image.samples[0], data));
        if (c.depth == 24) {
            // 97 pixels of 3 bytes are 291, padded to 292; 40 rows make 11680 bytes.
            EXPECT_EQ(data.size(), size_t(292 * T));  // 291 bytes of pixels a row, padded to even
        }
        RgbImage ours;
        ImageStatus decoded = FindTileCodec(c.type)->decode(data, H, T, ours);
        ASSERT_TRUE(decoded.ok()) << decoded.reason;
        // Neither codec loses anything here, so the pixels must match exactly, for Graphics
        // against the picture already reduced to the palette.
        EXPECT_EQ(ours.bgr, c.expected->bgr);

        // Takes the third stream and asks for packed rows in blue, green, red order, the same
        // layout as `bgr`. Messages are discarded so that only pixels arrive.
        const std::string theirs = Capture("/usr/bin/ffmpeg -v error -ignore_editlist 1 -i '" + movie +
                                           "' -map 0:2 -frames:v 1 -f rawvideo -pix_fmt bgr24 - 2>/dev/null");
        // The size, 97 * 40 * 3 = 11640, is asserted first because memcmp would read past the end
        // of a shorter output.
        ASSERT_EQ(theirs.size(), c.expected->bgr.size());
        EXPECT_TRUE(std::memcmp(theirs.data(), c.expected->bgr.data(), theirs.size()) == 0);
    }
}
