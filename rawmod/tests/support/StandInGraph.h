// Stand-ins of every stage of a pipeline table, by id, linked for the given conditions: what the
// graph tests look at is which stages are linked and in what order their inputs come.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "develop/qlPipelineTable.h"
#include "support/TestStages.h"

namespace rawtest {

struct StandInGraph {
    StandInGraph(const qlPipelineTable& t, const qlPipelineConditions& c)
    {
        const qlcImgLayout l = layoutOf(16, 16, 0, 11);
        for (const qlStageEntry& s : t.stages) {
            owned.push_back(std::make_unique<FunctionStage>(s.kind, l, [](int, int) { return 0; }, s.planes));
            byId[s.id] = owned.back().get();
        }
        status = qlLinkPipeline(t, byId, c);
        if (byId[t.output])
            byId[t.output]->AttachRawInfo(nullptr);
    }
    int linked() const
    {
        int n = 0;
        for (const auto& s : owned)
            n += s->Linked();
        return n;
    }
    std::vector<int32_t> inputKinds(qlStageId id) const
    {
        std::vector<int32_t> kinds;
        for (int k = 0; k < 10 && byId[id]->Input(k); ++k)
            kinds.push_back(byId[id]->Input(k)->Kind());
        return kinds;
    }
    std::vector<std::unique_ptr<FunctionStage>> owned;
    std::array<qlcImgProc*, kMaxStages> byId{};
    int32_t status;
};

}  // namespace rawtest
