// The colour processing stage: its tone and chroma gain tables at the points worked out from the
// built-in words, and whole pixels through every pass.
#include <gtest/gtest.h>

#include "colour/qlcColorProcs.h"
#include "support/ColourRig.h"

using namespace rawtest;

namespace {

struct Entry {
    int index;
    int32_t value;
};

class ColourProcessing : public ::testing::Test {
protected:
    // Constant Y from the matrix stage and Cr, Cb from the suppression stage; planes at column x.
    std::vector<int32_t> process(PlaneFunction y, int32_t cr, int32_t cb, int x, int32_t* status)
    {
        const qlcImgLayout layout = layoutOf(26, 4, 3, 20);
        PlanesStage matrix(14, layout, {std::move(y), nullptr, nullptr});
        PlanesStage suppression(13, layout, {constant(cr), constant(cb), nullptr});
        qlcColorProcs c("", layout, 4);
        c.AddInput(&matrix);
        c.AddInput(&suppression);
        std::vector<int32_t> out;
        for (int p = 0; p < 3; ++p) {
            const auto line = pullLine(rig, c, 0, p, status);
            if (*status)
                return {};
            out.push_back(line[size_t(x)]);
        }
        return out;
    }
    void noOffsets()
    {
        for (int at : {4826, 4828, 4830})
            rig.setWord(at, 0);
    }
    ColourRig rig;
};

TEST_F(ColourProcessing, ToneTableOfTheBuiltInSegments)
{
    qlcColorProcs c("", layoutOf(26, 4, 3, 20), 4);
    c.AttachRawInfo(rig.raw.get());
    ASSERT_EQ(c.MakeToneTable(), 0);
    const Entry entries[] = {{0, -1504}, {328, -526}, {511, 0}, {512, 0}, {513, 3}, {880, 1248}, {1519, 3140},
                             {1520, 3136}, {2432, 4704}, {3824, 6176}, {5832, 7424}, {6512, 7712}, {7712, 8160},
                             {8184, 8276}, {16376, 9214}};
    for (const Entry& e : entries)
        EXPECT_EQ(c.ToneTable()[e.index], e.value) << e.index;
}

TEST_F(ColourProcessing, ChromaGainOfTheColourStyles)
{
    const struct {
        int32_t effect, saturation;
        std::vector<Entry> entries;
    } cases[] = {
        {0, 0, {{0, 165}, {60, 165}, {61, 164}, {85, 141}, {86, 140}, {128, 116}, {255, 42}}},
        {6, 0, {{60, 165}, {255, 42}}},
        {5, 0, {{0, 0}, {128, 0}, {255, 0}}},   // the colourless effect
    };
    for (const auto& c : cases) {
        rig.block.effect = c.effect;
        rig.block.colour = c.saturation;
        qlcColorProcs s("", layoutOf(26, 4, 3, 20), 4);
        s.AttachRawInfo(rig.raw.get());
        ASSERT_EQ(s.MakeChromaGainTable(), 0);
        for (const Entry& e : c.entries)
            EXPECT_EQ(s.ChromaGainTable()[e.index], e.value) << "effect " << c.effect << " at " << e.index;
    }
}

TEST_F(ColourProcessing, ColourStyleRecordOfEverySetting)
{
    const struct {
        int32_t effect, saturation, record;
    } cases[] = {{0, 3, 0}, {1, 0, 11}, {5, 0, 15}, {6, 0, 0}, {6, -1, 1}, {6, -5, 5}, {100, 1, 6}, {100, 5, 10},
                 {6, 6, -1}, {100, -6, -1}, {7, 0, -1}, {-1, 0, -1}, {99, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(qlcColorProcs::ColorStyleRecord(c.effect, c.saturation), c.record) << c.effect << "/" << c.saturation;
}

TEST_F(ColourProcessing, ABypassedPixelIsOnlyOffsetAndConverted)
{
    rig.block.skip = 1;
    int32_t status;
    const auto out = process(constant(2000), 300, -200, 10, &status);
    ASSERT_EQ(status, 0);
    // R = 2300, G = (54000 - 5400 - 18400) / 16 = 1887, B = 1800, each less 256.
    EXPECT_EQ(out[0], 2044);
    EXPECT_EQ(out[1], (512 * 2044 - 429 * 1631 - 83 * 1544) / 1024);
    EXPECT_EQ(out[2], (512 * 1544 - 172 * 2044 - 340 * 1631) * 8 / 8192);
}

TEST_F(ColourProcessing, APixelThroughToneChromaGainAndHueMixing)
{
    noOffsets();
    rig.raw->wbResult[16] = 0;
    rig.raw->wbResult[17] = 0;
    rig.raw->wbResult[18] = 8;
    rig.raw->wbResult[19] = 16;
    int32_t status;
    // Y 0, Cr 368: R 368, G -184, B 0; tones 1248, -526, 0; Cr 844, Cb -39 (k = 9); gain 165 at
    // index 26: 1087, -50; mixing: Cr + trunc(-50 x 128 / 1024), Cb + trunc(1087 x 64 / 1024).
    const auto out = process(constant(0), 368, 0, 10, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out[0], 1248);
    EXPECT_EQ(out[1], 1081);
    EXPECT_EQ(out[2], 17);
}

TEST_F(ColourProcessing, BrightnessCapsTheToneIndex)
{
    noOffsets();
    const struct {
        int32_t p;
        int32_t tone;
    } cases[] = {{0, 8276}, {32, 9214}, {64, 9214}};
    for (const auto& c : cases) {
        rig.block.exposure = c.p;
        int32_t status;
        const auto out = process(constant(8000), 0, 0, 10, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(out[0], c.tone) << c.p;
        EXPECT_EQ(out[1], 0);
    }
}

TEST_F(ColourProcessing, TheSevenTapLowPassLeavesFourColumnsAtEachEnd)
{
    rig.block.skip = 1;
    int32_t status;
    const auto square = [](int x, int) { return 10 * x * x; };
    // A symmetric kernel with sum 64 and second moment 144: 10 x^2 + 22.5.
    EXPECT_EQ(process(square, 0, 0, 6, &status)[0], 360 - 256);
    EXPECT_EQ(process(square, 0, 0, 7, &status)[0], 512 - 256);
    EXPECT_EQ(process(square, 0, 0, 16, &status)[0], 2582 - 256);
    EXPECT_EQ(process(square, 0, 0, 17, &status)[0], 2890 - 256);
}

TEST_F(ColourProcessing, ADamagedToneSegmentGivesLevelsFarPastSixteenBitsWithoutOverflow)
{
    noOffsets();
    // The segment from 3312 stretched to the top of the table with the steepest words: its
    // levels reach millions, past where the chroma's 32-bit products would overflow, and the
    // chroma of a grey pixel must still be 0.
    rig.setWord(4456, 4095);
    for (const auto& [at, value] : {std::pair{4444, 32767}, {4446, 32767}, {4448, 32767}, {4450, 1}})
        rig.setWord(at, int16_t(value));
    int32_t status;
    const auto out = process(constant(8000), 0, 0, 10, &status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(out[0], 5100000);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
}

TEST_F(ColourProcessing, UnknownSettingsAndMissingInputs)
{
    int32_t status;
    for (const auto& [effect, saturation] : {std::pair{7, 0}, std::pair{6, 6}}) {
        rig.block.effect = effect;
        rig.block.colour = saturation;
        process(constant(0), 0, 0, 10, &status);
        EXPECT_EQ(status, 96) << effect << "/" << saturation;
    }
    rig.block.effect = 0;
    rig.block.exposure = -65;
    process(constant(0), 0, 0, 10, &status);
    EXPECT_EQ(status, 96);
    rig.block.exposure = 0;
    rig.block.noiseReduction = 3;   // asks for the chroma noise-reduction stage, which is absent
    process(constant(0), 0, 0, 10, &status);
    EXPECT_EQ(status, 96);
}

}  // namespace
