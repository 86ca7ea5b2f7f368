// A module's stage graph made from another module's: the base table with stages taken out
// (with every link that touches them), stages made by another class, links taken out, and
// stages and links added. Modules of one line differ from each other by a few stages, so each
// names only those and follows the base in everything else.
#pragma once

#include <span>
#include <vector>

#include "develop/qlPipelineTable.h"

// A link of the base table that a derived table does not take, whatever its condition.
struct qlLinkRemoval {
    qlStageId consumer;
    qlStageId input;
};

struct qlPipelineChanges {
    std::span<const qlStageId> removedStages;
    // A stage of the base built by another class (its id stays, so its links stay); its maker
    // comes from the module's makers.
    std::span<const qlStageEntry> replacedStages;
    std::span<const qlLinkRemoval> removedFull;
    std::span<const qlLinkRemoval> removedReduced;
    // Added stages are built after the base's; added links follow the base's, so an added
    // input takes the consumer's next slot.
    std::span<const qlStageEntry> addedStages;
    std::span<const qlStageLink> addedFull;
    std::span<const qlStageLink> addedReduced;
    // The module's own makers (asked before the framework's); null keeps the base's.
    qlStageMakerLookup moduleMakers = nullptr;
};

// Owns the rows of a derived table; table() stays valid as long as the object lives.
class qlDerivedPipeline {
public:
    qlDerivedPipeline(const qlPipelineTable& base, const qlPipelineChanges& changes);
    qlDerivedPipeline(const qlDerivedPipeline&) = delete;
    qlDerivedPipeline& operator=(const qlDerivedPipeline&) = delete;

    const qlPipelineTable& table() const { return m_table; }

private:
    std::vector<qlStageEntry> m_stages;
    std::vector<qlStageLink> m_full;
    std::vector<qlStageLink> m_reduced;
    qlPipelineTable m_table;
};
