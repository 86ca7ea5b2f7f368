// The reduced-size path of the EC119_121 module: the decimation reads no column past the
// sensor area, the white balance keeps bright values as computed, and the brightness gain
// looks its table up within its entries; values worked out by hand from the stages' rules.
#include <gtest/gtest.h>

#include "detail/qlcPreWB_MakeRGBGOGProcs.h"
#include "detail/qlcPreY2BC_BcGainProcs.h"
#include "qlP03TableCheck.h"
#include "stages/qlcCashImgProc.h"
#include "support/ColourRig.h"
#include "support/RawFixtures.h"

namespace p03reduced {

using namespace rawtest;

// The kit's EC119 file as a RAW object with its tables checked, settings of effect 0 and
// code 15, a half-scale reduced request and the given white-balance gains.
struct ReducedRig {
    explicit ReducedRig(int32_t gain) : object(*p03Profile(0x1190000), rawFileOf(*p03Profile(0x1190000)).bytes)
    {
        raw = object.raw;
        EXPECT_EQ(p03::qlCheckDevelopTable(*raw), 0);
        raw->info.cameraSettings[16] = 15;
        block.wbGiven = 1;
        for (int k = 0; k < 4; ++k)
            block.wbGains[k] = gain;
        request = {1, 0, 0, 0, 0, 2048};
        raw->parameterBody = reinterpret_cast<uint8_t*>(&block) + QL_PARAMS_BODY_OFFSET;
        raw->request = &request;
    }
    ~ReducedRig()
    {
        raw->parameterBody = nullptr;
        raw->request = nullptr;
    }
    CreatedRawObject object;
    qlcRawInfo* raw;
    qlcDevelopParams block{};
    qlcDevelopRequest request{};
};

constexpr int32_t kPreInterpolationKind = 44;
// 1150 columns at half scale read from column 32 + 2 i: past column 1135 the area (32 ... 2303)
// has ended.
const qlcImgLayout kHalf = layoutOf(1160, 20, 0, 1150, 2, 9);

TEST(P03ReducedPath, TheDecimationReadsTheBlockAtTheAreasRightEdgeBeyondIt)
{
    ReducedRig rig(1024);
    // Each column of the four interpolated planes carries its own number.
    FunctionStage input(kPreInterpolationKind, rig.raw->info.sensor, [](int x, int) { return x; }, 4, 0);
    qlcPreMabikiProcs m("", kHalf, 4, qlcPreMabikiProcs::WindowForScale(2048), 2048);
    m.AddInput(&input);
    m.AttachRawInfo(rig.raw);
    ASSERT_EQ(m.StartAt(2), 0);
    const uint16_t* r = m.GetCashData0()->GetLine(0);
    // Inside: the 2 x 2 block at 32 + 2 i; past the edge the block at 2303 (2303 and 2304).
    for (const auto& [i, column] : {std::pair{0, 32}, {100, 232}, {1135, 2302}, {1136, 2303}, {1150, 2303}})
        EXPECT_EQ(r[i], (2 * column + 1) / 2) << "column " << i;
}

TEST(P03ReducedPath, BrightValuesAreBalancedAsComputedAndTheGainTableReadsItsLastEntry)
{
    ReducedRig rig(2048);
    FunctionStage input(kPreInterpolationKind, rig.raw->info.sensor, [](int, int) { return 40000; }, 4, 0);
    qlcPreMabikiProcs m("", kHalf, 4, qlcPreMabikiProcs::WindowForScale(2048), 2048);
    m.AddInput(&input);
    qlcPreWB_MakeRGBGOGProcs wb("", kHalf, 4, 2048);
    wb.AddInput(&m);
    qlcPreY2BC_BcGainProcs gain("", kHalf, 4);
    gain.AddInput(&wb);
    int32_t status = -1;
    const auto level = pullLines(gain, 3, 3, 1, &status, rig.raw);
    ASSERT_EQ(status, 0);
    // 40000 x 2048 / 1024 + 512, not limited to 16383; the difference planes take it as it is.
    const int x = 500;
    EXPECT_EQ(wb.GetLineData(0, 0)[x], 80512);
    EXPECT_EQ(wb.GetLineData(0, 4)[x], 80512);
    EXPECT_EQ(wb.GetLineData(0, 1)[x], 0);
    // Green 80512 / 64 lies past the table: its last entry, 102 (own curve at gain 32), times 8.
    EXPECT_EQ(level[0][size_t(x)], 102 * 8);
    ASSERT_NE(gain.GainTable(), nullptr);
    EXPECT_EQ(gain.GainTable()[0], 20);
}

}  // namespace p03reduced
