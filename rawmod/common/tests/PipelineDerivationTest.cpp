// A module's stage graph derived from the EC140 graph: what it takes out, makes otherwise and
// adds, linked on stand-in stages of the kinds its table names.
#include <gtest/gtest.h>

#include "develop/qlPipelineDerivation.h"
#include "firstline/qlFirstLinePipeline.h"
#include "support/StandInGraph.h"
#include "support/TestStages.h"

using namespace rawtest;

namespace {

constexpr qlStageId kSpare = qlStageId(kFirstModuleStage);

// A condition of a module's own: the request asks for a scale above half size.
const qlLinkCondition kAboveHalf = {"above half size",
                                    [](const qlPipelineConditions& c) { return c.requestScale > 2048; }};

bool touches(std::span<const qlStageLink> links, qlStageId id)
{
    for (const qlStageLink& l : links)
        if (l.consumer == id || l.input == id)
            return true;
    return false;
}

TEST(PipelineDerivation, ARemovedStageTakesEveryLinkThatTouchesItAlong)
{
    const qlStageId gone[] = {kAAPC};
    const qlDerivedPipeline derived(qlFirstLinePipeline(), {gone});
    const qlPipelineTable& t = derived.table();
    EXPECT_EQ(t.stages.size(), qlFirstLinePipeline().stages.size() - 1);
    for (const qlStageEntry& s : t.stages)
        EXPECT_NE(s.id, kAAPC);
    EXPECT_FALSE(touches(t.full, kAAPC));
    EXPECT_FALSE(touches(t.reduced, kAAPC));
    // Every other link of the base is kept, in its order.
    size_t kept = 0;
    for (const qlStageLink& l : qlFirstLinePipeline().full)
        if (l.consumer != kAAPC && l.input != kAAPC) {
            ASSERT_LT(kept, t.full.size());
            EXPECT_EQ(t.full[kept].consumer, l.consumer);
            EXPECT_EQ(t.full[kept].input, l.input);
            ++kept;
        }
    EXPECT_EQ(kept, t.full.size());
    StandInGraph g(t, {false, false, false, 4096});
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(g.inputKinds(kYApcGain), (std::vector<int32_t>{34, 19, 20, 23})) << "three detail inputs, not four";
}

TEST(PipelineDerivation, ReplacedAndAddedStagesAndLinksUnderAModulesOwnCondition)
{
    const qlStageEntry replaced[] = {{kHpaiNotch, "qlcModuleNotch", 37, 3, 1}};
    const qlLinkRemoval unlinked[] = {{kRAPC, kHpaiNotch}};
    const qlStageEntry added[] = {{kSpare, "qlcSpareProc", 70, 1, 1}};
    const qlStageLink addedFull[] = {{kSpare, kWB, &qlLinkWhen::Always}, {kRAPC, kSpare, &kAboveHalf}};
    qlPipelineChanges changes;
    changes.replacedStages = replaced;
    changes.removedFull = unlinked;
    changes.addedStages = added;
    changes.addedFull = addedFull;
    const qlDerivedPipeline derived(qlFirstLinePipeline(), changes);
    const qlPipelineTable& t = derived.table();
    ASSERT_EQ(t.stages.size(), qlFirstLinePipeline().stages.size() + 1);
    EXPECT_EQ(t.stages.back().id, kSpare) << "added stages are built after the base's";
    for (const qlStageEntry& s : t.stages)
        if (s.id == kHpaiNotch)
            EXPECT_STREQ(s.className, "qlcModuleNotch");
    EXPECT_EQ(t.output, kYuv2RgbOut);
    EXPECT_EQ(t.reduced.size(), qlFirstLinePipeline().reduced.size()) << "the reduced graph was not touched";

    StandInGraph full(t, {false, false, false, 4096});
    ASSERT_EQ(full.status, 0);
    // The removed link gave up RAPC's first slot; the added one takes the next free slot.
    EXPECT_EQ(full.inputKinds(kRAPC), (std::vector<int32_t>{24, 70}));
    EXPECT_EQ(full.inputKinds(kY2BC_BcGain), (std::vector<int32_t>{37, 13})) << "the notch's other links stay";
    StandInGraph half(t, {false, false, false, 2048});
    EXPECT_EQ(half.inputKinds(kRAPC), (std::vector<int32_t>{24})) << "the module's condition does not hold";
    EXPECT_STREQ(kAboveHalf.name, "above half size");
}

}  // namespace
