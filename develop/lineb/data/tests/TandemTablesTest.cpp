// The develop tables of the newest cameras, which the outside math framework computes; a
// program of its own, since the framework stays loaded once a test has loaded it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "LooksetByteOrder.h"
#include "LooksetScramble.h"
#include "LooksetTablePrep.h"
#include "StyleBlocks.h"
#include "bundle/Bundle.h"

namespace devlibb {
namespace {

// Each test edits the style block and the parameter set, calls Prepare and compares the resulting
// table words with m_identity or a table of its own. Entry(k) addresses preset k, which belongs to
// lookset id 129 + k: id 131 is entry 2.
class TandemTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The bundle is static so that it stays loaded for the whole suite; s_lastCall points into
        // its code.
        static platform::Bundle tandem;
        ASSERT_EQ(platform::Bundle::OpenAtPath(LINEB_DATA_DOUBLES_DIR "/Tandem.bundle", tandem), 0);
        ASSERT_EQ(tandem.Load(), 0);
        s_lastCall = reinterpret_cast<void (*)(int32_t*)>(tandem.GetFunction("TandemStandInLastCall"));
        ASSERT_NE(s_lastCall, nullptr);
    }
    void SetUp() override
    {
        m_block.assign(kStyleBlockV3Size, 0);
        m_set = {};
        m_set.colourSpace = 1;
        // The identity grid the framework returns, packed as the library packs it.
        static double planes[3][kLuckyNodes];
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k < 10; ++k) {
                    const int n = LuckyNodeIndex(i, j, k);
                    // Levels run on to 32 * 9 = 288 and are not capped at 255. RgbTblToLut packs
                    // them, so the tests can compare whole words without repeating the packing.
                    planes[0][n] = 32.0 * i;
                    planes[1][n] = 32.0 * j;
                    planes[2][n] = 32.0 * k;
                }
        RgbTblToLut(planes, m_identity);
    }
    uint8_t* Entry(int k) { return m_block.data() + styleblock::kV3Presets + styleblock::kV3PresetSize * size_t(k); }
    // Stores the low byte first whatever the host's byte order, as the style block expects.
    void Word(uint8_t* at, uint16_t v) { at[0] = uint8_t(v); at[1] = uint8_t(v >> 8); }
    // Presets hold their polynomials scrambled, so the copy is scrambled in place after it is
    // written.
    void StoredPoly(uint8_t* at, const LuckyPolyTable& poly)
    {
        std::memcpy(at, &poly, sizeof poly);
        ScrambleStyleData(at, sizeof poly, seed::kStoredForm, kQlHostIsLittleEndian);
    }
    // The returned words belong to table, so they are valid only while it lives. The image is
    // zeroed on each call, so a table id found there comes from this preparation.
    const uint32_t* Prepare(std::vector<uint8_t>& image, PreparedTable& table)
    {
        image.assign(16532, 0);
        PrepareLooksetTable(image.data(), m_block.data(), m_block.size(), 5, m_set, table);
        return reinterpret_cast<const uint32_t*>(table.Data());
    }
    std::array<int32_t, 4> LastCall()
    {
        std::array<int32_t, 4> call{};
        s_lastCall(call.data());
        return call;
    }

    inline static void (*s_lastCall)(int32_t*) = nullptr;
    std::vector<uint8_t> m_block;
    qlDevT_ParamSet m_set;
    LooksetLut m_identity;
};

TEST_F(TandemTables, ASingleStagePresetIsTheFrameworksGrid)
{
    // In colour space 1 the table id comes from offset 8 of the preset; the next test uses colour
    // space 2 and offset 10.
    Word(Entry(2) + 8, 0x44);
    m_set.looksetId = 131;
    std::vector<uint8_t> image;
    PreparedTable table;
    const uint32_t* words = Prepare(image, table);
    EXPECT_EQ(qlLoadHost32(image.data() + prep::kTableId), 0x44u);
    EXPECT_EQ(std::memcmp(words, m_identity.words, kLutBytes), 0);
    const auto call = LastCall();
    EXPECT_EQ(call[1], 1);
    EXPECT_EQ(call[2], 1);
    // The last number is 0 for a single-stage preset and 1 for the two-stage one in the next test.
    EXPECT_EQ(call[3], 0);
}

TEST_F(TandemTables, ATwoStagePresetAppliesPolynomialAToTheFrameworksGrid)
{
    Word(Entry(3) + 494, 1);  // two-stage in colour space 2
    Word(Entry(3) + 10, 0x55);
    LuckyPolyTable linear{};
    // Polynomial A is the identity here, so the second stage must hand the framework's grid on
    // unchanged.
    for (int p = 0; p < 3; ++p)
        linear.rows[p][p] = 65536;
    StoredPoly(Entry(3) + 252, linear);
    m_set.looksetId = 132;
    m_set.colourSpace = 2;
    std::vector<uint8_t> image;
    PreparedTable table;
    const uint32_t* words = Prepare(image, table);
    EXPECT_EQ(qlLoadHost32(image.data() + prep::kTableId), 0x55u);
    EXPECT_EQ(std::memcmp(words, m_identity.words, kLutBytes), 0);
    EXPECT_EQ(LastCall()[3], 1);

    // A constant term of A shifts every node: 0.1 of full scale in red.
    linear.rows[0][19] = 6554;
    StoredPoly(Entry(3) + 252, linear);
    PreparedTable shifted;
    words = Prepare(image, shifted);
    EXPECT_EQ(words[0], RgbToLutWord(6554.0 / 65536 * 255, 0, 0));
}

TEST_F(TandemTables, AUserStyleIsComposedWithItsBasePresetsRecords)
{
    // User style 65 names preset 130 as its base, which is Entry(1). Its flag at 492 selects two
    // stages in colour space 1, as 494 does in colour space 2.
    Word(m_block.data() + styleblock::kBasePresetId, 130);
    Word(Entry(1) + 492, 1);
    m_set.looksetId = 65;
    std::mt19937 random(9);
    LooksetLut user;
    for (uint32_t& w : user.words)
        w = random() & 0x3FFFFFFF;
    // The area starts with the table id in host order, and the scrambled table follows from byte
    // 4. The id found in the image is therefore the user table's 0x66, not one of the base preset.
    qlStoreHost16(m_set.thirdTableArea, 0x66);
    std::memcpy(m_set.thirdTableArea + 4, user.words, kLutBytes);
    ScrambleStyleData(m_set.thirdTableArea + 4, kLutBytes, seed::kStoredForm, kQlHostIsLittleEndian);
    std::vector<uint8_t> image;
    PreparedTable table;
    const uint32_t* words = Prepare(image, table);
    EXPECT_EQ(qlLoadHost32(image.data() + prep::kTableId), 0x66u);
    // Interior nodes look the user table up at its own nodes: every word comes back.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k)
                ASSERT_EQ(words[LutNodeWord(i, j, k)], user.words[LutNodeWord(i, j, k)]) << i << j << k;

    // Single-stage base: the user table as it is, edge nodes too.
    Word(Entry(1) + 492, 0);
    PreparedTable plain;
    words = Prepare(image, plain);
    // The far corner was left out of the loop above; with a single stage nothing is looked up
    // through the grid, so it must match as well.
    EXPECT_EQ(words[LutNodeWord(9, 9, 9)], user.words[LutNodeWord(9, 9, 9)]);
}

}  // namespace
}  // namespace devlibb
