// The sharpening of the EC131_129 module as its profile sets it up: the set of each shooting
// code, colour effect and level, and the sharpening gain tables with the EC131's offset by the
// camera's sharpness step, against values worked out from the records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "colour/qlcYApcGainProcs.h"
#include "qlP04DevelopTables.h"
#include "qlP04Profile.h"
#include "qlP04Sharpening.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

// A RAW object of the module whose develop table is the kit camera's, in the place where the
// framework's stages read it.
struct SharpRig : ColourRig {
    explicit SharpRig(uint32_t codec) : ColourRig(codec, qlP04Profile())
    {
        auto s = std::make_unique<p04::qlP04State>();
        const std::vector<uint8_t> camera = p04KitTable(codec).bytes();
        std::copy(camera.begin(), camera.end(), s->developTable);
        std::memcpy(s->activeTable, s->developTable, sizeof s->activeTable);
        // The 3018 bytes cover a 74-byte start and 16 parameter sets of 184 bytes each (74 + 16 *
        // 184 = 3018), so set 15, the last one the cases expect, lies wholly inside the copy.
        std::memcpy(raw->context.developTable, s->developTable, 3018);
        raw->moduleState = std::move(s);
        block.skip = 0;
    }
};

TEST(P04Sharpening, TheSetFollowsTheShootingCodeTheEffectAndItsLevel)
{
    // A set of -1 stands for a null result. Codes 14 and 20 give null even with effect 0, so only
    // the codes between them and code 0 select anything here. An accepted code can still fail on
    // its effect, as 18 with 99 does, or on its level, as 17 with effect 6 and level 2 does.
    struct Case {
        int16_t code;
        int32_t effect, level, set;
    } const cases[] = {
        {15, 0, 0, 0},   {16, 1, 5, 0},   {17, 6, 1, 5},   {17, 6, 2, -1},  {17, 100, -1, 6}, {18, 6, 0, 8},
        {19, 3, 0, 15},  {0, 3, 0, 0},    {0, 6, 1, 0},    {0, 7, 0, -1},   {19, 5, 0, 12},   {20, 0, 0, -1},
        {14, 0, 0, -1},  {18, 99, 0, -1}, {18, -1, 0, -1}, {16, 100, 1, 1}, {19, 4, 0, 12},   {18, 2, -1, 8},
    };
    for (const Case& c : cases) {
        SharpRig rig(p04::kEC131);
        rig.raw->info.cameraSettings[16] = uint16_t(c.code);
        rig.block.effect = c.effect;
        rig.block.sharpness = c.level;
        const qlApcParamSet* set = qlSelectApcParams(rig.raw.get());
        const auto* table = reinterpret_cast<const uint8_t*>(rig.raw->context.developTable);
        // Set n begins at byte 74 + 184 * n, so set 8 is at 1546. The test compares addresses,
        // which tells two sets apart even where their contents are equal.
        const qlApcParamSet* want =
            c.set < 0 ? nullptr : reinterpret_cast<const qlApcParamSet*>(table + 74 + 184 * c.set);
        EXPECT_EQ(set, want) << "code " << c.code << " effect " << c.effect << " level " << c.level;
    }
}

TEST(P04Sharpening, OnlyTheEC131OffsetsItsGainByTheSharpnessStep)
{
    // Indexed by the sharpness step. Steps 7 and 8 lie beyond the array and must give status 96 on
    // the EC131, while the EC129 accepts them with offset 0.
    const int32_t offsets[7] = {0, -3, -6, 0, 7, 18, 32};
    for (uint16_t step = 0; step <= 8; ++step)
        for (uint32_t codec : {p04::kEC131, p04::kEC129}) {
            SharpRig rig(codec);
            rig.raw->info.shot[10] = step;
            // 99 is none of the expected offsets, so a call that returns 0 without writing its
            // result is noticed, also where the expected offset is 0.
            int32_t offset = 99;
            const int32_t status = p04::qlSharpnessGainOffset(rig.raw.get(), &offset);
            if (codec == p04::kEC129) {
                EXPECT_EQ(status, 0);
                EXPECT_EQ(offset, 0);
            } else {
                EXPECT_EQ(status, step <= 6 ? 0 : 96) << "step " << step;
                if (step <= 6) {
                    EXPECT_EQ(offset, offsets[step]) << "step " << step;
                }
            }
        }
}

// Straightforwardly from a gain-table record: three segments, the low-end ramp from 0 and the
// high-end ramp down from its start.
std::vector<int32_t> gainTable(const std::vector<int32_t>& r, int32_t G)
{
    // Codes from 8 up start again at a lower bound: r[9] = 7 gives 384 but 8 gives 32. The
    // positive record below gets b1 = 160 and b2 = 448, the negative one 144 and 384.
    const int32_t b1 = r[9] <= 7 ? 32 * r[9] + 160 : 16 * r[9] - 96, b2 = r[10] <= 7 ? 32 * r[10] + 384 : 32 * r[10] - 128;
    std::vector<int32_t> t(1024);
    for (int i = 0; i < 1024; ++i) {
        const int32_t level = i < b1 ? r[0] : i < b2 ? r[7] : r[8];
        const int32_t slope = i < b1 ? r[1] : i < b2 ? r[2] : r[3];
        const int32_t from = i < b1 ? 0 : i < b2 ? b1 : b2;
        // Both divisions drop the fraction toward zero, one after the other. For the positive
        // record with G = 128, entry 1 is 550 - 1 = 549, then 274. The cast keeps 16 bits, so a
        // negative product would turn into a large entry.
        t[size_t(i)] = uint16_t(int32_t(std::trunc((level + int32_t(std::trunc(-slope * (i - from) / 16.0))) * G / 256.0)));
    }
    const int32_t w = r[4] == 1 ? 16 : r[4] == 2 ? 8 : r[4] == 3 ? 4 : 0;
    // The ramp replaces entries only while it stays below the segment. With G = 128 and w = 16 it
    // is 8 * i: entry 30 becomes 240 (the segment has 246), and at 31 the ramp's 248 passes 245
    // and ends the loop.
    for (int i = 0; w && i < 1024 && G * w * i / 256 < t[size_t(i)]; ++i)
        t[size_t(i)] = G * w * i / 256;
    const int32_t d = r[5] == 1 ? -4 : r[5] == 2 ? -2 : r[5] == 3 ? -1 : 0;
    if (d) {
        const int32_t F = r[6] == 0 ? 1024 : 768 + 32 * r[6];
        int32_t e = 1023;
        if (F < 1023) {
            for (int i = F + 1; i < 1024; ++i)
                t[size_t(i)] = 0;
            e = F;
        }
        // L grows by -d for each step down from the end, and the ramp stops where it reaches the
        // segments or at entry 512. With F = 1024 and d = -1, L is 1 at entry 1023 and 8 at 1016.
        for (int32_t L = (e - F) * d; e > 512; --e, L -= d) {
            const int32_t v = int32_t(std::trunc(int32_t(std::trunc(L / 4.0)) * G / 256.0));
            if (v >= t[size_t(e)])
                break;
            t[size_t(e)] = v;
        }
    }
    return t;
}

TEST(P04Sharpening, TheGainTablesFollowTheirRecordsWithTheCodecsOffset)
{
    // The same two records serve sets 0 and 5, which differ here only in their gain. Word 0 of
    // r[6] in both means F = 1024, so no entries are cleared above the ramp.
    const std::vector<int32_t> positive = {550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0};
    const std::vector<int32_t> negative = {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0};
    struct Case {
        uint32_t codec;
        uint16_t step;
        int16_t code;
        int32_t gain;  // the record's, 128 for set 0 and 150 for set 5
        int32_t offset;
    } const cases[] = {{p04::kEC131, 0, 15, 128, 0}, {p04::kEC131, 5, 15, 128, 18}, {p04::kEC131, 2, 17, 150, -6},
                       {p04::kEC129, 5, 15, 128, 0}, {p04::kEC129, 9, 17, 150, 0}};
    for (const Case& c : cases) {
        SharpRig rig(c.codec);
        rig.raw->info.shot[10] = c.step;
        rig.raw->info.cameraSettings[16] = uint16_t(c.code);
        // Code 17 with effect 6 and level 1 selects set 5, and code 15 with effect 0 selects set
        // 0, as the first test shows.
        rig.block.effect = c.code == 17 ? 6 : 0;
        rig.block.sharpness = c.code == 17 ? 1 : 0;
        qlcYApcGainProcs g("", layoutOf(32, 8, 6, 21), 4, 0);
        // The tables depend on the RAW object's step, code and effect, so these are set and the
        // object attached before either table is made.
        g.AttachRawInfo(rig.raw.get());
        SCOPED_TRACE(::testing::Message() << std::hex << c.codec << std::dec << " step " << c.step << " code " << c.code);
        ASSERT_EQ(g.MakePosGainTable(), 0);
        ASSERT_EQ(g.MakeNegGainTable(), 0);
        const std::vector<int32_t> pos = gainTable(positive, c.gain + c.offset);
        const std::vector<int32_t> neg = gainTable(negative, c.gain + c.offset);
        for (int i = 0; i < 1024; ++i) {
            ASSERT_EQ(g.PosGainTable()[i], pos[size_t(i)]) << "positive entry " << i;
            ASSERT_EQ(g.NegGainTable()[i], neg[size_t(i)]) << "negative entry " << i;
        }
        if (c.gain + c.offset == 128) {
            EXPECT_EQ(g.PosGainTable()[0], 0) << "the low-end limit";
            for (int e = 1017; e <= 1023; ++e)
                EXPECT_EQ(g.PosGainTable()[e], 0) << e;
            // L is 8 here, so the limit is 2 * 128 / 256 = 1. One entry higher L is 7, which gives
            // 1 * 128 / 256 and truncates to 0.
            EXPECT_EQ(g.PosGainTable()[1016], 1);
        }
    }
    SharpRig rig(p04::kEC131);
    rig.raw->info.shot[10] = 7;
    qlcYApcGainProcs g("", layoutOf(32, 8, 6, 21), 4, 0);
    g.AttachRawInfo(rig.raw.get());
    EXPECT_EQ(g.MakePosGainTable(), 96) << "a sharpness step beyond the table";
}

}  // namespace
