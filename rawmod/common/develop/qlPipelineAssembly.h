// The stage graph of one develop: every stage of the module's table that has a maker,
// constructed in table order, linked along the links the develop's conditions take, and
// destroyed in reverse order of construction.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "develop/qlPipelineTable.h"
#include "develop/qlStageMakers.h"

class qlcImgProc;
class qlcOutputProc;
class qlcRawInfo;
class qlcPipeline;

// What a pipeline is built from, kept together so that each thread of a develop in bands can
// build a pipeline of its own.
struct qlPipelineRecipe {
    const qlPipelineTable* table;
    qlStageMakerLookup colourMakers;
    qlStageBuild build;
    qlPipelineConditions conditions;
    bool chromaMedian;
    qlcRawInfo* raw;
    // What a module does to every pipeline once it is built, before its first line (null: none).
    int32_t (*finish)(qlcPipeline& pipeline, qlcRawInfo* raw);
};

class qlcPipeline {
public:
    qlcPipeline() = default;
    ~qlcPipeline();
    qlcPipeline(const qlcPipeline&) = delete;
    qlcPipeline& operator=(const qlcPipeline&) = delete;

    // Builds and links the graph, then hands the RAW object to every linked stage. 7 when a
    // stage the graph needs has no maker or the output stage cannot write lines, 3 without
    // memory, or the first refusal of a link.
    int32_t Build(const qlPipelineTable& table, qlStageMakerLookup colourMakers, const qlStageBuild& build,
                  const qlPipelineConditions& conditions, bool chromaMedian, qlcRawInfo* raw);
    int32_t Build(const qlPipelineRecipe& recipe);

    // Whether copies of this graph may develop bands of lines at once: every stage on the road
    // has its own lines (no shared cache) at the output's scale.
    bool RunsInBands() const;
    // The lines a copy started inside the develop must run before its lines are those of one
    // started at the develop's top.
    int32_t LinesToSettle() const;
    // Has the line buffers of every stage on the road, which its first start would otherwise
    // have, so that a develop can hold the memory its lines need before other threads ask for
    // theirs. 3 when they cannot all be had.
    int32_t HaveBuffers();

    qlcOutputProc* Output() const { return m_output; }
    qlcImgProc* Stage(qlStageId id) const { return id < m_byId.size() ? m_byId[id] : nullptr; }

private:
    int32_t Assemble(const qlPipelineTable& table, qlStageMakerLookup colourMakers, const qlStageBuild& build,
                     const qlPipelineConditions& conditions, bool chromaMedian, qlcRawInfo* raw);
    void Destroy();

    std::vector<std::unique_ptr<qlcImgProc>> m_built;  // in construction order
    std::array<qlcImgProc*, kMaxStages> m_byId{};
    qlcOutputProc* m_output = nullptr;
};
