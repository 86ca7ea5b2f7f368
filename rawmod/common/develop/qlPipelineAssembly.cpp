/*
 * Turns a table of stages and links into a graph of stage objects. Build clears the former graph
 * and calls Assemble, which constructs the stages, links them and hands the RAW object to the
 * output stage; a failure clears the graph again. m_built owns the stages, while m_byId and
 * m_output only point at them and are reset in Destroy. The queries on bands, settling lines and
 * buffers count linked stages alone, so they need a successful Build first.
 */
#include "develop/qlPipelineAssembly.h"

#include <algorithm>
#include <new>

#include "qlRawModStatus.h"
#include "stages/qlcMedianProc.h"
#include "stages/qlcOutputProc.h"

namespace {

qlStageMaker makerOf(qlStageId id, const qlPipelineTable& table, qlStageMakerLookup colourMakers)
{
    if (table.moduleMakersOnly)
        return table.moduleMakers ? table.moduleMakers(id) : nullptr;
    // The first lookup with an answer wins, so a module's maker hides a colour, detail or
    // framework maker of the same id. A null lookup is skipped.
    for (qlStageMakerLookup lookup : {table.moduleMakers, colourMakers, &qlDetailStageMaker, &qlFrameworkStageMaker})
        if (lookup)
            if (qlStageMaker make = lookup(id))
                return make;
    return nullptr;
}

// The stages the conditions' links touch, and the output stage: the ones the develop needs.
std::array<bool, kMaxStages> neededStages(const qlPipelineTable& table, const qlPipelineConditions& conditions)
{
    std::array<bool, kMaxStages> needed{};
    needed[table.output] = true;
    // Only links whose condition holds count, so a stage reached by no such link may lack a maker
    // without failing the develop.
    for (const qlStageLink& link : conditions.reduced ? table.reduced : table.full)
        if (qlLinkHolds(link.when, conditions)) {
            needed[link.consumer] = true;
            needed[link.input] = true;
        }
    return needed;
}

}  // namespace

qlcPipeline::~qlcPipeline()
{
    Destroy();
}

void qlcPipeline::Destroy()
{
    m_output = nullptr;
    m_byId.fill(nullptr);
    // Clearing a vector promises no order of destruction; popping from the back makes the stage
    // built last go first.
    while (!m_built.empty())
        m_built.pop_back();
}

int32_t qlcPipeline::Build(const qlPipelineTable& table, qlStageMakerLookup colourMakers, const qlStageBuild& build,
                           const qlPipelineConditions& conditions, bool chromaMedian, qlcRawInfo* raw)
{
    Destroy();
    const int32_t s = Assemble(table, colourMakers, build, conditions, chromaMedian, raw);
    // A graph that cannot be completed is not kept half made.
    if (s)
        Destroy();
    return s;
}

int32_t qlcPipeline::Build(const qlPipelineRecipe& recipe)
{
    if (!recipe.table)
        return QL_RAW_UNSUPPORTED;
    if (const int32_t s =
            Build(*recipe.table, recipe.colourMakers, recipe.build, recipe.conditions, recipe.chromaMedian, recipe.raw))
        return s;
    // The graph is already built and linked here, so a refusal by the module's own step has to
    // take it down explicitly.
    if (const int32_t s = recipe.finish ? recipe.finish(*this, recipe.raw) : 0) {
        Destroy();
        return s;
    }
    return 0;
}

// Stages off the road are built but never linked; they take no part in the lines.
bool qlcPipeline::RunsInBands() const
{
    // After a failed Build the list is empty, and all_of over an empty list would answer true.
    if (!m_output)
        return false;
    return std::all_of(m_built.begin(), m_built.end(), [](const std::unique_ptr<qlcImgProc>& stage) {
        return !stage->Linked() || (stage->RunsInCopies() && stage->Scale() == qlcImgProc::kFullScale);
    });
}

int32_t qlcPipeline::LinesToSettle() const
{
    // The largest need covers the others: linked stages that ask for 2, 5 and 3 lines give 5, not
    // 10. No linked stage gives 0.
    int32_t lines = 0;
    for (const std::unique_ptr<qlcImgProc>& stage : m_built)
        if (stage->Linked())
            lines = std::max(lines, stage->LinesToSettle());
    return lines;
}

int32_t qlcPipeline::HaveBuffers()
{
    for (const std::unique_ptr<qlcImgProc>& stage : m_built)
        if (stage->Linked())
            if (const int32_t s = stage->AllocBuffers())
                return s;
    return 0;
}

int32_t qlcPipeline::Assemble(const qlPipelineTable& table, qlStageMakerLookup colourMakers, const qlStageBuild& build,
                              const qlPipelineConditions& conditions, bool chromaMedian, qlcRawInfo* raw)
{
    const std::array<bool, kMaxStages> needed = neededStages(table, conditions);
    try {
        m_built.reserve(table.stages.size());
        for (const qlStageEntry& entry : table.stages) {
            // The id indexes needed and m_byId, both kMaxStages long, so a larger one must stop
            // here.
            if (entry.id >= kMaxStages)
                return QL_RAW_UNSUPPORTED;
            const qlStageMaker make = makerOf(entry.id, table, colourMakers);
            if (!make) {
                // Stages off this develop's road are constructed only when they can be.
                if (needed[entry.id])
                    return table.missingStageStatus;
                continue;
            }
            std::unique_ptr<qlcImgProc> stage = make(build);
            if (!stage)
                return QL_RAW_NO_MEMORY;
            m_byId[entry.id] = stage.get();
            m_built.push_back(std::move(stage));
        }
    } catch (const std::bad_alloc&) {
        return QL_RAW_NO_MEMORY;
    }
    if (auto* median = dynamic_cast<qlcCrCbMedianProc*>(Stage(kCrCbMedian)); median && !chromaMedian)
        median->SetMedianSetting(0);
    // The cast gives null both when the output stage was not built and when it is of another
    // class; either way the develop is refused.
    m_output = dynamic_cast<qlcOutputProc*>(Stage(table.output));
    if (!m_output)
        return QL_RAW_UNSUPPORTED;
    if (const int32_t s = qlLinkPipeline(table, m_byId, conditions))
        return s;
    m_output->AttachRawInfo(raw);
    return 0;
}
