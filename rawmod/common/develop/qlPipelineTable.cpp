/*
 * Defines the framework's link conditions and connects constructed stages along the links whose
 * conditions hold. The first failure ends the linking and leaves earlier links in place, so the
 * caller has to discard the graph.
 */
#include "develop/qlPipelineTable.h"

#include "qlRawModStatus.h"
#include "stages/qlcImgProc.h"

namespace qlLinkWhen {

const qlLinkCondition Always = {"always", [](const qlPipelineConditions&) { return true; }};
const qlLinkCondition Detail = {"detail", [](const qlPipelineConditions& c) { return c.detail; }};
const qlLinkCondition NoiseReduction = {"noise reduction",
                                        [](const qlPipelineConditions& c) { return c.noiseReduction; }};
const qlLinkCondition DetailOrNoiseReduction = {
    "detail or noise reduction", [](const qlPipelineConditions& c) { return c.detail || c.noiseReduction; }};
const qlLinkCondition ScaleNonZero = {"scale not 0", [](const qlPipelineConditions& c) { return c.requestScale != 0; }};
// The exact opposite of ScaleNonZero: of two links under this pair, one is taken for any request.
const qlLinkCondition ScaleZero = {"scale 0", [](const qlPipelineConditions& c) { return c.requestScale == 0; }};

}  // namespace qlLinkWhen

bool qlLinkHolds(const qlLinkCondition* when, const qlPipelineConditions& c)
{
    return !when || when->holds(c);
}

int32_t qlLinkPipeline(const qlPipelineTable& table, std::span<qlcImgProc* const> stages,
                       const qlPipelineConditions& conditions)
{
    for (const qlStageLink& link : conditions.reduced ? table.reduced : table.full) {
        if (!qlLinkHolds(link.when, conditions))
            continue;
        qlcImgProc* consumer = link.consumer < stages.size() ? stages[link.consumer] : nullptr;
        qlcImgProc* input = link.input < stages.size() ? stages[link.input] : nullptr;
        // Also catches a link to a stage that has no entry in the table, which the maker check of
        // the assembly does not see.
        if (!consumer || !input)
            return QL_RAW_MISSING;
        // Inputs are added in table order, so moving rows of one consumer changes its slots.
        if (const int32_t s = consumer->AddInput(input))
            return s;
    }
    return 0;
}
