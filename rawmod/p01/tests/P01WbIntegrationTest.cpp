// The white-balance integration pass of the EC404_301 module over small planes: the coded matrix,
// the patches' channel values, levels and colour points as the pass describes them, their blocks
// and zones, the windows it rounds, and the codes and streams it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "qlP01LineArithmetic.h"
#include "qlP01Status.h"
#include "qlP01WbIntegration.h"
#include "streams/qlStreams.h"

namespace p01_wb_integration_test {

using namespace p01;

constexpr int kWidth = 32, kHeight = 16;
// The set-up's matrix: each signal one channel, in reverse order.
constexpr int16_t kReverse[16] = {0, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 0};

TEST(P01WbIntegration, TheCodedMatrix)
{
    int16_t neg[16] = {}, scale[16] = {}, en[16] = {};
    for (int k = 0; k < 16; ++k) {
        neg[k] = int16_t((kReverse[k] >> 2) & 1);
        scale[k] = int16_t(kReverse[k] & 3);
        en[k] = int16_t(kReverse[k] != 0);
    }
    const int32_t a[4] = {400, 300, 200, 100};
    int32_t o[4];
    VkfPlay_IntegMatrix(a, o, neg, scale, en);
    EXPECT_EQ(std::vector<int32_t>(o, o + 4), (std::vector<int32_t>{100, 200, 300, 400}));
    // Row 0, 2, 2, 0: ((0 + a1) >> 1) + ((a2 + 0) >> 1); a code of 4 gives 1 - a_j / 4.
    const int16_t codes[16] = {0, 2, 2, 0, 4, 0, 0, 0, 3, 3, 3, 3, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) {
        neg[k] = int16_t((codes[k] >> 2) & 1);
        scale[k] = int16_t(codes[k] & 3);
        en[k] = int16_t(codes[k] != 0);
    }
    VkfPlay_IntegMatrix(a, o, neg, scale, en);
    EXPECT_EQ(o[0], (300 >> 1) + (200 >> 1));
    EXPECT_EQ(o[1], 0) << "1 - 400 / 4 halved, clamped at 0";
    EXPECT_EQ(o[2], (800 + 600) / 2 + (400 + 200) / 2) << "scale 3 doubles every input";
    EXPECT_EQ(o[3], 0);
}

// A plane whose every site holds its channel's value.
struct Plane {
    explicit Plane(const int32_t values[4], int width = kWidth, int height = kHeight)
    {
        samples.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                samples[size_t(y) * size_t(width) + size_t(x)] = uint16_t(values[VkfPlay_ChannelAt(uint32_t(y), uint32_t(x))]);
        stream = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
    }
    ~Plane() { qlDisposeMemStream(stream, 1); }
    std::vector<uint16_t> samples;
    qllStream* stream;
};

struct IntegrationRun {
    explicit IntegrationRun(qllStream* s)
    {
        for (int z = 0; z < 8; ++z) {
            zones[z].w[2] = int32_t(-1024 + 256 * z);
            zones[z].w[1] = int32_t(-768 + 256 * z);
        }
        args = {};
        args.zones = zones;
        args.slopes = slopes;
        args.intercepts = intercepts;
        const int16_t bounds[5] = {-1024, -512, 0, 512, 1024};
        std::memcpy(args.bounds, bounds, sizeof bounds);
        args.levelUpper = 750;
        args.levelLower = 50;
        args.differenceUpper = 100;
        args.differenceLower = -100;
        args.blocks = blocks;
        args.blockLevelUpper = 750;
        args.blockLevelLower = 50;
        args.blockWidthCode = 3;   // blocks of 4 x 4: one patch each
        args.blockHeightCode = 0;
        args.stream = s;
        args.divisor = 1;
        args.lineWidth = kWidth;
        args.columns = columns;
        args.rows = rows;
        args.columnStep = 4;
        args.rowStep = 4;
        args.levelOffset = 32;
        args.levelShiftCode = 2;
        args.matrix = kReverse;
    }
    double levelSum(int z) const
    {
        double d;
        std::memcpy(&d, &zones[z].w[9], sizeof d);
        return d;
    }
    WbIntegZone zones[8] = {};
    WbIntegBlock blocks[64] = {};
    int16_t slopes[5] = {0, 1024, 1024, 1024, 1024};
    int16_t intercepts[5] = {};
    int16_t columns[2] = {0, kWidth};
    int16_t rows[2] = {0, kHeight};
    VkfPlay_IntegArgs args;
};

TEST(P01WbIntegration, PatchesAreSummedIntoTheirBlocksAndTheirZone)
{
    // Channels 0 ... 3 hold 400, 300, 200, 100: every patch has the signals 100, 200, 300, 400,
    // the level (((301 >> 1) + 1 + (701 >> 1)) >> 1) - 32 = 218, the weight ((384 - 218) >> 2) + 1
    // = 42 halved to 21, and the colour point X = (21 x -100) >> 2 = -525, Y the same: on the
    // locus of slope 1, in zone 1 (-768 ... -512).
    const int32_t values[4] = {400, 300, 200, 100};
    Plane plane(values);
    IntegrationRun r(plane.stream);
    ASSERT_EQ(VkfPlay_IntegratePlane(r.args), 0);
    for (int b = 0; b < 64; ++b) {
        const bool inside = b % 8 < 8 && b / 8 < 4;
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(r.blocks[b].w[c], inside ? 1 : 0) << b;
            EXPECT_EQ(r.blocks[b].w[4 + c], inside ? values[c] : 0) << b;
        }
    }
    EXPECT_EQ(r.zones[1].w[0], 32);
    EXPECT_EQ(r.zones[1].w[7], -525 * 32);
    EXPECT_EQ(r.zones[1].w[8], -525 * 32);
    EXPECT_EQ(r.levelSum(1), 218.0 * 32);
    EXPECT_EQ(r.zones[1].w[11], 400 * 32);
    EXPECT_EQ(r.zones[1].w[14], 100 * 32);
    for (int z : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(r.zones[z].w[0], 0) << z;
}

TEST(P01WbIntegration, LimitsSegmentsAndWindows)
{
    const int32_t values[4] = {400, 300, 200, 100};
    {
        // The block level limit excludes the patches from the blocks but not from the zones.
        Plane plane(values);
        IntegrationRun r(plane.stream);
        r.args.blockLevelUpper = 200;
        ASSERT_EQ(VkfPlay_IntegratePlane(r.args), 0);
        EXPECT_EQ(r.blocks[0].w[0], 0);
        EXPECT_EQ(r.zones[1].w[0], 32);
    }
    {
        // X exactly at the last boundary lies in no segment: blocks only.
        Plane plane(values);
        IntegrationRun r(plane.stream);
        r.args.bounds[4] = -525;
        r.args.bounds[3] = -600;
        r.args.bounds[2] = -700;
        r.args.bounds[1] = -800;
        r.args.bounds[0] = -900;
        ASSERT_EQ(VkfPlay_IntegratePlane(r.args), 0);
        EXPECT_EQ(r.zones[1].w[0], 0);
        EXPECT_EQ(r.blocks[0].w[0], 1);
    }
    {
        // Off the locus by more than the difference limits: no zone.
        Plane plane(values);
        IntegrationRun r(plane.stream);
        r.intercepts[1] = 150;
        ASSERT_EQ(VkfPlay_IntegratePlane(r.args), 0);
        EXPECT_EQ(r.zones[1].w[0], 0);
    }
    {
        // Blocks of 8 columns: patches past the eighth block add to none.
        Plane plane(values, 80, 8);
        IntegrationRun r(plane.stream);
        r.args.lineWidth = 80;
        r.columns[1] = 80;
        r.rows[1] = 8;
        r.args.blockWidthCode = 7;
        ASSERT_EQ(VkfPlay_IntegratePlane(r.args), 0);
        EXPECT_EQ(r.blocks[7].w[0], 2);
        EXPECT_EQ(r.zones[1].w[0], 40) << "every patch reaches its zone";
    }
    {
        // The row window is rounded up to multiples of 4 in the caller's record.
        const int32_t flat[4] = {300, 300, 300, 300};
        Plane plane(flat, 32, 24);
        IntegrationRun r(plane.stream);
        r.rows[0] = 13;
        r.rows[1] = 18;
        ASSERT_EQ(VkfPlay_IntegratePlane(r.args), 0);
        EXPECT_EQ(r.rows[0], 16);
        EXPECT_EQ(r.rows[1], 20);
    }
}

TEST(P01WbIntegration, WeightsOfLevels)
{
    // The zone weight halves g: lvl 40 gives 63, lvl 600 gives ((1536 - 600) >> 6) + 1 = 15, so 7;
    // seen through the X sums of a flat patch pair whose signals differ by 4 in o2 - o3.
    for (const auto& [lvlTarget, g] : {std::pair{40, 63}, std::pair{600, 7}}) {
        // Signals o2 - o3 = -4 with level lvlTarget: channels 1 and 0 around the level.
        const int32_t level = (lvlTarget + 32) * 2;  // before the shift
        const int32_t v = level / 2;
        const int32_t values[4] = {v + 2, v - 2, v, v};
        Plane plane(values);
        IntegrationRun r(plane.stream);
        r.args.levelLower = 0;
        r.args.differenceUpper = 4000;
        r.args.differenceLower = -4000;
        for (WbIntegZone& z : r.zones) {
            z.w[2] = -1024;
            z.w[1] = 1024;
        }
        ASSERT_EQ(VkfPlay_IntegratePlane(r.args), 0);
        ASSERT_EQ(r.zones[0].w[0], 32) << lvlTarget;
        EXPECT_EQ(r.zones[0].w[7] / 32, (g * (v - 2 - (v + 2))) >> 2) << lvlTarget;
    }
}

TEST(P01WbIntegration, RefusalsLeaveTheTablesAsTheyWere)
{
    const int32_t values[4] = {400, 300, 200, 100};
    Plane plane(values);
    IntegrationRun r(plane.stream);
    r.args.levelShiftCode = 4;
    EXPECT_EQ(VkfPlay_IntegratePlane(r.args), P01_WB_FAILED);
    EXPECT_EQ(r.blocks[0].w[0], 0);
    // A plane shorter than the window: the read fails.
    IntegrationRun shortPlane(plane.stream);
    shortPlane.rows[1] = 40;
    EXPECT_EQ(VkfPlay_IntegratePlane(shortPlane.args), P01_WORK_READ_FAILED);
    IntegrationRun noMemory(plane.stream);
    qlMemTestFailAfter(0);
    EXPECT_EQ(VkfPlay_IntegratePlane(noMemory.args), P01_BUFFER_MEMORY);
    qlMemTestClearFailure();
}

TEST(P01WbIntegration, InPartsOnWorkersItSumsWhatOnePassSums)
{
    // A plane of many colours and levels, tall enough for four parts of sixteen patch rows or more.
    constexpr int kTall = 16 * kHeight;
    const int32_t values[4] = {0, 0, 0, 0};
    Plane plane(values, kWidth, kTall);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> d(0, 900);
    for (uint16_t& v : plane.samples)
        v = uint16_t(d(rng));
    const auto run = [&](int32_t workers, int16_t lastRow) {
        const qlDevelopWorkersScope scope(workers);
        auto r = std::make_unique<IntegrationRun>(plane.stream);
        r->rows[1] = lastRow;
        r->args.blockHeightCode = 3;
        EXPECT_EQ(VkfPlay_IntegratePlane(r->args), 0);
        return r;
    };
    for (const int16_t lastRow : {int16_t(kTall), int16_t(kTall - 6)}) {
        const auto one = run(1, lastRow);
        const auto parts = run(4, lastRow);
        int32_t counted = 0;
        for (int z = 0; z < 8; ++z) {
            counted += one->zones[z].w[0];
            EXPECT_EQ(std::memcmp(&one->zones[z], &parts->zones[z], sizeof(WbIntegZone)), 0) << "zone " << z;
        }
        EXPECT_GT(counted, 20);
        EXPECT_EQ(std::memcmp(one->blocks, parts->blocks, sizeof one->blocks), 0);
    }
    // A window reaching past the plane fails on workers too.
    const qlDevelopWorkersScope scope(4);
    IntegrationRun past(plane.stream);
    past.rows[1] = int16_t(kTall + 8);
    EXPECT_EQ(VkfPlay_IntegratePlane(past.args), P01_WORK_READ_FAILED);
}

}  // namespace p01_wb_integration_test
