// The EC223 module's own stages linked as the develop's switches call for, over stand-ins of
// the stages they read: every switch combination pulls through the whole family.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "develop/qlStageMakers.h"
#include "extra/qlEC223ExtraStageMakers.h"
#include "extra/qlEC223ExtraWiring.h"
#include "support/Ec223ExtraRig.h"

using namespace ec223;
using namespace rawtest;

namespace ec223_extra_graph_test {

const qlcImgLayout kLayout = layoutOf(48, 40, 4, 43);

// A sample depends only on its position and the salt, so a line asked for twice is the same both
// times. The remainder keeps it less than spread away from base; spread must not be 0.
PlaneFunction noisy(int salt, int32_t base, int32_t spread)
{
    // Captured by value, because the function is called long after noisy has returned.
    return [=](int x, int y) { return base + hashNoise(x, y, salt) % spread; };
}

// Develop values under which every stage has work to do.
qlEC223ExtraParams busyParams()
{
    // Fields not named below stay 0. The five switches are among them; Graph sets those for each
    // combination.
    qlEC223ExtraParams p{};
    p.skColourShiftSel = 2, p.skWeightShiftSel = 1, p.skSatGainSel = 3, p.skRelSel[0] = 4, p.skRelThreshold[0] = 20;
    p.skBoostMaskHue1 = 7, p.skBoostMaskHue2 = 7, p.skBoostMaskRel = 4, p.skBandHigh = 300;
    p.lgGainStart0 = 40, p.lgGainStart1 = 60, p.lgGainStart2 = 60, p.lgGainStart3 = 40, p.lgColourKnee1 = 20;
    p.lgColourKnee2 = 20, p.lgColourKnee3 = 40, p.lgColourSlopeSel1 = 3, p.lgColourBlendMode = 1;
    std::fill(p.cnrCurveStart, p.cnrCurveStart + 5, 100);
    p.cnrThresholdGain = 32;
    p.ynrLevelGainR = p.ynrLevelGainG = p.ynrLevelGainB = 128;
    for (auto& s : p.ynrCoringCurve)
        s = {4, 20};
    for (auto& s : p.ynrEdgeCurve)
        s = {0, 40};
    p.ynrEdgeGainSel = 1, p.ynrEdgeThresholdGain = 64, p.ynrBlendSlope = 8;
    // Entries 1, 3, 5 and 7 keep the 0 of the initialiser.
    p.jagLevelCurve[0] = 4, p.jagLevelCurve[2] = 8, p.jagLevelCurve[4] = 8, p.jagLevelCurve[6] = 8;
    p.jagLevelCurve[8] = 8, p.jagLevelCurve[9] = 8, p.jagLevelCurve[10] = 8;
    p.jagDet1DiagWeight = 8, p.jagDet1Threshold = 50, p.jagDet2Threshold = 50, p.jagDet3Threshold = 50;
    p.jagDet4Threshold = 50, p.jagDet1Slope = 1, p.jagDet2Slope = 1, p.jagDet3Slope = 1, p.jagDet4Slope = 1;
    p.jagSwyNegSlope = 8, p.jagSwyPosSlope = 8, p.jagSwyPosThreshold = 20, p.jagRateDiffShift = 1;
    p.jagRateCurve[0] = 16, p.jagDetailCurve[0] = 64, p.jagDetailCurve[1] = 64, p.jagDetailCurve[7] = 128;
    p.jagCoringCurve[7] = 4096, p.jagGainSel = 1;
    p.jagPosGainCurve[3] = p.jagPosGainCurve[4] = p.jagPosGainCurve[5] = 64;
    p.jagNegGainCurve[3] = p.jagNegGainCurve[4] = p.jagNegGainCurve[5] = 64;
    p.jagBaseCurve[0] = 2047, p.jagBaseCurve[2] = 256, p.jagBaseWeights[0] = p.jagBaseWeights[1] = p.jagBaseWeights[2] = 85;
    // Both directions get the same curve: seven rising knees, all at height 150, so it is flat.
    for (qlKneeCurve* c : {&p.vk2YnrVCurve, &p.vk2YnrHCurve}) {
        const int32_t x[] = {0, 200, 400, 600, 800, 1000, 1024};
        std::copy(x, x + 7, c->x);
        std::fill(c->y, c->y + 7, 150);
        c->q0 = 64, c->z = 2;
    }
    p.ponyThreshold = 200, p.ponyCurveMode = 2, p.ponyCurveOffset = 4;
    return p;
}

struct Graph {
    explicit Graph(const qlEC223ExtraSwitches& s)
    {
        // The object is owned by the owned vector, and the table only holds a plain pointer to it.
        auto standIn = [&](qlStageId id, int32_t kind, std::vector<PlaneFunction> planes) {
            owned.push_back(std::make_unique<PlanesStage>(kind, kLayout, std::move(planes)));
            stages[id] = owned.back().get();
        };
        standIn(kWB, 30, {noisy(1, 500, 3000)});
        standIn(kHokan, 2,
                {noisy(2, 500, 3000), noisy(3, 500, 3000), noisy(4, 500, 3000), noisy(5, 500, 3000),
                 noisy(6, 500, 3000), noisy(7, 500, 3000), noisy(8, 500, 3000), noisy(9, -800, 1600),
                 noisy(10, -800, 1600)});
        standIn(kMakeVHDiff, 4, {noisy(11, -200, 400), noisy(12, 0, 300), noisy(13, 0, 300)});
        // The position in the list is the plane number, so the null entries keep the noise at
        // plane 2.
        standIn(kCSup, 13, {nullptr, nullptr, noisy(14, 0, 60000)});
        standIn(kColor, 15, {nullptr, noisy(15, -3000, 6000), noisy(16, -3000, 6000)});
        standIn(kCrCbMedian, 16, {noisy(17, -300, 600), noisy(18, -300, 600)});
        standIn(kY2BC_BcGain, 24, {nullptr, noisy(19, 0, 2000)});
        standIn(kYApcGain, 25, {nullptr, noisy(20, -400, 800)});
        standIn(kYMain, 29, {noisy(21, 10000, 30000)});
        standIn(kRamen2YMix, 34, {nullptr, nullptr, noisy(22, 0, 1023), nullptr, noisy(23, 0, 8191),
                                  noisy(24, 0, 8191), noisy(25, 0, 8191)});
        standIn(kOnlyRamen, 55, {noisy(26, 8000, 40000)});
        for (qlStageId id : {kMatrix, kTintset, kYComp, kHAPC, kRAPC, kVAPC, kAAPC})
            standIn(id, 200 + id, {noisy(27, 0, 10)});
        const qlStageBuild build{kLayout, kLayout, kLayout, 4096, 4, nullptr};
        for (const qlStageEntry& e : qlEC223ExtraStageEntries()) {
            made.push_back(qlEC223ExtraStageMaker(e.id)(build));
            stages[e.id] = made.back().get();
        }
        qlEC223ExtraParams p = busyParams();
        // The same switches go into the parameters here and into the links below, so that what a
        // stage is told to do agrees with the inputs it is given.
        p.cnrEnable = s.cnrEnable, p.ynrEnable = s.ynrEnable, p.jagEnable = s.jagEnable;
        p.vk2YnrStrength = s.vk2YnrStrength, p.ponyEnable = s.ponyEnable;
        qlGiveExtraParams(stages, p);
        links = qlEC223ExtraLinks(s, {kOnlyRamen});
        const qlPipelineTable table{{}, links, {}, kYComp, nullptr};
        // Kept for the test to check, since gtest's ASSERT macros cannot be used in a constructor.
        status = qlLinkPipeline(table, stages, {});
        sink = std::make_unique<PlanesStage>(300, kLayout, std::vector<PlaneFunction>{nullptr});
        // One sink reads all eight of these, so a single run reaches every branch that ends in
        // them.
        for (qlStageId id : {kMatrix, kTintset, kYComp, kHAPC, kRAPC, kVAPC, kAAPC, kRamen2YMix})
            sink->AddInput(stages[id]);
    }
    static constexpr qlStageId kOnlyRamen = qlStageId(kFirstModuleStage + 1);
    std::vector<qlcImgProc*> stages = std::vector<qlcImgProc*>(kMaxStages, nullptr);
    std::vector<std::unique_ptr<qlcImgProc>> owned, made;
    std::vector<qlStageLink> links;
    std::unique_ptr<PlanesStage> sink;
    int32_t status = -1;
};

TEST(EC223ExtraGraph, EverySwitchCombinationPullsThroughTheFamily)
{
    for (int mask = 0; mask < 32; ++mask) {
        qlEC223ExtraSwitches s;
        // Each bit of the mask is one switch. Mask 13 is binary 01101: cnrEnable 1, ynrEnable 0,
        // jagEnable 1, vk2YnrStrength 5 and ponyEnable 0.
        s.cnrEnable = mask & 1, s.ynrEnable = (mask >> 1) & 1, s.jagEnable = (mask >> 2) & 1;
        s.vk2YnrStrength = (mask >> 3) & 1 ? 5 : 0, s.ponyEnable = (mask >> 4) & 1;
        Graph g(s);
        // Stops here if linking failed, so that a half-linked graph is never run.
        ASSERT_EQ(g.status, 0) << mask;
        int32_t status = -1;
        const auto lines = runStage(*g.sink, 0, 39, &status);
        EXPECT_EQ(status, 0) << mask;
        EXPECT_EQ(lines.size(), 40u) << mask;
        // The final luminance, where it runs, stays within the range of its tone curves.
        if (s.jagEnable == 1) {
            const int32_t* y = g.stages[extra::kJaggy]->GetLineData(0, 0);
            for (int x = kLayout.left; x <= kLayout.right; ++x)
                EXPECT_LT(std::abs(y[x]), 8 * 20000) << mask;
        }
    }
}

}  // namespace ec223_extra_graph_test
