/*
 * Derives the stage graph on the first call and keeps it for later ones.
 */
#include "qlEC139Pipeline.h"

#include "develop/qlPipelineDerivation.h"
#include "qlEC140Pipeline.h"

const qlPipelineTable& qlEC139Pipeline()
{
    // Static, so the captureless lambda below can name it.
    static const qlStageId removed[] = {kAAPC};
    static const qlDerivedPipeline derived(qlEC140Pipeline(), [] {
        qlPipelineChanges c;
        c.removedStages = removed;
        return c;
    }());
    return derived.table();
}
