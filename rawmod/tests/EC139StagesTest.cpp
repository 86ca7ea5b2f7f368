// Where the EC139 codec makes the shared stages work differently: the coring term of the
// sharpening curves and the chroma suppression tables, at the points worked out from their
// definitions, beside the EC140 codec's.
#include <gtest/gtest.h>

#include "colour/qlApcParams.h"
#include "colour/qlcCSupProc.h"
#include "qlEC139Profile.h"
#include "support/ColourRig.h"

namespace ec139stages {

using namespace rawtest;

// The coring term t, taken off the detail's magnitude before the curve (an identity here):
// EC139 ((c v m) / 32) / 8, EC140 m ((c (v / 16)) / 64) 4, m = 32 at brightness 0.
TEST(EC139Stages, TheCoringTermIsFormedFromTheWholeProduct)
{
    std::vector<int32_t> identity(QL_APC_CURVE_ENTRIES);
    for (int i = 0; i < QL_APC_CURVE_ENTRIES; ++i)
        identity[size_t(i)] = i;
    struct Case {
        bool ec139;
        int32_t level;
        int16_t coring;
        int32_t expected;
    } const cases[] = {
        {true, 8, 5, 1000 - 5},    {false, 8, 5, 1000},           // below 16: only EC139 cores
        {true, 1, 7, 1000},        {true, 2, 4, 1000 - 1},        // 256 is the first product that counts
        {true, 1024, 1, 1000 - 128}, {false, 1024, 1, 1000 - 128},  // the same nominal size
        {true, 100, 3, 1000 - 37}, {false, 100, 3, 1000},         // 9600 / 256 = 37; 3 x (100 / 16) / 64 = 0
    };
    for (const Case& c : cases) {
        ColourRig rig = c.ec139 ? ColourRig(0x1390000, qlEC139Profile()) : ColourRig();
        qlcImgData source("", 4, 4), level("", 4, 4), out("", 4, 4);
        for (qlcImgData* d : {&source, &level, &out})
            ASSERT_EQ(d->AllocLines(1), 0);
        rig.block.exposure = 0;
        source.GetLineData(0)[1] = 1000;
        level.GetLineData(0)[1] = c.level;
        ASSERT_EQ(qlApplyApcGainCurve(0, 0, 1, 1, identity.data(), &source, &out, &level, 1, c.coring, rig.raw.get()), 0);
        EXPECT_EQ(out.GetLineData(0)[1], c.expected) << (c.ec139 ? "EC139" : "EC140") << " level " << c.level
                                                     << " coring " << c.coring;
    }
}

struct Entry {
    int index;
    int32_t value;
};

// The EC139 tables reach 128, and its green-over-blue level is 95: the knee of the highlight table
// at 688 (level 65), m0 = 436, the ramps from their table words.
TEST(EC139Stages, TheChromaSuppressionTablesReach128)
{
    ColourRig rig(0x1390000, qlEC139Profile());
    qlcCSupProc s("", layoutOf(16, 4, 3, 12));
    s.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(s.MakeTables(11, 65, 1023), 0);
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
    for (const auto& t : expected)
        for (const Entry& e : t.entries)
            EXPECT_EQ(s.TableOf(t.table)[e.index], e.value) << "table " << int(t.table) << " at " << e.index;
}

}  // namespace ec139stages
