// The chroma suppression stage: its five tables at the points worked out from their definitions,
// and the factor and gains applied to a pixel.
#include <gtest/gtest.h>

#include "colour/qlcCSupProc.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

struct Entry {
    int index;
    int32_t value;
};

class ChromaSuppression : public ::testing::Test {
protected:
    ChromaSuppression()
    {
        // The picture's knee, the gains by sign of the difference.
        rig.raw->wbResult[20] = 11;
        rig.raw->wbResult[21] = 65;
        rig.raw->wbResult[22] = 1023;
        rig.raw->wbResult[12] = 100;   // positive blue difference
        rig.raw->wbResult[13] = 128;   // positive red difference
        rig.raw->wbResult[14] = 64;    // blue difference of 0 or less
        rig.raw->wbResult[15] = 64;    // red difference of 0 or less
    }

    // One pixel line whose red, green and blue levels (after the offsets of 2048) and colour
    // differences are given; the three output planes at an inner column.
    std::vector<int32_t> suppress(int32_t redLevel, int32_t greenLevel, int32_t blueLevel, int32_t cr, int32_t cb,
                                  int32_t* status)
    {
        const qlcImgLayout layout = layoutOf(16, 4, 3, 12);
        // R4 = 4 x the plane value on a flat line.
        PlanesStage matrix(14, layout, {constant(0), constant(cr), constant(cb)});
        PlanesStage colour(36, layout, {constant((64 * redLevel + 2048) / 4), nullptr, nullptr,
                                        constant((64 * blueLevel + 2048) / 4)});
        PlanesStage green(3, layout, {constant(64 * greenLevel + 2048)});
        qlcCSupProc s("", layout);
        s.AddInput(&matrix);
        s.AddInput(&colour);
        s.AddInput(&green);
        std::vector<int32_t> out;
        for (int p = 0; p < 3; ++p) {
            const auto line = pullLine(rig, s, 0, p, status);
            if (*status)
                return {};
            out.push_back(line[6]);
        }
        return out;
    }

    qlcCSupProc tables() { return qlcCSupProc("", layoutOf(16, 4, 3, 12)); }
    ColourRig rig;
};

TEST_F(ChromaSuppression, HighlightTableFollowsKneeAndSlopes)
{
    // Slope code 3 sets the third ramp, past the second break: slope -code / 8 from the value
    // there (28 at 800 with these codes: 128 - trunc(i / 8) for code 1, 228 - trunc(i / 4) for 2).
    struct Case {
        uint16_t knee, level, secondBreak, slopeCode3;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {11, 65, 1023, 0, {{0, 127}, {436, 127}, {437, 127}, {438, 127}, {500, 112}, {688, 65}, {689, 64}, {946, 0}, {947, 0}, {1023, 0}}},
        {0, 100, 800, 0, {{400, 127}, {512, 100}, {513, 99}, {799, 28}, {800, 28}, {1023, 28}}},
        {0, 100, 800, 1, {{799, 28}, {800, 28}, {801, 27}, {807, 27}, {808, 27}, {809, 26}, {900, 15}, {1000, 3}, {1023, 0}}},
        {0, 100, 800, 2, {{800, 28}, {801, 27}, {803, 27}, {804, 27}, {805, 26}, {900, 3}, {912, 0}, {1023, 0}}},
    };
    for (const Case& c : cases) {
        ColourRig words;
        words.setWord(4514, int16_t(c.slopeCode3));
        qlcCSupProc s("", layoutOf(16, 4, 3, 12));
        s.AttachRawInfo(words.raw.get());
        ASSERT_EQ(s.MakeTables(c.knee, c.level, c.secondBreak), 0);
        for (const Entry& e : c.entries)
            EXPECT_EQ(s.TableOf(qlcCSupProc::Highlight)[e.index], e.value) << "knee " << c.knee << " at " << e.index;
    }
}

TEST_F(ChromaSuppression, DarkAndRampTablesOfTheBuiltInWords)
{
    qlcCSupProc s("", layoutOf(16, 4, 3, 12));
    s.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(s.MakeTables(11, 65, 1023), 0);
    const struct {
        qlcCSupProc::Table table;
        std::vector<Entry> entries;
    } expected[] = {
        {qlcCSupProc::Dark, {{0, 0}, {15, 120}, {16, 127}, {1023, 127}}},
        {qlcCSupProc::GreenOverRed, {{0, 127}, {122, 127}, {123, 126}, {400, 75}, {560, 55}, {1023, 26}}},
        {qlcCSupProc::RedOverGreen, {{592, 127}, {593, 126}, {710, 116}, {900, 95}, {1023, 83}}},
        {qlcCSupProc::GreenOverBlue, {{415, 127}, {416, 126}, {650, 105}, {750, 95}}},
    };
    for (const auto& t : expected)
        for (const Entry& e : t.entries)
            EXPECT_EQ(s.TableOf(t.table)[e.index], e.value) << "table " << t.table << " at " << e.index;
}

TEST_F(ChromaSuppression, UnknownCurveTypesSlopeCodesAndBreaksAreRefused)
{
    const struct {
        int offset;
        int16_t value;
    } bad[] = {{4500, 4}, {4504, 3}, {4502, 9}, {4502, 12}, {4518, 1024}, {4528, 1024}};
    for (const auto& b : bad) {
        ColourRig other;
        other.setWord(b.offset, b.value);
        qlcCSupProc s("", layoutOf(16, 4, 3, 12));
        s.AttachRawInfo(other.raw.get());
        EXPECT_EQ(s.MakeTables(11, 65, 1023), 96) << b.offset << " = " << b.value;
    }
    qlcCSupProc s("", layoutOf(16, 4, 3, 12));
    s.AttachRawInfo(rig.raw.get());
    EXPECT_EQ(s.MakeTables(11, 65, 1024), 96);
    EXPECT_EQ(s.MakeTables(64, 65, 1000), 96);   // knee beyond the table
}

TEST_F(ChromaSuppression, ReliableColourKeepsItsDifferencesTimesTheSignGain)
{
    int32_t status;
    const auto out = suppress(300, 300, 300, 16384, -16384, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out[0], 16256);            // 127 x 128 x 16384 / 16384
    EXPECT_EQ(out[1], -8128);            // the gain of a difference of 0 or less: 64
    EXPECT_EQ(out[2], 64 * 300);         // green level minus its offset

    rig.block.skip = 1;                  // the bypass takes every gain as 1
    const auto plain = suppress(300, 300, 300, 16384, -16384, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(plain[1], -16256);
}

TEST_F(ChromaSuppression, DarkPixelsLoseTheirColourAndBrightnessScalesTheDifferenceIndex)
{
    int32_t status;
    const auto dark = suppress(0, 0, 0, 1000, 1000, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[1], 0);

    // Green 830 above blue 0: index 830 of the green-over-blue table (90), or 415 (127) at half
    // the exposure.
    const auto normal = suppress(830, 830, 0, 1000, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(normal[0], 90 * 128 * 1000 / 16384);
    rig.block.exposure = -32;
    const auto halved = suppress(830, 830, 0, 1000, 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(halved[0], 127 * 128 * 1000 / 16384);
}

TEST_F(ChromaSuppression, MissingInputsAndBrightnessOutOfRange)
{
    int32_t status;
    rig.block.exposure = 65;
    suppress(300, 300, 300, 0, 0, &status);
    EXPECT_EQ(status, 96);
    rig.block.exposure = 0;
    const qlcImgLayout layout = layoutOf(16, 4, 3, 12);
    PlanesStage matrix(14, layout, {constant(0), constant(0), constant(0)});
    qlcCSupProc s("", layout);
    s.AddInput(&matrix);
    pullLine(rig, s, 0, 0, &status);
    EXPECT_EQ(status, 98);
}

}  // namespace
