/*
 * Builds a new pipeline table from a base table and a set of changes. The constructor filters and
 * replaces the base's stages, appends the added ones, lets deriveLinks do the like for the full
 * and the reduced links, and then points m_table at the resulting vectors. The base's output id
 * and missing-stage status carry over unchanged.
 */
#include "develop/qlPipelineDerivation.h"

#include <algorithm>

namespace {

bool removed(std::span<const qlStageId> stages, qlStageId id)
{
    return std::find(stages.begin(), stages.end(), id) != stages.end();
}

std::vector<qlStageLink> deriveLinks(std::span<const qlStageLink> base, std::span<const qlStageId> removedStages,
                                     std::span<const qlLinkRemoval> removedLinks, std::span<const qlStageLink> added)
{
    std::vector<qlStageLink> links;
    for (const qlStageLink& link : base) {
        if (removed(removedStages, link.consumer) || removed(removedStages, link.input))
            continue;
        // The condition is not compared, so one removal drops every base link between the two
        // stages. Later inputs of that consumer move up a slot.
        const bool dropped = std::any_of(removedLinks.begin(), removedLinks.end(), [&link](const qlLinkRemoval& r) {
            return r.consumer == link.consumer && r.input == link.input;
        });
        if (!dropped)
            links.push_back(link);
    }
    // Added links are not checked against the removed stages, so a stage taken out and added again
    // can be linked anew.
    links.insert(links.end(), added.begin(), added.end());
    return links;
}

}  // namespace

qlDerivedPipeline::qlDerivedPipeline(const qlPipelineTable& base, const qlPipelineChanges& changes)
{
    for (const qlStageEntry& stage : base.stages) {
        if (removed(changes.removedStages, stage.id))
            continue;
        // The replacement takes the base entry's position, which keeps the construction order.
        const auto replacement = std::find_if(changes.replacedStages.begin(), changes.replacedStages.end(),
                                              [&stage](const qlStageEntry& r) { return r.id == stage.id; });
        m_stages.push_back(replacement != changes.replacedStages.end() ? *replacement : stage);
    }
    m_stages.insert(m_stages.end(), changes.addedStages.begin(), changes.addedStages.end());
    m_full = deriveLinks(base.full, changes.removedStages, changes.removedFull, changes.addedFull);
    m_reduced = deriveLinks(base.reduced, changes.removedStages, changes.removedReduced, changes.addedReduced);
    // The spans view the member vectors, so they are set once these have their final size; a later
    // insertion could leave them dangling.
    m_table = {m_stages,
               m_full,
               m_reduced,
               base.output,
               changes.moduleMakers ? changes.moduleMakers : base.moduleMakers,
               base.moduleMakersOnly,
               base.missingStageStatus};
}
