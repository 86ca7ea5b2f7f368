// The EC140 stage graph as linked from its table, on stand-in stages of the table's kinds.
#include <gtest/gtest.h>

#include <memory>

#include "firstline/qlFirstLinePipeline.h"
#include "support/StandInGraph.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

// The conditions are, in order, detail, noise reduction, the reduced path and the request's scale,
// where 4096 is full size. Stages the conditions leave out still exist in the graph but have no
// links.
TEST(PipelineTable, AFullDevelopWithoutDetailOrNoiseReductionLinksTwentySixStages)
{
    StandInGraph g(qlFirstLinePipeline(), {false, false, false, 4096});
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.linked(), 26);
    for (qlStageId unlinked : {kYRAPC, kYRAPC2, kYRAPC3, kYGAPC, kYGAPC2, kCNoiseReduction1, kCNoiseReduction2,
                               kYNoiseReduction, kPreMabiki, kPreHokanVH, kPreWB_MakeRGBGOG, kPreY2BC_BcGain, kPreAPC})
        EXPECT_FALSE(g.byId[unlinked]->Linked()) << int(unlinked);
    // Kinds are compared in slot order, so a link that moves to another slot fails here even if
    // the set of inputs is the same.
    EXPECT_EQ(g.inputKinds(kAFilter), (std::vector<int32_t>{4, 38, 3, 32, 2}));
    EXPECT_EQ(g.inputKinds(kYuv2RgbOut), (std::vector<int32_t>{15, 51, 49}));
    EXPECT_EQ(g.inputKinds(kHokan_VH), (std::vector<int32_t>{30, 4}));
    EXPECT_EQ(g.inputKinds(kYMain), (std::vector<int32_t>{34, 25}));
}

TEST(PipelineTable, NoiseReductionWithoutDetailLinksTheDetailChainButNotIntoTheMainLuminance)
{
    StandInGraph g(qlFirstLinePipeline(), {false, true, false, 4096});
    ASSERT_EQ(g.status, 0);
    EXPECT_TRUE(g.byId[kYRAPC3]->Linked());
    EXPECT_TRUE(g.byId[kCNoiseReduction1]->Linked());
    // These are the same two inputs as without noise reduction, although kYRAPC3 is linked now.
    // Detail is what adds kind 41 as a third input, as the second graph shows.
    EXPECT_EQ(g.inputKinds(kYMain), (std::vector<int32_t>{34, 25}));
    EXPECT_EQ(g.inputKinds(kYComp), (std::vector<int32_t>{15, 29, 50}));
    EXPECT_EQ(g.inputKinds(kColor), (std::vector<int32_t>{13, 14, 53}));
    StandInGraph detail(qlFirstLinePipeline(), {true, false, false, 4096});
    EXPECT_EQ(detail.inputKinds(kYMain), (std::vector<int32_t>{34, 25, 41}));
}

TEST(PipelineTable, TheReducedPathDecimatesUnlessTheRequestHasNoScale)
{
    // Scale 512 is an eighth of full size: kPreMabiki reads kind 44 and kPreWB_MakeRGBGOG reads
    // kind 45. At scale 0 kPreMabiki drops out and kPreWB_MakeRGBGOG reads kind 44 directly.
    StandInGraph g(qlFirstLinePipeline(), {false, false, true, 512});
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.inputKinds(kPreWB_MakeRGBGOG), (std::vector<int32_t>{45}));
    EXPECT_EQ(g.inputKinds(kPreMabiki), (std::vector<int32_t>{44}));
    EXPECT_FALSE(g.byId[kHokan]->Linked());
    StandInGraph unscaled(qlFirstLinePipeline(), {false, false, true, 0});
    EXPECT_EQ(unscaled.inputKinds(kPreWB_MakeRGBGOG), (std::vector<int32_t>{44}));
    EXPECT_FALSE(unscaled.byId[kPreMabiki]->Linked());
}

}  // namespace

// The assembly: each stage made by the first lookup that has a maker for it, the graph refused
// only when a stage on its road cannot be made, the stages gone in reverse order.
#include "develop/qlPipelineAssembly.h"
#include "stages/qlcMedianProc.h"
#include "stages/qlcOutputProc.h"
#include "support/StandInColourStages.h"

namespace {

// Kinds of the recording stages in the order of their destruction. It is global because the
// entries are read after the pipeline and its stages are gone, and a test must clear it before the
// part it measures.
std::vector<int32_t> g_destroyed;

// The stage at the end of the graph has to be a qlcOutputProc, so it needs a class of its own
// beside RecordingStage. Neither does any pixel work; they report success and note their kind when
// destroyed.
class RecordingOutput : public qlcOutputProc {
public:
    explicit RecordingOutput(const qlStageBuild& b) : qlcOutputProc("", 1, b.processing, 4, 1) { m_kind = 28; }
    ~RecordingOutput() override { g_destroyed.push_back(m_kind); }
    int32_t ProcessLines(int32_t, int32_t) override { return 0; }
    int32_t WriteLine(qllStream*) override { return 0; }
};

class RecordingStage : public qlcImgProc {
public:
    RecordingStage(int32_t kind, const qlStageBuild& b) : qlcImgProc("", 1, b.processing, 4, 1) { m_kind = kind; }
    ~RecordingStage() override { g_destroyed.push_back(m_kind); }
    int32_t ProcessLines(int32_t, int32_t) override { return 0; }
};

// Makes four stages and returns null for any other id, which tells the assembly that this lookup
// has no maker. Kinds 15, 51 and 49 are the inputs the table gives kYuv2RgbOut.
qlStageMaker recordingMaker(qlStageId id)
{
    switch (id) {
    case kYuv2RgbOut:
        return [](const qlStageBuild& b) -> std::unique_ptr<qlcImgProc> { return std::make_unique<RecordingOutput>(b); };
    case kColor:
        return [](const qlStageBuild& b) -> std::unique_ptr<qlcImgProc> {
            return std::make_unique<RecordingStage>(15, b);
        };
    case kYComp:
        return [](const qlStageBuild& b) -> std::unique_ptr<qlcImgProc> {
            return std::make_unique<RecordingStage>(51, b);
        };
    case kTintset:
        return [](const qlStageBuild& b) -> std::unique_ptr<qlcImgProc> {
            return std::make_unique<RecordingStage>(49, b);
        };
    default:
        return nullptr;
    }
}

qlStageBuild smallBuild()
{
    const qlcImgLayout l = layoutOf(40, 16, 4, 27, 2, 11);
    return {l, l, l, 4096, 4, nullptr};
}

TEST(PipelineAssembly, BuildsEveryStageItCanMakeAndTheGraphFromThem)
{
    qlcPipeline pipeline;
    ASSERT_EQ(pipeline.Build(standInPipeline(), nullptr, smallBuild(), {false, false, false, 4096}, false, nullptr), 0);
    // Stages that this develop does not link are built too, as kPreMabiki below shows.
    for (const qlStageEntry& s : qlFirstLinePipeline().stages) {
        ASSERT_NE(pipeline.Stage(s.id), nullptr) << s.className;
        EXPECT_EQ(pipeline.Stage(s.id)->Kind(), s.kind) << s.className;
    }
    ASSERT_NE(pipeline.Output(), nullptr);
    EXPECT_EQ(pipeline.Output()->Kind(), 28);
    EXPECT_TRUE(pipeline.Stage(kHokan)->Linked()) << "the output stage sized the windows down the graph";
    EXPECT_FALSE(pipeline.Stage(kPreMabiki)->Linked());
    auto* median = dynamic_cast<qlcCrCbMedianProc*>(pipeline.Stage(kCrCbMedian));
    ASSERT_NE(median, nullptr);
    EXPECT_EQ(median->MedianSetting(), 0) << "the chroma-median word was 0";
}

TEST(PipelineAssembly, OnlyAStageOnTheDevelopsRoadMustBeMade)
{
    // A copy of the table, so the module makers set here do not reach the shared one.
    qlPipelineTable table = qlFirstLinePipeline();
    table.moduleMakers = &recordingMaker;
    // The reduced graph has no noise reduction here: the framework lacks every colour stage it
    // needs but the four recording ones, so it is refused; nothing is left built.
    qlcPipeline refused;
    EXPECT_EQ(refused.Build(table, nullptr, smallBuild(), {false, false, true, 512}, true, nullptr), 7);
    // A refused build gives back even the stages it could make, such as the source reader.
    EXPECT_EQ(refused.Output(), nullptr);
    EXPECT_EQ(refused.Stage(kSrcStrmReader), nullptr);

    // Cleared after the refused build, so that no stage destroyed there is counted.
    g_destroyed.clear();
    {
        // The inner scope destroys the pipeline before the recorded order is compared.
        qlcPipeline stage;
        qlPipelineTable outputOnly = table;
        const qlStageLink links[] = {{kYuv2RgbOut, kColor, &qlLinkWhen::Always},
                                     {kYuv2RgbOut, kYComp, &qlLinkWhen::Always},
                                     {kYuv2RgbOut, kTintset, &qlLinkWhen::Always}};
        // With these three links as the whole full graph, the road is the output and its three
        // inputs, and recordingMaker can make all four.
        outputOnly.full = links;
        ASSERT_EQ(stage.Build(outputOnly, nullptr, smallBuild(), {false, false, false, 4096}, true, nullptr), 0);
        EXPECT_EQ(stage.Stage(kWB), nullptr) << "off the road and without a maker: not built";
        EXPECT_NE(stage.Stage(kHokan), nullptr) << "the framework's own stages are built all the same";
    }
    // Construction order is the table's: colour, tintset, ycomp, output (of these four).
    EXPECT_EQ(g_destroyed, (std::vector<int32_t>{28, 51, 49, 15}));
}

}  // namespace
