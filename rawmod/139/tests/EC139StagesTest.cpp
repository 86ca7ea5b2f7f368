// Where the EC139 codec makes the shared stages work differently: the coring term of the
// sharpening curves and the chroma suppression tables, at the points worked out from their
// definitions, beside the EC140 codec's. The EC137 codec takes most of these ways too; its rows
// say which.
#include <gtest/gtest.h>

#include <cstring>

#include "colour/qlApcParams.h"
#include "colour/qlcCSupProc.h"
#include "colour/qlcMatrixProc.h"
#include "colour/qlcYApcGainProcs.h"
#include "colour/qlBrightnessGainTable.h"
#include "detail/qlcY2BC_BcGainProcs.h"
#include "qlEC137Profile.h"
#include "qlEC139Profile.h"
#include "support/ColourRig.h"

namespace ec139stages {

using namespace rawtest;

enum class Codec { EC140, EC139, EC137 };

ColourRig rigOf(Codec c)
{
    switch (c) {
    case Codec::EC139:
        return ColourRig(0x1390000, qlEC139Profile());
    case Codec::EC137:
        return ColourRig(0x1370000, kEC137Profile);
    default:
        return ColourRig();
    }
}

const char* nameOf(Codec c)
{
    return c == Codec::EC139 ? "EC139" : c == Codec::EC137 ? "EC137" : "EC140";
}

// The coring term t, taken off the detail's magnitude before the curve (an identity here):
// EC139 ((c v m) / 32) / 8, EC140 m ((c (v / 16)) / 64) 4, m = 32 at brightness 0.
TEST(EC139Stages, TheCoringTermIsFormedFromTheWholeProduct)
{
    std::vector<int32_t> identity(QL_APC_CURVE_ENTRIES);
    for (int i = 0; i < QL_APC_CURVE_ENTRIES; ++i)
        identity[size_t(i)] = i;
    struct Case {
        Codec codec;
        int32_t level;
        int16_t coring;
        int32_t expected;
    } const cases[] = {
        {Codec::EC139, 8, 5, 1000 - 5},    {Codec::EC140, 8, 5, 1000},  // below 16: only EC139 cores
        {Codec::EC137, 8, 5, 1000 - 5},
        {Codec::EC139, 1, 7, 1000},        {Codec::EC139, 2, 4, 1000 - 1},  // 256 is the first product that counts
        {Codec::EC139, 1024, 1, 1000 - 128}, {Codec::EC140, 1024, 1, 1000 - 128},  // the same nominal size
        {Codec::EC139, 100, 3, 1000 - 37}, {Codec::EC140, 100, 3, 1000},  // 9600 / 256 = 37; 3 x (100 / 16) / 64 = 0
        {Codec::EC137, 100, 3, 1000 - 37},
    };
    for (const Case& c : cases) {
        ColourRig rig = rigOf(c.codec);
        qlcImgData source("", 4, 4), level("", 4, 4), out("", 4, 4);
        for (qlcImgData* d : {&source, &level, &out})
            ASSERT_EQ(d->AllocLines(1), 0);
        rig.block.exposure = 0;
        source.GetLineData(0)[1] = 1000;
        level.GetLineData(0)[1] = c.level;
        ASSERT_EQ(qlApplyApcGainCurve(0, 0, 1, 1, identity.data(), &source, &out, &level, 1, c.coring, rig.raw.get()), 0);
        EXPECT_EQ(out.GetLineData(0)[1], c.expected) << nameOf(c.codec) << " level " << c.level
                                                     << " coring " << c.coring;
    }
}

struct Entry {
    int index;
    int32_t value;
};

// The EC139 tables reach 128, and its green-over-blue level is 95: the knee of the highlight table
// at 688 (level 65), m0 = 436, the ramps from their table words.
// EC137's tables reach 128 too; past its first ramp its green-over-blue table is the reference one.
TEST(EC139Stages, TheChromaSuppressionTablesReach128)
{
    const struct {
        qlcCSupProc::Table table;
        std::vector<Entry> entries;
    } expected[] = {
        {qlcCSupProc::Highlight, {{0, 128}, {436, 128}, {437, 127}, {500, 112}, {688, 65}, {689, 64}, {946, 0}, {947, 0}}},
        {qlcCSupProc::Dark, {{0, 0}, {16, 128}, {1023, 128}}},
        {qlcCSupProc::GreenOverRed, {{0, 128}, {117, 128}, {118, 127}}},
        {qlcCSupProc::RedOverGreen, {{582, 128}, {583, 127}}},
        {qlcCSupProc::GreenOverBlue, {{298, 128}, {299, 127}, {650, 95}, {750, 85}, {1023, 68}}},
    };
    for (const Codec codec : {Codec::EC139, Codec::EC137}) {
        ColourRig rig = rigOf(codec);
        qlcCSupProc s("", layoutOf(16, 4, 3, 12));
        s.AttachRawInfo(rig.raw.get());
        ASSERT_EQ(s.MakeTables(11, 65, 1023), 0);
        for (const auto& t : expected)
            for (const Entry& e : t.entries)
                if (codec == Codec::EC139 || t.table != qlcCSupProc::GreenOverBlue || e.index < 299)
                    EXPECT_EQ(s.TableOf(t.table)[e.index], e.value)
                        << nameOf(codec) << " table " << int(t.table) << " at " << e.index;
    }
}

// The smallest-channel level of the highlight index takes the green sample as it comes: with
// red and blue at level 800 and green at 600, the reference way picks index 600 (the green
// level), EC139 index 800, since the raw green sample (64 x 600 + 2048) lies far above both.
// Small differences keep the other four tables at 128, so the factor is the highlight entry.
// EC137 forms the level the reference way.
TEST(EC139Stages, TheSmallestChannelLevelTakesTheRawGreenSample)
{
    for (const auto [codec, index] : {std::pair{Codec::EC139, 800}, std::pair{Codec::EC137, 600}}) {
        ColourRig rig = rigOf(codec);
        rig.raw->wbResult[13] = 128;  // gain of a positive red difference
        for (int k = 26; k <= 28; ++k)
            rig.raw->wbResult[k] = 0;  // channel weights 1024
        const qlcImgLayout layout = layoutOf(16, 4, 3, 12);
        const int32_t red = 800, green = 600, blue = 800;
        PlanesStage matrix(14, layout, {constant(0), constant(16384), constant(0)});
        PlanesStage colour(36, layout,
                           {constant((64 * red + 2048) / 4), nullptr, nullptr, constant((64 * blue + 2048) / 4)});
        PlanesStage greenPlane(3, layout, {constant(64 * green + 2048)});
        qlcCSupProc s("", layout);
        feed(s, {&matrix, &colour, &greenPlane});
        int32_t status;
        const auto cr = pullLine(rig, s, 0, 0, &status);
        ASSERT_EQ(status, 0);
        const int32_t* highlight = s.TableOf(qlcCSupProc::Highlight);
        ASSERT_NE(highlight[800], highlight[600]);
        EXPECT_EQ(cr[6], highlight[index] * 128) << nameOf(codec);
    }
}

// With the chroma median on, all three planes are plain products shifted once; the values
// worked from that definition, against the rounded products of the reference way. EC137's
// matrix is formed alike.
TEST(EC139Stages, TheMedianMatrixIsFormedAtFullPrecision)
{
    const struct {
        int32_t rgb, diff;   // i0 ... i3, and i4 = i5
        int32_t y, cr, cb;
    } cases[] = {
        {2048, 2048, 1024, 604, 604},                                    // (717 - 113) x 2048 >> 11
        {2047, 2047, (1024 * 2047) >> 11, (604 * 2047) >> 11, (604 * 2047) >> 11},  // 1023, 603, 603
        {1000, -777, (1024 * 1000) >> 11, (604 * -777) >> 11, (604 * -777) >> 11},
    };
    for (const auto& c : cases)
        for (const Codec codec : {Codec::EC139, Codec::EC137}) {
            ColourRig rig = rigOf(codec);
            rig.block.skip = 1;          // the standard block
            rig.block.chromaMedian = 1;
            const qlcImgLayout layout = layoutOf(16, 4, 3, 12);
            PlanesStage front(36, layout, {constant(c.rgb), constant(c.rgb), constant(c.rgb), constant(c.rgb)});
            PlanesStage median(16, layout, {constant(c.diff), constant(c.diff)});
            qlcMatrixProc m("", layout, 4);
            feed(m, {&front, &median});
            int32_t status;
            const auto y = pullLine(rig, m, 0, 0, &status);
            ASSERT_EQ(status, 0);
            const auto cr = pullLine(rig, m, 0, 1, &status);
            const auto cb = pullLine(rig, m, 0, 2, &status);
            EXPECT_EQ(y[5], c.y) << nameOf(codec) << " " << c.rgb << " " << c.diff;
            EXPECT_EQ(cr[5], c.cr) << nameOf(codec) << " " << c.rgb << " " << c.diff;
            EXPECT_EQ(cb[5], c.cb) << nameOf(codec) << " " << c.rgb << " " << c.diff;
        }
}

// The gain table of the first brightness gain record of sharpening set 0 (550, 31, 9, 1, 1, 3, 0,
// 245, 82, 0, 2, 0, 128) for an amount A, written out from the record: breaks 160 and 448, three
// falling segments scaled by A / 256, the low ramp of step 16 and the high ramp of step 1 from 1024.
std::vector<uint16_t> firstGainTable(int32_t A)
{
    std::vector<uint16_t> t(1024);
    for (int e = 0; e < 1024; ++e) {
        const int32_t v = e < 160 ? 550 - 31 * e / 16 : e < 448 ? 245 - 9 * (e - 160) / 16 : 82 - (e - 448) / 16;
        t[size_t(e)] = uint16_t(v * A / 256);
    }
    for (int i = 0; i < 1024 && A * 16 * i / 256 < t[size_t(i)]; ++i)
        t[size_t(i)] = uint16_t(A * 16 * i / 256);
    for (int s = 1023; s > 512 && (1024 - s) / 4 * A / 256 < t[size_t(s)]; --s)
        t[size_t(s)] = uint16_t((1024 - s) / 4 * A / 256);
    return t;
}

// At full size the sharpening gain amount gains the table word of shot word 10 and nothing for
// shot word 4; below full size nothing; shot word 10 past 8 is refused.
TEST(EC139Stages, TheFullSizeGainAmountTakesOnlyTheShotWordTenOffset)
{
    const struct {
        int32_t scale;
        uint16_t shot10, shot4;
        int32_t added;   // to the sharpness amount
        int32_t status;
    } cases[] = {
        {4096, 8, 192, 32, 0}, {4096, 8, 0, 32, 0}, {4096, 7, 192, 8, 0},
        {4096, 3, 192, 0, 0},  {2048, 8, 192, 0, 0}, {4096, 9, 0, 0, 96},
    };
    for (const auto& c : cases) {
        ColourRig rig(0x1390000, qlEC139Profile());
        rig.block.sharpness = 5;
        rig.request.scale = c.scale;
        rig.raw->info.shot[10] = c.shot10;
        rig.raw->info.shot[4] = c.shot4;
        const qlcImgLayout layout = layoutOf(40, 40, 6, 31);
        PlanesStage h(19, layout, {constant(0), nullptr});
        PlanesStage rd(20, layout, {nullptr});
        PlanesStage v(23, layout, {nullptr});
        PlanesStage mixed(34, layout, {nullptr, nullptr, constant(0), nullptr});
        qlcYApcGainProcs stage("", layout, 4, 0);
        feed(stage, {&h, &rd, &v, &mixed});
        int32_t status;
        pullLine(rig, stage, 0, 1, &status);
        EXPECT_EQ(status, c.status) << c.scale << " " << c.shot10 << " " << c.shot4;
        if (c.status != 0)
            continue;
        // Sharpness 5 of the plain shooting code: the first amount 96 at full size, 76 at half.
        const std::vector<uint16_t> want = firstGainTable((c.scale == 4096 ? 96 : 76) + c.added);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), stage.PosGainTable()))
            << c.scale << " " << c.shot10 << " " << c.shot4;
    }
}

// An entry of the brightness gain table from the codec's curve record at set offset +158 (levels
// at 64, 0, 512 and 256, then the slopes from 512, 256, 64 and 0): EC140's built-in one, EC139's
// own, and that of the EC137 module's codec, the reference's first four words of id 312; the
// second amount 32 then keeps each value rounded down to even.
int32_t brightnessGainEntry(Codec codec, int i)
{
    const int32_t r[3][8] = {{48, 18, 121, 93, 5, 7, 15, 15}, {36, 6, 98, 78, 4, 5, 14, 15}, {42, 12, 115, 87, 5, 7, 15, 15}};
    const int32_t* c = r[codec == Codec::EC140 ? 0 : codec == Codec::EC139 ? 1 : 2];
    const int32_t t = i < 64    ? ((i * c[7]) >> 5) + c[1]
                      : i < 256 ? (((i - 64) * c[6]) >> 6) + c[0]
                      : i < 512 ? (((i - 256) * c[5]) >> 6) + c[3]
                                : (((i - 512) * c[4]) >> 7) + c[2];
    return ((t * 32) >> 6) * 2;
}

// A strong detail lowers the coring level only where the brightness index is within the bound:
// EC139 bounds every column by the set's bound (255), the reference the interior ones by four
// times it. At index 300 the reference lowers the interior columns and EC139 none; at 100 both
// lower them.
TEST(EC139Stages, TheCoringBoundIsTheSameInEveryColumn)
{
    const struct {
        Codec codec;
        int index;
        bool interiorLowered;
    } cases[] = {{Codec::EC139, 300, false}, {Codec::EC140, 300, true}, {Codec::EC137, 300, false},
                 {Codec::EC139, 100, true},  {Codec::EC140, 100, true}};
    const qlcImgLayout layout = layoutOf(40, 40, 6, 31);
    for (const auto& c : cases) {
        ColourRig rig = rigOf(c.codec);
        ASSERT_EQ(qlSelectApcParams(rig.raw.get())->words[QL_APC_CORING_REDUCTION + 1], 255);
        PlanesStage suppression(13, layout, {nullptr, nullptr, constant(c.index << 6)});
        // Every fourth line, column pairs alternately bright: strong detail all along that line.
        PlanesStage notch(37, layout, {[](int x, int line) { return line % 4 == 0 ? (x / 2) % 2 * 4000 : 0; }});
        qlcY2BC_BcGainProcs stage("", layout, 4);
        feed(stage, {&notch, &suppression});
        int32_t status;
        const auto level = pullLine(rig, stage, 12, 1, &status);
        ASSERT_EQ(status, 0);
        // The level is 8 times the codec's brightness gain entry, lowered by the reduction's
        // multiplier 4 in eighths.
        const int32_t E = brightnessGainEntry(c.codec, c.index) * 8;
        const int32_t lowered = (E * 4) >> 3;
        ASSERT_NE(lowered, E);
        for (int x = 8; x <= 30; ++x)
            EXPECT_EQ(level[size_t(x)], c.interiorLowered ? lowered : E)
                << nameOf(c.codec) << " index " << c.index << " x " << x;
    }
}

}  // namespace ec139stages
