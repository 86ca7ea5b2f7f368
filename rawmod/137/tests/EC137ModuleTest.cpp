// The EC137 module's own front: the files it accepts, the develop-table check of every develop,
// the develop geometry of its sensor, the values a develop takes from the file, and the black
// level of its optical-black strip, each checked against a count or computation of its own.
#include <gtest/gtest.h>

#include <cstring>

#include "awb/AwbLibrary.h"
#include "develop/qlDevelopGeometry.h"
#include "develop/qlDevelopRequest.h"
#include "module/qlDevelopTable.h"
#include "module/qlRawModule.h"
#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"

namespace ec137module {

using namespace rawtest;

const TestProfile& P()
{
    return *ec137Profile();
}

// Creates an object from files that differ from a good one in a single value. A wrong codec or
// frame size ends with 7, a wrong fixed value or decoder table set with 45.
TEST(EC137Module, AcceptsOnlyItsOwnGeometryAndFixedValues)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each edits the
        // description from which the file is then built.
        void (*change)(qltest::VkfRawLayout&);
        int32_t status;
    };
    const Case cases[] = {
        {"its own file", [](qltest::VkfRawLayout&) {}, 0},
        {"a frame height of 2485", [](qltest::VkfRawLayout& s) { s.sensor[2] = 2485; }, 7},
        {"an image width of 3265", [](qltest::VkfRawLayout& s) { s.imageWidth = 3265; }, 45},
        {"the EC140 codec", [](qltest::VkfRawLayout& s) { s.codecId = 0x1400000; }, 7},
        {"the EC140 white sample", [](qltest::VkfRawLayout& s) { s.whiteSampleWidth = 1600; }, 45},
        {"decoder table set 2", [](qltest::VkfRawLayout& s) { s.tableSet = 2; }, 0},
        {"decoder table set 3", [](qltest::VkfRawLayout& s) { s.tableSet = 3; }, 45},
        // The create never looks at the develop table.
        {"a table of identifier 312", [](qltest::VkfRawLayout& s) { s.tableId = 312; }, 0},
    };
    for (const Case& c : cases) {
        // The description is copied afresh for each case, so edits do not add up and the status
        // belongs to the one value changed.
        qltest::VkfRawLayout desc = P().desc;
        c.change(desc);
        EXPECT_EQ(createdStatusOf(P(), desc), c.status) << c.name;
    }
}

// Changes single words of the table held in the object and repeats the check. The words are
// already unscrambled here, so 311 is written as it is.
TEST(EC137Module, EveryDevelopChecksTheFilesTableAgainstItsOwn)
{
    CreatedRawObject o(P(), rawFileOf(P()).bytes);
    ASSERT_EQ(o.status, 0);
    // A reference: the edits below go straight into the object that the check reads.
    qlDevelopInfo& info = o.raw->info;
    // 5752 bytes are 2876 words, so the highest index written below, 2875, is the last one inside
    // the table.
    ASSERT_EQ(info.developTableBytes, 5752u);
    const qlDevelopInfo asShot = info;
    struct Case {
        const char* name;
        int word;
        uint16_t value;
        int32_t status;
    };
    // Word 0 is the identifier and word 1 the version. A difference in the very last word is
    // refused too, which shows that the comparison runs to the end of the table.
    const Case cases[] = {
        {"the table as the camera wrote it", 0, 311, 0},
        {"another identifier", 0, 313, 7},
        {"version 2, another tuning", 1, 2, 0},
        {"one differing word", 11, 385, 7},
        {"the last word differing", 5752 / 2 - 1, 1, 7},
    };
    for (const Case& c : cases) {
        // Restores the whole record first, so each case differs from the camera's table in one
        // word at most.
        info = asShot;
        info.developTable[c.word] = c.value;
        EXPECT_EQ(qlCheckDevelopTable(o.raw->context, info), c.status) << c.name;
        // The context receives the file's table even when the check refuses it, so its content
        // does not tell whether the check passed.
        EXPECT_EQ(o.raw->context.developTable[c.word], c.value) << c.name << ": the copy is the file's";
    }
    // Version 2 passes even with a differing word: it is not compared.
    info = asShot;
    info.developTable[1] = 2;
    info.developTable[11] = 385;
    EXPECT_EQ(qlCheckDevelopTable(o.raw->context, info), 0);
}

// One request with the rectangles it must lead to. Edges are inclusive and count from the frame's
// origin, while the request's rectangle counts from that of the active area.
struct GeometryCase {
    const char* name;
    uint32_t mode;
    qlcDevelopRequest request;
    // Non-zero stands for an object whose last develop was cropped. It withholds the extra columns
    // from a whole-frame request.
    int16_t objectCrop;
    // The output rectangle and the working columns and last row.
    int outLeft, outRight, outTop, outBottom;
    // There is no working top, because it equals the output's top in every case.
    int workLeft, workRight, workBottom;
};

TEST(EC137Module, DevelopGeometryOfItsSensor)
{
    // Scaled values are (v x S + 2048) / 4096: at 2048, left 16 -> 8, top 18 -> 9, frame 3344 x
    // 2484 -> 1672 x 1242, output 1632 x 1224.
    const GeometryCase cases[] = {
        {"mode 0, the whole area with the full-size margins", 0, {0, 0, 0, 0, 0, 4096}, 0,
         16, 3279, 18, 2465, 8, 3287 + 12, 2467},
        {"full scale, eight columns each side", 2, {0, 0, 0, 0, 0, 4096}, 0, 16, 3279, 18, 2465, 8, 3287, 2467},
        {"half scale of the whole frame, two more columns", 2, {1, 0, 0, 0, 0, 2048}, 0,
         8, 1639, 9, 1232, 8, 1641, 1234},
        {"half scale after a cropped develop", 2, {1, 0, 0, 0, 0, 2048}, 1, 8, 1639, 9, 1232, 8, 1639, 1234},
        {"half scale of a small rectangle", 2, {1, 100, 199, 50, 99, 2048}, 0, 108, 207, 59, 108, 108, 207, 110},
        {"half scale of the whole frame named as a rectangle", 2, {1, 0, 1631, 0, 1223, 2048}, 1,
         8, 1639, 9, 1232, 8, 1641, 1234},
    };
    // The small rectangle traced: the active area starts at column 8 and row 9 at half scale, so
    // columns 100 to 199 become 108 to 207 and rows 50 to 99 become 59 to 108. The working area
    // adds two rows below, to 110, and no columns.
    for (const GeometryCase& c : cases) {
        qlcDevelopRequest r = c.request;
        qlDevelopGeometry g;
        ASSERT_EQ(qlComputeDevelopGeometry(kEC137Profile.sensor, c.mode, r, g), 0) << c.name;
        // Runs second because it widens the geometry just computed. At half scale it moves the
        // right edge from 1639 to 1641 for the whole frame. After a cropped develop it does not,
        // unless the rectangle names the whole frame explicitly, as in the last case.
        qlWidenWholeFrameMargin(g, c.objectCrop, kEC137Profile.wholeFrameMargin);
        EXPECT_EQ(g.output.left, c.outLeft) << c.name;
        EXPECT_EQ(g.output.right, c.outRight) << c.name;
        EXPECT_EQ(g.output.top, c.outTop) << c.name;
        EXPECT_EQ(g.output.bottom, c.outBottom) << c.name;
        EXPECT_EQ(g.processing.left, c.workLeft) << c.name;
        EXPECT_EQ(g.processing.right, c.workRight) << c.name;
        EXPECT_EQ(g.processing.top, c.outTop) << c.name;
        // In each case two rows beyond the last output row: 2465 gives 2467, 1232 gives 1234.
        EXPECT_EQ(g.processing.bottom, c.workBottom) << c.name;
    }
    // A scale of zero or less and a rectangle beyond the image are refused.
    for (const qlcDevelopRequest bad : {qlcDevelopRequest{1, 0, 0, 0, 0, 0}, qlcDevelopRequest{1, 0, 0, 0, 0, -4096},
                                        qlcDevelopRequest{1, 0, 1700, 0, 100, 2048}}) {
        qlcDevelopRequest r = bad;
        qlDevelopGeometry g;
        // 1700 lies past 1631, the last column at half scale. The two bad scales come with a zero
        // rectangle, so only the scale can be the cause.
        EXPECT_EQ(qlComputeDevelopGeometry(kEC137Profile.sensor, 2, r, g), 96) << r.scale << " " << r.right;
    }
}

// Builds one file for each option and lets the develop's values be filled from it, as happens when
// the caller gives none.
TEST(EC137Module, ADevelopWithoutValuesTakesTheMatrixOptionAtCapture)
{
    for (const int32_t option : {0, 1, 2}) {
        qltest::VkfRawLayout desc = P().desc;
        desc.matrixOption = option;
        CreatedRawObject o(P(), qltest::buildVkfRawFile(desc, rawFileOf(P()).plane));
        ASSERT_EQ(o.status, 0);
        qlcDevelopParams p{};
        // A value none of the files holds, so an option that was not written is told apart from
        // option 0.
        p.matrixOption = 77;
        qlcDevelopRequest r{};
        ASSERT_EQ(qlFillBodyFromFile(p, r, o.raw->info), 0);
        EXPECT_EQ(p.matrixOption, option);
        // The request is filled along with the values: it starts zeroed and comes back with kind
        // 2, the whole image.
        EXPECT_EQ(r.kind, 2);
    }
}

// Sums the strip straight from the plane the file was built from, then compares with the sums and
// counts the object keeps after a develop.
TEST(EC137Module, MeasuresTheBlackLevelOverTheThreeColumnsOfItsStrip)
{
    const RawFile& f = rawFileOf(P());
    // Rows 18 to 2464 (the strip's top and bottom made even), columns 3318 to 3320; a pixel's
    // channel is {1, 0, 3, 2}[2 (row parity) + column parity].
    const int channelOf[4] = {1, 0, 3, 2};
    int64_t sums[4] = {}, counts[4] = {};
    for (int y = 18; y <= 2464; ++y)
        for (int x = 3318; x <= 3320; ++x) {
            // The first pixel, column 3318 of row 18, has both parities even, so its index is 0
            // and its channel 1.
            const int c = channelOf[2 * (y % 2) + x % 2];
            sums[c] += f.plane.at(x, y);
            ++counts[c];
        }
    // Rows 18 to 2464 are 1224 even and 1223 odd ones; the three columns are two even and one odd.
    // Even rows thus give channel 1 2 x 1224 = 2448 samples and channel 0 1224, odd rows give
    // channel 3 2446 and channel 2 1223.
    ASSERT_EQ(counts[0], 1224);
    ASSERT_EQ(counts[1], 2448);
    ASSERT_EQ(counts[2], 1223);
    ASSERT_EQ(counts[3], 2446);
    CreatedRawObject o(P(), f.bytes);
    ASSERT_EQ(o.status, 0);
    qlcDevelopParams params{};
    // Mode 7 computes the values without writing an image, so it can run with no output stream.
    ASSERT_EQ(qlDevelopRawObject(o.raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr), 0);
    for (int c = 0; c < 4; ++c) {
        // Counts are compared as well as sums, since a strip shifted by a row or column could
        // still come to a similar level.
        EXPECT_EQ(o.raw->blackCounts[c], counts[c]) << c;
        EXPECT_EQ(o.raw->blackSums[c], sums[c]) << c;
    }
    EXPECT_EQ(params.wbGiven, 1) << "the white balance was evaluated";
}

// The settings run one after another on the same object, with the refused one first, so the later
// ones also show that a refusal leaves the object usable.
TEST(EC137Module, HasNoLightSourceModeForSetting17)
{
    CreatedRawObject o(P(), rawFileOf(P()).bytes);
    ASSERT_EQ(o.status, 0);
    const struct {
        int32_t setting, status;
    } cases[] = {{17, 96}, {14, 0}, {5, 0}, {0, 0}};
    for (const auto& c : cases) {
        qlcDevelopParams params{};
        // Makes the develop use the values given here; otherwise it would take them from the file
        // and the setting below would not count.
        params.valuesGiven = 1;
        params.wbSetting = c.setting;
        params.chromaMedian = 1;
        EXPECT_EQ(qlDevelopRawObject(o.raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr), c.status)
            << c.setting;
        // The values start zeroed, so 0 after the refusal means that no white balance was reported
        // for setting 17.
        EXPECT_EQ(params.wbGiven, c.status == 0 ? 1 : 0) << c.setting;
    }
}

// Every word of a file table holds its own position + 1, so each library word shows which file
// word it was read from; the pairs are the roles of this generation's 883-word layout beside
// the reference layout's positions that the library reads them at.
TEST(EC137Module, ItsWhiteBalanceTableIsReadFromItsOwnWordPositions)
{
    // Larger than the 2 x 883 = 1766 bytes of the table; the rest stays zero.
    std::vector<uint8_t> block(4096);
    for (int i = 0; i < 883; ++i) {
        // Words are stored low byte first: word 300 holds 301, 0x012D, as the bytes 0x2D and 0x01.
        // Counting from 1 keeps 0 free for words the layout does not have.
        block[size_t(2 * i)] = uint8_t((i + 1) & 0xFF);
        block[size_t(2 * i + 1)] = uint8_t((i + 1) >> 8);
    }
    AwbLibrary library{kEC137AwbGeneration};
    ASSERT_TRUE(library.adj.LoadTable(block.data()));
    const AwbAdjTable& t = *library.adj.GetTable(0);
    // A position follows from the range that covers it: word 389 is the eighth of the range that
    // starts at 382 and reads from 350, so it comes from 357. Several library words may share one
    // file word, as 851 and 853 do with 819.
    const struct {
        const char* role;
        int libraryWord, fileWord;  // -1: the layout has none
    } roles[] = {
        {"table kind", 0, 0},
        {"locus point P0", 23, 23},
        {"level offset", 43, 43},
        {"transform", 44, -1},
        {"auto preset A", 48, 44},
        {"auto preset B", 55, 51},
        {"type 1 preset", 56, 52},
        {"type 5 preset, last gain", 75, 71},
        {"type 9 preset", 76, -1},
        {"flash preset of light code 1", 88, 72},
        {"flash preset of light code 138, last gain", 115, 99},
        {"flash preset of light code 140", 116, -1},
        {"first locus segment", 120, 100},
        {"last locus segment word", 151, 131},
        {"first zone value set", 152, 132},
        {"second zone value set", 212, 192},
        {"x minimum interpolation", 304, 284},
        {"x minimum of type 5", 310, 290},
        {"x maximum interpolation", 314, 291},
        {"x maximum of type 5", 320, 297},
        {"x minimum after a flash", 324, 298},
        {"x maximum after a flash", 325, 299},
        {"clamp minimum of type 1", 328, 302},
        {"clamp maximum of type 5", 342, 313},
        {"flash clamp minimum, light code 1", 346, 314},
        {"flash clamp minimum, other codes", 349, 314},
        {"flash limit level, light code 1", 347, 315},
        {"flash limit level, other codes", 351, 316},
        {"flash x minimum y, other codes", 356, 320},
        {"flash x maximum y, other codes", 359, 323},
        {"integration band lower interpolation x", 382, 350},
        {"x maximum interpolation x", 389, 357},
        {"clamp interpolation x", 409, 377},
        {"flash limit level x", 432, 395},
        {"band distances", 434, 402},
        {"clamp lower band x points", 463, 431},
        {"low-light blend", 470, 438},
        {"preset blend levels", 488, 456},
        {"zone weight x points", 504, 472},
        {"colour-temperature points", 509, 477},
        {"colour tables", 541, 509},
        {"last colour-table word", 829, 797},
        {"zone range of type 0", 835, 803},
        {"zone ranges of type 5", 849, 817},
        {"flash zone range, light code 1", 851, 819},
        {"flash zone range, other codes", 853, 819},
        {"type 0 after a flash", 921, 803},
        {"type 5 after a flash", 931, 817},
        {"low-light y limit", 857, 825},
        {"flash x minimum x, other codes", 872, 828},
        {"flash x maximum x, other codes", 877, 833},
        {"flash band upper, other codes", 880, 836},
        {"flash band lower, light code 1", 869, 837},
        {"sensor area", 882, 850},
        {"integration set-up", 886, 854},
        {"channel factors", 892, 860},
        {"reference level", 896, 864},
        {"coordinate origin", 898, 866},
        {"low-light distance weights", 902, 870},
        {"flash level curve", 904, 872},
        {"flash level curve end", 914, 882},
        {"reference-point data", 915, -1},
        {"band distances of types 9-11", 945, -1},
    };
    for (const auto& r : roles)
        EXPECT_EQ(t.w[size_t(r.libraryWord)], r.fileWord + 1) << r.role;
}

}  // namespace ec137module
