// Whole develops of the fixture kit's EC137 files through the module's develop export in every
// mode, with the line and byte counts of its sensor and the kit scene's grey patches grey, and
// through the four develops of the outside RAW editor in the built bundle. Set PANOQUILT_PICTURES
// to a folder to have the full-size and half-size develops written there as PPM files to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <memory>

#include "SceneComparison.h"
#include "bundle/Bundle.h"
#include "files/Ec137CameraFile.h"
#include "qlEC137DevelopInfo.h"
#include "support/AwbFixtures.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/ModuleExports.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"
#include "temp/qlTempFiles.h"
#include "support/DevelopScene.h"
#include "ByteWriter.h"

namespace ec137develop {

using namespace rawtest;

// The active area in pixels. At three 16-bit samples a pixel, one full develop is 3264 x 2448 x 6
// = 47,941,632 bytes, the 0x2DB8800 the editor's buffer holds.
constexpr int kWidth = 3264, kHeight = 2448;

// The kit's scene under a warm light, so that only the white balance makes its greys grey.
const qltest::Bytes& castFile()
{
    // Built on the first call and kept for the run, so the tests share one file. They get a const
    // reference, and a test that needs other content builds its own file.
    static const qltest::Bytes file = [] {
        qltest::MosaicOptions m = ec137Mosaic();
        // The mosaic is otherwise the kit's usual one. Only the response of its channels is
        // replaced, before the file is built from it.
        const std::array<double, 3> response = awbTestResponse(400, 0);
        std::copy(response.begin(), response.end(), m.response);
        return ec137CameraFile(ec137FileLayout(), m);
    }();
    return file;
}

// Takes three interleaved samples a pixel. The size is asserted first because the patch measure
// relies on the frame's width and height to find its pixels. A failed ASSERT leaves only this
// helper, so the calling test is marked failed but goes on.
void expectGreyPatchesGrey(const std::vector<uint16_t>& rgb, const qltest::SceneFrame& frame, const std::string& what)
{
    ASSERT_EQ(rgb.size(), size_t(frame.width) * frame.height * 3) << what;
    EXPECT_LT(qltest::greyPatchOffset(rgb, frame), 0.03) << what;
}

// Runs each mode through the same entry and counts what reaches the output stream: one write per
// finished line, each of one line's bytes.
TEST(EC137Develop, EveryModeWritesItsLinesWithTheGreysGrey)
{
    // The request reads kind, left, right, top, bottom, scale. Kind 2 with a zero rectangle asks
    // for the whole image, and 4096 is full size.
    struct Case {
        const char* name;
        uint32_t mode;
        qlcDevelopRequest request;
        uint8_t kind;
        size_t writes;
        uint32_t writeBytes;
    };
    // Line counts and lengths follow from the scale: at 512, 3264 x 512 / 4096 = 408 pixels and
    // 2448 / 8 = 306 lines. Output kind 7 gives six bytes a pixel, kind 4 three. The two thumbnail
    // modes write 120 lines of 480 bytes although their scale says 4096, and mode 7 writes
    // nothing.
    const Case cases[] = {
        {"full size, 16 bits", 0, {2, 0, 0, 0, 0, 4096}, 7, kHeight, kWidth * 6},
        {"half size", 2, {2, 0, 0, 0, 0, 2048}, 4, kHeight / 2, kWidth / 2 * 3},
        {"an eighth", 2, {2, 0, 0, 0, 0, 512}, 4, 306, 408 * 3},
        {"thumbnail", 1, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
        {"thumbnail of the values at capture", 3, {2, 0, 0, 0, 0, 4096}, 4, 120, 480},
        {"values only", 7, {2, 0, 0, 0, 0, 4096}, 4, 0, 0},
        // One scale of each further cache builder: filtered, scaled, and below an eighth.
        {"a quarter", 2, {2, 0, 0, 0, 0, 1024}, 4, 612, 816 * 3},
        {"three quarters", 2, {2, 0, 0, 0, 0, 3072}, 4, 1836, 2448 * 3},
        {"a sixteenth", 2, {2, 0, 0, 0, 0, 256}, 4, 153, 204 * 3},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so a wbGiven of 1 below was set by this develop and not left over
        // from the one before.
        qlcDevelopParams params{};
        const WholeDevelop d = developWhole(*ec137Profile(), castFile(), c.mode, c.request, c.kind, &params);
        ASSERT_EQ(d.status, 0) << c.name;
        EXPECT_EQ(params.wbGiven, 1) << c.name;
        ASSERT_EQ(d.writeSizes.size(), c.writes) << c.name;
        for (const uint32_t n : d.writeSizes)
            ASSERT_EQ(n, c.writeBytes) << c.name;
        // Greys are measured at full, half and quarter size. The other cases are held to their
        // status, white balance flag and byte counts alone.
        if (c.mode == 0) {
            expectGreyPatchesGrey(samples16(d.bytes), {3344, 2484, 16, 18, kWidth, kHeight}, c.name);
            keepPicture(samples16(d.bytes), kWidth, kHeight, 8, "ec137_full");
        } else if (c.mode == 2 && c.request.scale == 2048) {
            // The 8-bit samples are widened so that both depths go through one check. The last
            // number of the frame is the reduction, 2.0 here and 4.0 at a quarter, which ties
            // output pixels back to sensor positions.
            expectGreyPatchesGrey(widen(d.bytes), {3344, 2484, 16, 18, kWidth / 2, kHeight / 2, 2.0}, c.name);
            keepPicture(widen(d.bytes), kWidth / 2, kHeight / 2, 0, "ec137_half");
        } else if (c.mode == 2 && c.request.scale == 1024) {
            expectGreyPatchesGrey(widen(d.bytes), {3344, 2484, 16, 18, 816, 612, 4.0}, c.name);
        }
    }
}

// Stops a develop part way and looks at what the object keeps: no output stream, no completed
// mark, and cached data only in the mode that is meant to keep it.
TEST(EC137Develop, AProgressReportThatStopsTheDevelopStillEndsIt)
{
    const ExpectRefusals refusals;  // the test checks the status of each develop it makes
    // Mode 0 releases the caches at its end, stopped or not; mode 2 keeps the decoded plane.
    for (const uint32_t mode : {0u, 2u}) {
        // A new object for each mode, so that a plane kept by one run cannot be taken for the
        // result of the other.
        CreatedRawObject o(*ec137Profile(), castFile());
        ASSERT_EQ(o.status, 0);
        CaptureStream out;
        // Has to be set before the develop starts, since the stop is raised from within it. The
        // status of a stopped develop is 1002 in both modes.
        out.cancelAt = 50;
        qlcDevelopParams params{};
        EXPECT_EQ(develop(o.raw, mode, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, out.stream()), 1002);
        // The capture stream is declared after the object and so is destroyed before it. A pointer
        // left in the object would outlive its stream.
        EXPECT_EQ(o.raw->output, nullptr) << mode;
        EXPECT_EQ(o.raw->completed, 0) << mode;
        // The kept plane and the prepared mark go together: both present after mode 2, both gone
        // after mode 0. A mark without its plane would let the next develop skip work it needs.
        EXPECT_EQ(o.raw->cash->DecodedPlane() != nullptr, mode == 2) << mode;
        EXPECT_EQ(o.raw->prepared != 0, mode == 2) << mode;
        // The temporary stream lives until the end of this full expression, which covers the whole
        // develop. After mode 0 the plane has to be decoded anew; after mode 2 the kept one serves
        // a different scale.
        EXPECT_EQ(develop(o.raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 512}, 4, &params, CaptureStream().stream()), 0)
            << "the object develops again";
    }
}

// The outside RAW editor's develops, as the editor finds them in the bundle.
struct EditorExports {
    // The rectangle is passed as left, right, top, bottom, then the scale. The cast in the binding
    // hides a mismatch from the compiler, so these signatures must be kept equal to the exports by
    // hand.
    int32_t (*full)(const char*, const char*) = nullptr;
    int32_t (*fullToMemory)(const char*, void*) = nullptr;
    int32_t (*preview)(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*) = nullptr;
    int32_t (*previewToMemory)(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, void*) = nullptr;

    // Looks up all four names and succeeds only if each was found, so the tests can call through
    // the pointers without checking them.
    bool bind(platform::Bundle& b)
    {
        full = reinterpret_cast<decltype(full)>(b.GetFunction("VORud_DevelopEC137forRDK"));
        fullToMemory = reinterpret_cast<decltype(fullToMemory)>(b.GetFunction("VORud_DevelopEC137ToMemforRDK"));
        preview = reinterpret_cast<decltype(preview)>(b.GetFunction("VORud_PreviewDevelopEC137forRDK"));
        previewToMemory =
            reinterpret_cast<decltype(previewToMemory)>(b.GetFunction("VORud_PreviewDevelopEC137ToMemforRDK"));
        return full && fullToMemory && preview && previewToMemory;
    }
};

// Gives each test an opened bundle and a folder of its own that holds one camera file.
class EC137Editor : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test calls through an unbound
    // pointer.
    void SetUp() override
    {
        ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmod137", bundle), 0);
        ASSERT_TRUE(e.bind(bundle));
        // The process id separates test processes running at the same time. Tests within one
        // process reuse the name, which works because each removes the folder when it ends.
        folder = std::filesystem::temp_directory_path() / ("ec137editor-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        source = (folder / "shot.vkf").string();
        write(source, castFile());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and is
    // complete before a develop opens it.
    static void write(const std::string& path, const qltest::Bytes& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    platform::Bundle bundle;
    EditorExports e;
    std::filesystem::path folder;
    std::string source;
};

TEST_F(EC137Editor, DevelopsTheWholeImageInto16BitsAndAPreviewInto8)
{
    // One full develop fills the editor's buffer exactly; a guard beyond it stays untouched.
    constexpr size_t kCapacity = 0x2DB8800;
    // Ties the literal capacity to the sensor size: if either changes alone, the test stops before
    // it develops into a buffer of the wrong size.
    ASSERT_EQ(kCapacity, size_t(kWidth) * kHeight * 6);
    // The 64 extra bytes are the guard. They hold a non-zero pattern, so that stray zeros would
    // show as well.
    std::vector<uint8_t> buffer(kCapacity + 64, 0xA5);
    ASSERT_EQ(e.fullToMemory(source.c_str(), buffer.data()), 0);
    for (size_t i = kCapacity; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xA5) << "written past the capacity at " << i;
    std::vector<uint16_t> rgb(kCapacity / 2);
    // Copied instead of cast, so the samples are read as 16-bit words in the machine's own byte
    // order without aliasing the byte buffer.
    std::memcpy(rgb.data(), buffer.data(), kCapacity);
    expectGreyPatchesGrey(rgb, {3344, 2484, 16, 18, kWidth, kHeight}, "full develop into memory");

    const std::string full = (folder / "full.rgb").string();
    ASSERT_EQ(e.full(source.c_str(), full.c_str()), 0);
    EXPECT_TRUE(qltest::readFileBytes(full) == std::vector<uint8_t>(buffer.begin(), buffer.begin() + kCapacity))
        << "the file holds what the buffer does";

    // The whole image at half scale, named as a rectangle: 1224 lines of 1632 pixels.
    const std::string preview = (folder / "preview.rgb").string();
    // The edges are inclusive: 0 to 1631 is 1632 pixels and 0 to 1223 is 1224 lines. At three
    // bytes a pixel the file holds 5,992,704 bytes.
    ASSERT_EQ(e.preview(source.c_str(), 0, 1631, 0, 1223, 2048, preview.c_str()), 0);
    const std::vector<uint8_t> previewBytes = qltest::readFileBytes(preview);
    ASSERT_EQ(previewBytes.size(), size_t(1632) * 1224 * 3);
    expectGreyPatchesGrey(widen(previewBytes), {3344, 2484, 16, 18, 1632, 1224, 2.0}, "preview");
    // The export receives a bare pointer and no size, so the caller must provide the full capacity
    // even for a preview that fills about an eighth of it.
    std::vector<uint8_t> memory(kCapacity, 0);
    ASSERT_EQ(e.previewToMemory(source.c_str(), 0, 1631, 0, 1223, 2048, memory.data()), 0);
    EXPECT_TRUE(std::equal(previewBytes.begin(), previewBytes.end(), memory.begin()));
    // Makes sure the loop below has entries to look at; over an empty folder it would pass without
    // checking anything.
    EXPECT_FALSE(std::filesystem::is_empty(folder));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << "no temporary file is left";
}

// Reads the record through the reader export of the built bundle, which tests the layout as
// another module would receive it. The local export table hides the fixture's member of the same
// name.
TEST_F(EC137Editor, TheBundlesReaderFillsTheEC137Record)
{
    rawtest::ModuleExports e;
    ASSERT_TRUE(e.bind(bundle, "EC137"));
    BytesStream s(castFile());
    qllStatus status = 0;
    // The reader gets a stream that is already open; opening it is the caller's step.
    s.stream->open(s.stream->context, 1, &status);
    ASSERT_EQ(status, 0);
    auto info = std::make_unique<ec137::qlVKFdevelopInfo>();
    // Every byte is set to a pattern first, so a field the reader leaves alone would show 0x5A5A
    // instead of a plausible zero.
    std::memset(info.get(), 0x5A, sizeof *info);
    ASSERT_EQ(e.readInfo(s.stream, info.get()), 0);
    EXPECT_EQ(info->codecId, 0x1370000u);
    EXPECT_EQ(info->image[0], 3264u);
    // The width of the white sample, one of this module's fixed values; the EC140 files have 1600
    // here.
    EXPECT_EQ(info->r1030[3], 1648);
    EXPECT_EQ(info->sensor.height, 2484);
    EXPECT_EQ(info->matrixOption, 1) << "the kit's files record matrix option 1";
    EXPECT_EQ(info->reserved, 0) << "the reader clears the record first";
    // The cast keeps the low sixteen bits of the key, the half that applies to words at even
    // positions such as 0 and 2. Word 0 then reads as the table's identifier and word 2 as its
    // size in bytes.
    EXPECT_EQ(uint16_t(info->developTable[0] ^ kEC137Profile.scrambleKey), 311) << "still scrambled as in the file";
    EXPECT_EQ(uint16_t(info->developTable[2] ^ kEC137Profile.scrambleKey), 5752);
}

// The develops run while the case table is being filled, in the order written. The loop only
// compares their results, and the checks after it cover what all of them left behind.
TEST_F(EC137Editor, FailuresLeaveTheDestinationAsItWas)
{
    std::vector<uint8_t> buffer(0x2DB8800);
    const std::string kept = (folder / "kept.rgb").string();
    write(kept, qltest::Bytes(10, 7));
    struct Case {
        const char* name;
        // Zero does not mean success here: it marks a case where any non-zero result will do,
        // because the exact status is not fixed by this test.
        int32_t status;
        int32_t result;
    };
    // Only the codec id differs from an EC137 file; layout and plane are unchanged, so the refusal
    // with 7 comes from the codec.
    qltest::VkfRawLayout other = ec137FileLayout();
    other.codecId = 0x1400000;
    const std::string foreign = (folder / "foreign.vkf").string();
    write(foreign, qltest::buildVkfRawFile(other, rawFileOf(*ec137Profile()).plane));
    // The folder is not created, so the temporary file beside the destination cannot be made
    // either and the develop ends with 34.
    const std::string missingFolder = (folder / "no-such-folder" / "out.rgb").string();
    const std::string missingSource = (folder / "missing.vkf").string();
    // At half scale the last column is 1631, which puts a right edge of 1700 outside the image.
    // Four of the cases name the kept file as their destination, and each fails for a different
    // reason.
    const Case cases[] = {
        {"a destination in a missing folder", 34, e.full(source.c_str(), missingFolder.c_str())},
        {"a file of another codec", 7, e.full(foreign.c_str(), kept.c_str())},
        {"a missing source", 0, e.preview(missingSource.c_str(), 0, 0, 0, 0, 2048, kept.c_str())},
        {"a scale of zero", 96, e.preview(source.c_str(), 0, 0, 0, 0, 0, kept.c_str())},
        {"a rectangle beyond the image", 96, e.preview(source.c_str(), 0, 1700, 0, 100, 2048, kept.c_str())},
        {"no buffer", 34, e.fullToMemory(source.c_str(), nullptr)},
        {"no source path", 34, e.previewToMemory(nullptr, 0, 0, 0, 0, 2048, buffer.data())},
    };
    for (const Case& c : cases) {
        if (c.status != 0) {
            EXPECT_EQ(c.result, c.status) << c.name;
        } else {
            EXPECT_NE(c.result, 0) << c.name;
        }
    }
    // Still the ten bytes written before the develops, so no failing case opened the destination
    // itself for writing.
    EXPECT_EQ(qltest::readFileBytes(kept), qltest::Bytes(10, 7)) << "a failed develop keeps the file that was there";
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << "no temporary file is left";
}

}  // namespace ec137develop
