// The EC140 stage graph as linked from its table, on stand-in stages of the table's kinds.
#include <gtest/gtest.h>

#include <memory>

#include "develop/qlPipelineTable.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

struct Graph {
    explicit Graph(const qlPipelineConditions& c)
    {
        const qlcImgLayout l = layoutOf(16, 16, 0, 11);
        for (const qlStageSpec& s : qlEC140Pipeline().stages)
            owned.push_back(std::make_unique<FunctionStage>(s.kind, l, [](int, int) { return 0; }, s.planes));
        for (auto& s : owned)
            stages.push_back(s.get());
        status = qlLinkPipeline(qlEC140Pipeline(), stages, c);
        stages[qlEC140Pipeline().output]->AttachRawInfo(nullptr);
    }
    int linked() const
    {
        int n = 0;
        // Linked() counts as 1 or 0 in the sum.
        for (qlcImgProc* s : stages)
            n += s->Linked();
        return n;
    }
    std::vector<int32_t> inputKinds(qlStageId id) const
    {
        std::vector<int32_t> kinds;
        // Stops at the first empty input, so the kinds come out in input order and the tests check
        // that order too.
        for (int k = 0; k < 10 && stages[id]->Input(k); ++k)
            kinds.push_back(stages[id]->Input(k)->Kind());
        return kinds;
    }
    std::vector<std::unique_ptr<FunctionStage>> owned;
    std::vector<qlcImgProc*> stages;
    // Has no initial value; the constructor sets it from the linking.
    int32_t status;
};

TEST(PipelineTable, AFullDevelopWithoutDetailOrNoiseReductionLinksTwentySixStages)
{
    // The conditions are, in order, detail, noise reduction, the reduced path and the request's
    // scale.
    Graph g({false, false, false, 4096});
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.linked(), 26);
    for (qlStageId unlinked : {kYRAPC, kYRAPC2, kYRAPC3, kYGAPC, kYGAPC2, kCNoiseReduction1, kCNoiseReduction2,
                               kYNoiseReduction, kPreMabiki, kPreHokanVH, kPreWB_MakeRGBGOG, kPreY2BC_BcGain, kPreAPC})
        EXPECT_FALSE(g.stages[unlinked]->Linked()) << int(unlinked);
    EXPECT_EQ(g.inputKinds(kAFilter), (std::vector<int32_t>{4, 38, 3, 32, 2}));
    EXPECT_EQ(g.inputKinds(kYuv2RgbOut), (std::vector<int32_t>{15, 51, 49}));
    EXPECT_EQ(g.inputKinds(kHokan_VH), (std::vector<int32_t>{30, 4}));
    EXPECT_EQ(g.inputKinds(kYMain), (std::vector<int32_t>{34, 25}));
}

TEST(PipelineTable, NoiseReductionWithoutDetailLinksTheDetailChainButNotIntoTheMainLuminance)
{
    Graph g({false, true, false, 4096});
    ASSERT_EQ(g.status, 0);
    EXPECT_TRUE(g.stages[kYRAPC3]->Linked());
    EXPECT_TRUE(g.stages[kCNoiseReduction1]->Linked());
    // The same two inputs as without noise reduction; only detail, below, adds kind 41 as a third.
    EXPECT_EQ(g.inputKinds(kYMain), (std::vector<int32_t>{34, 25}));
    EXPECT_EQ(g.inputKinds(kYComp), (std::vector<int32_t>{15, 29, 50}));
    EXPECT_EQ(g.inputKinds(kColor), (std::vector<int32_t>{13, 14, 53}));
    Graph detail({true, false, false, 4096});
    EXPECT_EQ(detail.inputKinds(kYMain), (std::vector<int32_t>{34, 25, 41}));
}

TEST(PipelineTable, TheReducedPathDecimatesUnlessTheRequestHasNoScale)
{
    Graph g({false, false, true, 512});
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.inputKinds(kPreWB_MakeRGBGOG), (std::vector<int32_t>{45}));
    EXPECT_EQ(g.inputKinds(kPreMabiki), (std::vector<int32_t>{44}));
    EXPECT_FALSE(g.stages[kHokan]->Linked());
    // With scale 0 the stage reads kind 44 directly, where at 512 kPreMabiki read it and kind 45
    // came between.
    Graph unscaled({false, false, true, 0});
    EXPECT_EQ(unscaled.inputKinds(kPreWB_MakeRGBGOG), (std::vector<int32_t>{44}));
    EXPECT_FALSE(unscaled.stages[kPreMabiki]->Linked());
}

}  // namespace
