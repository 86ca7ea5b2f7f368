// The white-balance library of the 110, 111 and 112 cameras as the develop's preparation calls
// it: the settings it knows, the mode whose statistics a setting evaluates, and gains that are
// already done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "develop/qlDevelopRequest.h"
#include "qlP02AwbIntegration.h"
#include "qlP02AwbLibrary.h"
#include "qlRawModStatus.h"
#include "support/P02AwbFixtures.h"
#include "support/RawFixtures.h"

namespace p02_awb_library_test {

struct Library {
    Library() : state(p02::kAwbLibrary.stateBytes, 0), work(p02::kAwbLibrary.workBytes, 0)
    {
        info.wbBlockBytes = 2048;
        const qltest::Bytes table = rawtest::p02OpenAwbTable();
        std::copy(table.begin(), table.end(), info.wbBlock);
        const int32_t sums[4] = {}, counts[4] = {};
        EXPECT_EQ(p02::kAwbLibrary.setParameters(state.data(), &info, sums, counts, 0), 0);
    }
    ~Library() { p02::kAwbLibrary.release(state.data()); }

    // Mode k's zone 2 holds ten cells of the given channel averages.
    void PutZone(size_t mode, const uint32_t averages[4])
    {
        p02::AwbModeStats stats;
        stats.zones[2].count = 10;
        for (int c = 0; c < 4; ++c)
            stats.zones[2].sums[c] = 10 * averages[c];
        std::memcpy(work.data() + mode * sizeof stats, static_cast<const void*>(&stats), sizeof stats);
    }

    int32_t Evaluate(int32_t setting, int16_t result[9])
    {
        qlcDevelopParams p{};
        p.wbSetting = int16_t(setting);
        if (const int32_t s = p02::kAwbLibrary.setWbMode(state.data(), setting))
            return s;
        return p02::kAwbLibrary.evaluate(state.data(), nullptr, nullptr, &info, result,
                                         reinterpret_cast<const uint8_t*>(&p) + QL_PARAMS_BODY_OFFSET, work.data());
    }

    std::vector<uint8_t> state, work;
    qlDevelopInfo info{};
};

TEST(P02AwbLibrary, ASettingEvaluatesTheStatisticsOfItsOwnMode)
{
    Library lib;
    const uint32_t automatic[4] = {400, 400, 400, 400};
    const uint32_t tungsten[4] = {400, 600, 300, 400};  // mode 5 holds setting 14
    for (size_t k = 0; k < 7; ++k)
        lib.PutZone(k, k == 5 ? tungsten : automatic);
    int16_t result[9] = {};
    ASSERT_EQ(lib.Evaluate(14, result), 0);
    EXPECT_EQ(result[0], 1);
    int32_t gains[4];
    std::memcpy(gains, result + 1, sizeof gains);
    // The result's order is channels 1, 0, 3, 2; each gain undoes its channel's average.
    const uint32_t* a = tungsten;
    const double balanced[4] = {double(gains[0]) * a[1], double(gains[1]) * a[0], double(gains[2]) * a[3],
                                double(gains[3]) * a[2]};
    EXPECT_LT(*std::max_element(balanced, balanced + 4) / *std::min_element(balanced, balanced + 4), 1.01);

    // Done gains stay as they are.
    int16_t done[9] = {1, 7, 0, 8, 0, 9, 0, 10, 0};
    int16_t copy[9];
    std::memcpy(copy, done, sizeof done);
    ASSERT_EQ(lib.Evaluate(0, done), 0);
    EXPECT_TRUE(std::equal(done, done + 9, copy));
}

TEST(P02AwbLibrary, SettingsWithoutAModeOrALibraryCodeAreRefused)
{
    Library lib;
    const struct {
        int32_t setting;
        int32_t status;
    } cases[] = {
        {17, QL_RAW_BAD_SETTING},  // no library code
        {7, QL_RAW_BAD_SETTING},
        {9, QL_RAW_BAD_SETTING},   // a colour temperature: no mode to evaluate
        {5, 0},
        {0, 0},
    };
    for (const auto& c : cases) {
        int16_t result[9] = {};
        EXPECT_EQ(lib.Evaluate(c.setting, result), c.status) << "setting " << c.setting;
    }
}

TEST(P02AwbLibrary, TheShotGivesItsLevelsFlashSharesAndALightCodeOnlyToThe110)
{
    const struct {
        int16_t model;
        uint16_t ambient, flash;
        int16_t lightCode;
        uint8_t flashFlag;
        int16_t statusLightCode, ambientShare, flashShare;
    } cases[] = {
        {0x110, 0, 0, 0, 0, 0, 1024, 0},
        {0x110, 300, 100, 0, 1, 0, 768, 256},  // 300 x 1024 / 400
        {0x110, 0, 0, 133, 1, 133, 1024, 0},   // a flash light code alone makes a flash shot
        {0x111, 0, 0, 133, 1, 1, 1024, 0},     // another model keeps light code 1
        {0x112, 100, 0, 0, 0, 1, 1024, 0},     // ambient alone
        {0x110, uint16_t(-100), 100, 0, 1, 0, 1024, 0},  // amounts that cancel: ambient alone
    };
    for (const auto& k : cases) {
        qlDevelopInfo info{};
        info.awbReference = k.model;
        info.r1028[0] = k.ambient;
        info.r1028[1] = k.flash;
        info.cameraSettings[28] = uint16_t(k.lightCode);  // byte 56
        info.shot[3] = 70;                                // byte 6
        info.shot[5] = uint16_t(-20);                     // byte 10
        const p02::AwbConditions c = p02::AwbConditionsOf(info);
        SCOPED_TRACE(testing::Message() << "model " << k.model << " amounts " << k.ambient << " " << k.flash
                                        << " light code " << k.lightCode);
        EXPECT_EQ(c.flash, k.flashFlag);
        EXPECT_EQ(c.lightCode, k.statusLightCode);
        EXPECT_EQ(c.ambientShare, k.ambientShare);
        EXPECT_EQ(c.flashShare, k.flashShare);
        EXPECT_EQ(c.sceneLevel, 70);
        EXPECT_EQ(c.limitLevel, -20);
    }
}

TEST(P02AwbLibrary, TheBlackLevelIsMeasuredOverTheWholeStripToItsLastColumn)
{
    // A 16 x 8 sensor whose strip is columns 12 to 15 of rows 0 to 7, its last row evened to 6;
    // column c of row r holds 100 x (c - 11) + r there, so a missing column shows in every
    // channel's sum.
    qlDevelopInfo info{};
    info.sensor = {34, 16, 8, 1, 1, 0, 0, 11, 7, 12, 0, 15, 7, {0, 0, 0, 0}};
    qltest::Bytes plane;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c) {
            const uint16_t v = c >= 12 ? uint16_t(100 * (c - 11) + r) : 0;
            plane.push_back(uint8_t(v));
            plane.push_back(uint8_t(v >> 8));
        }
    rawtest::BytesStream stream(plane);
    std::vector<uint8_t> state(p02::kAwbLibrary.stateBytes, 0);
    qlAwbGeometry g{};
    ASSERT_EQ(p02::kAwbLibrary.setupGeometry(state.data(), &info, &g), 0);
    int32_t sums[4], counts[4];
    ASSERT_EQ(p02::kAwbLibrary.measureBlackLevel(state.data(), &g, &info, stream.stream, sums, counts), 0);
    // The AWB channel of (column, row) is {1, 0, 3, 2}[column parity + 2 x row parity].
    static constexpr int kChannel[4] = {1, 0, 3, 2};
    int32_t want[4] = {}, wantCounts[4] = {};
    for (int r = 0; r <= 6; ++r)
        for (int c = 12; c <= 15; ++c) {
            const int ch = kChannel[(c & 1) + 2 * (r & 1)];
            want[ch] += 100 * (c - 11) + r;
            ++wantCounts[ch];
        }
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(counts[c], wantCounts[c]) << "channel " << c;
        EXPECT_EQ(sums[c], want[c]) << "channel " << c;
    }
    p02::kAwbLibrary.release(state.data());
}

}  // namespace p02_awb_library_test
