#include "qlEC137Pipeline.h"

#include "develop/qlPipelineDerivation.h"
#include "qlEC140Pipeline.h"

const qlPipelineTable& qlEC137Pipeline()
{
    // Its luminance detail is the horizontal, vertical and third aperture stages alone.
    static const qlStageId removed[] = {kAAPC};
    static const qlDerivedPipeline derived(qlEC140Pipeline(), [] {
        qlPipelineChanges c;
        c.removedStages = removed;
        return c;
    }());
    return derived.table();
}
