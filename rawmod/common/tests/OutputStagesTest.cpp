// The colour-effect and RGB output stages: tetrahedral interpolation against a table whose
// entries are a linear function of the grid point (which the interpolation must reproduce
// exactly), pass-through, the direct and curve conversions, and the written lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "colour/qlcTintsetProc.h"
#include "colour/qlcYuv2RgbOutProc.h"
#include "ids/qlIdRegistry.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// Both ends of the area count, so lines cover columns 3 to 12, ten pixels. Column 7, which the
// tests read, lies well inside.
constexpr int kWidth = 16, kLeft = 3, kRight = 12;

qlcImgLayout lineLayout()
{
    return layoutOf(kWidth, 4, kLeft, kRight);
}

// Entry (r, g, b) = (100 r + 10 g + b, 2 r - g, b - r): linear in the grid point.
std::vector<int16_t> linearTable(int n)
{
    // r runs fastest, then g, then b, with three components to an entry. At n = 9 the point (1, 2,
    // 3) is entry (3 * 9 + 2) * 9 + 1 = 262, so its components start at index 786 and hold 123, 0
    // and 2. The largest table built here has n = 258, whose top value 111 * 257 = 28527 still
    // fits int16_t.
    std::vector<int16_t> t(size_t(n) * n * n * 3);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                int16_t* e = &t[3 * (size_t(b * n + g) * n + r)];
                e[0] = int16_t(100 * r + 10 * g + b);
                e[1] = int16_t(2 * r - g);
                e[2] = int16_t(b - r);
            }
    return t;
}

// The division truncates towards zero, which matters for negative sums: -900 gives -868 / 64 =
// -13, where a right shift would give -14. The expected values rely on this.
int32_t roundedDiv64(int32_t v)
{
    return (v + 32) / 64;
}

TEST(ColourTable, InterpolationReproducesALinearTableInEveryTetrahedron)
{
    // The first six rows hold 3000, 2500 and 2100 in each possible order. At 9 points the grid
    // step is 1024, so all three fall in cell 2 with remainders 952, 452 and 52, and each order
    // picks another tetrahedron. The rest cover equal codes, both ends of the range and mixtures
    // of them.
    const int32_t codes[][3] = {
        {3000, 2500, 2100}, {2500, 3000, 2100}, {3000, 2100, 2500}, {2500, 2100, 3000}, {2100, 2500, 3000},
        {2100, 3000, 2500}, {3276, 3276, 3276}, {0, 0, 0}, {8191, 8191, 8191}, {8191, 0, 4096}, {1024, 1024, 5000},
    };
    // The expected values do not contain n, because the corner weights add up to the grid step
    // whatever its size. Two points an axis is the smallest grid, a single cell.
    for (int n : {9, 17, 2}) {
        const auto table = linearTable(n);
        for (const auto& c : codes) {
            int32_t c0, c1, c2;
            // For the first codes at any n, the sums are 327100, 3500 and -900, which must come
            // out as 5111, 55 and -13.
            qlcTintsetProc::LookupLut3D(c[0], c[1], c[2], nullptr, n, &c0, &c1, &c2, table.data());
            // The weighted corners of a linear table add up to the function at the codes (grid
            // step = one cell), so each component is that value, rounded, over 64.
            const auto at = [&](int32_t a, int32_t b, int32_t cc) { return a * c[0] + b * c[1] + cc * c[2]; };
            EXPECT_EQ(c0, roundedDiv64(at(100, 10, 1))) << n << ": " << c[0] << "," << c[1] << "," << c[2];
            EXPECT_EQ(c1, roundedDiv64(at(2, -1, 0))) << n;
            EXPECT_EQ(c2, roundedDiv64(at(-1, 0, 1))) << n;
        }
    }
}

// The tests set up the descriptor in the rig's block, and run() then builds a new stage over it,
// so changes to the block between runs take effect. The table and its id live in the fixture
// because the stage finds the table through that id while lines are pulled.
class ColourEffect : public ::testing::Test {
protected:
    ~ColourEffect() override { qlIdRelease(id); }
    // Feeds constant planes through a new stage and returns its three output planes. The colour
    // input carries Cr in plane 1 and Cb in plane 2, while the output has Cb in plane 1 and Cr in
    // plane 2. Check the status before indexing the result: pulling stops at the first plane that
    // fails, so later ones are absent.
    std::vector<std::vector<int32_t>> run(int32_t y, int32_t cr, int32_t cb, int32_t* status)
    {
        PlanesStage colour(15, lineLayout(), {nullptr, constant(cr), constant(cb)});
        PlanesStage luminance(51, lineLayout(), {nullptr, constant(y)});
        qlcTintsetProc t("", lineLayout(), 4);
        t.AddInput(&colour);
        t.AddInput(&luminance);
        std::vector<std::vector<int32_t>> planes;
        for (int p = 0; p < 3; ++p) {
            planes.push_back(pullLine(rig, t, 0, p, status));
            if (*status)
                break;
        }
        return planes;
    }
    // Describes a valid table unless the caller asks for another component size: effect 100
    // selects the table, and the tint words give its points per axis, bytes per component and id.
    void useTable(int n, int32_t bytesPerComponent = 2)
    {
        table = linearTable(n);
        // The id stands for the vector's current storage, so the table must be filled before this
        // and not reassigned while the id is registered.
        id = qlIdRegister(table.data());
        rig.block.effect = 100;
        rig.block.tint[4] = n;
        rig.block.tint[6] = bytesPerComponent;
        rig.block.tint[7] = int32_t(id);
    }
    ColourRig rig;
    std::vector<int16_t> table;
    uint32_t id = 0;
};

TEST_F(ColourEffect, OtherEffectsPassThroughWithTheDifferencesSwapped)
{
    rig.block.tint[7] = 0;   // no table: never touched
    int32_t status;
    const auto planes = run(4000, 300, -200, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(planes[0][7], 4000);
    EXPECT_EQ(planes[1][7], -200);
    EXPECT_EQ(planes[2][7], 300);
}

// With both differences zero the three codes are equal, so the remainders tie and the two far
// corners of the cell decide the result. The first component gives 363636, which rounds to 5682.
TEST_F(ColourEffect, GreyGoesAlongTheCellDiagonal)
{
    useTable(9);
    int32_t status;
    const auto planes = run(4096, 0, 0, &status);
    ASSERT_EQ(status, 0);
    // Codes 3276 on every axis: cell 3, remainder 204.
    EXPECT_EQ(planes[0][7], roundedDiv64(111 * 3276));
    EXPECT_EQ(planes[2][7], roundedDiv64(3276));   // the table's second component is Cr
    // The third component is b - r, which is zero wherever the codes are equal.
    EXPECT_EQ(planes[1][7], roundedDiv64(0));
}

TEST_F(ColourEffect, ResultsAreLimited)
{
    useTable(9);
    int32_t status;
    const auto planes = run(8191, 0, 0, &status);
    ASSERT_EQ(status, 0);
    // The unlimited result would be 11365.
    EXPECT_EQ(planes[0][7], 8191);   // 111 x 6553 / 64 lies above
}

TEST_F(ColourEffect, DescriptorsThatDoNotFitAreRefused)
{
    // Each row spoils one thing: the first four the grid size, the fifth the component size, the
    // last the id.
    const struct {
        int n;
        int32_t bytes;
        bool unknownId;
    } bad[] = {{4, 2, false}, {0, 2, false}, {1, 2, false}, {258, 2, false}, {9, 1, false}, {9, 2, true}};
    for (const auto& b : bad) {
        ColourRig fresh;
        // Each pass starts from an untouched block and a valid 9-point table, then changes a
        // single word, so the refusal can be put down to that word.
        rig.block = fresh.block;
        useTable(9);
        rig.block.tint[4] = b.n;
        rig.block.tint[6] = b.bytes;
        if (b.unknownId)
            rig.block.tint[7] = int32_t(id + 1000);
        int32_t status;
        run(4096, 0, 0, &status);
        EXPECT_EQ(status, 96) << b.n << "/" << b.bytes;
        // The next pass registers a new table, so this id is released first. Zeroing it keeps the
        // destructor from releasing the same id again.
        qlIdRelease(id);
        id = 0;
    }
}

// An input of a kind the stage does not take gives 96. Two colour inputs leave the luminance
// missing and give 98, the same answer as a single input.
TEST_F(ColourEffect, InputSlotsMustHoldOneOfEachKind)
{
    PlanesStage colour(15, lineLayout(), {nullptr, nullptr, nullptr});
    PlanesStage other(14, lineLayout(), {nullptr});
    int32_t status;
    qlcTintsetProc wrong("", lineLayout(), 4);
    wrong.AddInput(&colour);
    wrong.AddInput(&other);
    pullLine(rig, wrong, 0, 0, &status);
    EXPECT_EQ(status, 96);
    qlcTintsetProc twice("", lineLayout(), 4);
    twice.AddInput(&colour);
    twice.AddInput(&colour);
    pullLine(rig, twice, 0, 0, &status);
    EXPECT_EQ(status, 98);
    qlcTintsetProc one("", lineLayout(), 4);
    one.AddInput(&colour);
    pullLine(rig, one, 0, 0, &status);
    EXPECT_EQ(status, 98);
}

// --- RGB output

class RgbOutput : public ::testing::Test {
protected:
    RgbOutput() : pixels(lineLayout())
    {
        // The output line holds three samples a pixel, so its layout is 48 wide, while left and
        // right still count pixels.
        wide = pixels;
        wide.width = uint16_t(3 * kWidth);
    }
    // The R, G, B of pixel 7.
    std::vector<int32_t> convert(int32_t y, int32_t cb, int32_t cr, int32_t sampleSize, int32_t* status)
    {
        // The input lives for this call alone. After convert() the tests use the finished line and
        // the tone tables, and do not pull from the stage again.
        PlanesStage effect(49, lineLayout(), {constant(y), constant(cb), constant(cr)});
        stage = std::make_unique<qlcYuv2RgbOutProc>("", wide, sampleSize, &pixels);
        stage->AddInput(&effect);
        const auto line = pullLine(rig, *stage, 0, 0, status);
        if (*status)
            return {};
        // Samples are interleaved, so pixel 7 starts at 3 * 7 = 21.
        return {line[21], line[22], line[23]};
    }
    // A count of 0 means the number of points given, so an empty list yields an empty record.
    // Points past the twelfth are dropped, and unused ones stay zero.
    void curve(int k, std::vector<std::pair<uint16_t, uint16_t>> points, uint16_t count = 0)
    {
        qlDevT_ToneCurve c{};
        c.count = count ? count : uint16_t(points.size());
        for (size_t i = 0; i < points.size() && i < 12; ++i)
            c.points[i] = {points[i].first, points[i].second};
        std::memcpy(&rig.block.curves[k], &c, sizeof c);
    }
    ColourRig rig;
    qlcImgLayout pixels;
    qlcImgLayout wide;
    std::unique_ptr<qlcYuv2RgbOutProc> stage;
};

TEST_F(RgbOutput, DirectConversions)
{
    // Two-byte samples are the sum over 128 plus 7, which takes Y 8191 to 65528 + 7 = 65535.
    // One-byte samples use slightly different factors and round by adding 16384 before dividing by
    // 32768. Negative results become 0: Cr -100 gives red -143600, but green 73100 / 128 + 7 =
    // 578.
    const struct {
        int32_t y, cb, cr, size;
        std::vector<int32_t> rgb;
    } cases[] = {
        {4096, 0, 0, 2, {32775, 32775, 32775}},
        {4096, 0, 0, 1, {128, 128, 128}},
        {8191, 0, 0, 2, {65535, 65535, 65535}},
        {0, 0, 0, 2, {7, 7, 7}},
        {0, 0, -100, 2, {0, 578, 7 + 100 / 128}},
        {0, 0, -100, 1, {0, 2, 0}},
        {2000, 500, -300, 2, {(1024 * 2000 - 1436 * 300) / 128 + 7, (1024 * 2000 - 352 * 500 + 731 * 300) / 128 + 7,
                              (1024 * 2000 + 1814 * 500 + 300) / 128 + 7}},
        {2000, 500, -300, 1, {(1024 * 2000 - 1432 * 300 + 16384) / 32768, (1024 * 2000 - 352 * 500 + 728 * 300 + 16384) / 32768,
                              (1024 * 2000 + 1816 * 500 + 16384) / 32768}},
    };
    for (const auto& c : cases) {
        int32_t status;
        EXPECT_EQ(convert(c.y, c.cb, c.cr, c.size, &status), c.rgb) << c.y << "/" << c.cb << "/" << c.cr << " size " << c.size;
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(stage->CurvesInUse());
    }
}

// The point (128, 64) lands at index 128 * 256 = 32768, and its level 64 * 256 = 16384 is stored
// halved, as 8192. Record numbers are not positions in the pixel: record 1 leaves rgb[1] at its
// straight value, 32775 / 2 * 2 = 32774.
TEST_F(RgbOutput, OneChannelCurveSendsAllChannelsThroughTheTables)
{
    curve(1, {{128, 64}});
    int32_t status;
    const auto rgb = convert(4096, 0, 0, 2, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(stage->CurvesInUse());
    EXPECT_EQ(stage->ToneTable(1)[32768], 8192);
    EXPECT_EQ(stage->ToneTable(1)[0], 0);
    EXPECT_EQ(stage->ToneTable(1)[65534], 32766);
    EXPECT_EQ(rgb[1], 32774);   // straight tables clear the lowest bit
    EXPECT_EQ(rgb[2], 32774);
    // The exact value is left open; being even shows that it came through a halved table. The blue
    // checked last is (-1024 + 500) / 128 + 7 = 3, an odd value that a straight table would have
    // turned into 2.
    EXPECT_EQ(rgb[0] % 2, 0);
    // Values 0 ... 3 pass unchanged: blue of Y -1, Cr -500 is 3.
    EXPECT_EQ(convert(-1, 0, -500, 2, &status)[2], 3);
}

TEST_F(RgbOutput, CurvesAreIgnoredUnderTheBypassAndWhenEmpty)
{
    curve(0, {{128, 200}});
    rig.block.skip = 1;
    int32_t status;
    EXPECT_EQ(convert(4096, 0, 0, 2, &status)[0], 32775);
    EXPECT_FALSE(stage->CurvesInUse());
    // The bypass is lifted before the record is emptied, so the second half depends on the empty
    // record alone.
    rig.block.skip = 0;
    curve(0, {}, 0);
    EXPECT_EQ(convert(4096, 0, 0, 2, &status)[0], 32775);
    EXPECT_FALSE(stage->CurvesInUse());
}

TEST_F(RgbOutput, BadCurveRecordsGiveBoundedRisingTables)
{
    // A count beyond the twelve points, a repeated x and a point on the start.
    const std::vector<std::vector<std::pair<uint16_t, uint16_t>>> records = {
        {{16, 16}, {32, 40}, {48, 60}, {64, 80}, {80, 100}, {96, 120}, {112, 140}, {128, 150}, {144, 170},
         {160, 190}, {176, 210}, {192, 230}},
        {{100, 50}, {100, 150}, {200, 220}},
        {{0, 0}, {128, 128}},
    };
    const uint16_t counts[] = {500, 3, 2};
    for (size_t r = 0; r < records.size(); ++r) {
        qlDevT_ToneCurve c{};
        c.count = counts[r];
        for (size_t i = 0; i < records[r].size(); ++i)
            c.points[i] = {records[r][i].first, records[r][i].second};
        // Filling with 0xFFFF, above the limit of 32766, makes any entry the builder leaves
        // unwritten fail the check below.
        std::vector<uint16_t> table(qlcYuv2RgbOutProc::kToneEntries, 0xFFFF);
        EXPECT_EQ(qlcYuv2RgbOutProc::MakeToneCurveLut(&c, table.data(), 65535), 0);
        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_LE(table[i], 32766) << "record " << r << " at " << i;
        EXPECT_EQ(table[0], 0) << r;
        EXPECT_EQ(table[65534], 32766) << r;
    }
}

TEST_F(RgbOutput, WriteLineSendsTheAreaOnceInNativeOrder)
{
    struct Sink {
        std::vector<uint8_t> bytes;
        int writes = 0;
    } sink;
    qllStream out{};
    // The callbacks capture nothing, so what they record travels through the context pointer.
    out.context = &sink;
    out.write = [](void* context, const void* buffer, uint32_t* length, qllStatus* status) {
        auto* s = static_cast<Sink*>(context);
        s->bytes.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + *length);
        ++s->writes;
        *status = 0;
    };
    for (int32_t size : {2, 1}) {
        int32_t status;
        convert(4096, 0, 0, size, &status);
        ASSERT_EQ(status, 0);
        sink = Sink{};
        EXPECT_EQ(stage->WriteLine(&out), 0);
        EXPECT_EQ(sink.writes, 1);
        // Ten pixels of three samples make 60 bytes at two bytes a sample and 30 at one.
        ASSERT_EQ(sink.bytes.size(), size_t(3 * (kRight - kLeft + 1) * size));
        if (size == 2) {
            uint16_t first;
            std::memcpy(&first, sink.bytes.data(), 2);
            EXPECT_EQ(first, 32775);
        } else {
            EXPECT_EQ(sink.bytes[0], 128);
        }
    }
    // A status set by the stream's write must come back from WriteLine unchanged.
    out.write = [](void*, const void*, uint32_t*, qllStatus* status) { *status = 21; };
    EXPECT_EQ(stage->WriteLine(&out), 21);
}

// The stage writes every line from one buffer: a line of another area (the output columns moved
// between calls) is sent at its own length, every byte of it its own sample.
TEST_F(RgbOutput, EachLineIsSentAtTheLengthOfTheAreaAtTheTime)
{
    std::vector<std::vector<uint8_t>> sent;
    qllStream out{};
    out.context = &sent;
    out.write = [](void* context, const void* buffer, uint32_t* length, qllStatus* status) {
        auto* s = static_cast<std::vector<std::vector<uint8_t>>*>(context);
        s->emplace_back(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + *length);
        *status = 0;
    };
    int32_t status;
    convert(4096, 0, 0, 1, &status);
    ASSERT_EQ(status, 0);
    // Inside the columns the line was made for, narrower and wider in turn.
    const int32_t areas[][2] = {{kLeft, kRight}, {kLeft, kLeft + 1}, {kLeft + 2, kRight}, {kLeft, kRight}};
    for (const auto& area : areas) {
        pixels.left = uint16_t(area[0]);
        pixels.right = uint16_t(area[1]);
        ASSERT_EQ(stage->WriteLine(&out), 0);
    }
    // This must hold before the loop, which uses the index of a sent line to look up its area.
    ASSERT_EQ(sent.size(), std::size(areas));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].size(), size_t(3 * (areas[i][1] - areas[i][0] + 1))) << "line " << i;
        EXPECT_EQ(std::count(sent[i].begin(), sent[i].end(), 128), std::ptrdiff_t(sent[i].size())) << "line " << i;
    }
}

TEST_F(RgbOutput, MissingInputAndUnknownSampleSizes)
{
    qlcYuv2RgbOutProc alone("", wide, 2, &pixels);
    int32_t status;
    pullLine(rig, alone, 0, 0, &status);
    EXPECT_EQ(status, 98);
    convert(4096, 0, 0, 3, &status);
    EXPECT_EQ(status, 7);
    // A stream without a write function is refused with 98 even though the conversion failed. Once
    // it has one, the same stage answers 96.
    qllStream out{};
    EXPECT_EQ(stage->WriteLine(&out), 98);
    out.write = [](void*, const void*, uint32_t*, qllStatus*) {};
    EXPECT_EQ(stage->WriteLine(&out), 96);
}

}  // namespace
