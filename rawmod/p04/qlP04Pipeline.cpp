/*
 * Derives the module's stage graph from the first line's, once, on the first call, and returns the
 * same table afterwards.
 */
#include "qlP04Pipeline.h"

#include "develop/qlPipelineDerivation.h"
#include "firstline/qlFirstLinePipeline.h"
#include "qlP04Stages.h"

const qlPipelineTable& qlP04Pipeline()
{
    // The vertical aperture stage's inputs, in their new order.
    static const qlLinkRemoval oldVapcInputs[] = {{kVAPC, kRamen2YMix}, {kVAPC, kY2BC_BcGain}};
    // Both old links are removed and then added again behind the notch link, because the order of
    // the links is the order of the inputs.
    static const qlStageLink newVapcInputs[] = {
        {kVAPC, kHpaiNotch, &qlLinkWhen::Always},
        {kVAPC, kRamen2YMix, &qlLinkWhen::Always},
        {kVAPC, kY2BC_BcGain, &qlLinkWhen::Always},
    };
    // The numbers have to agree with the stage classes: the matrix stage sets kind 14 and hands 1
    // and 3 to its base.
    static const qlStageEntry replaced[] = {{kMatrix, "qlcMatrixProc", 14, 1, 3},
                                            {kCSup, "qlcCSupProc", 13, 1, 3},
                                            {kRamen2YMix, "qlcRamen2YMixProcs", 34, 1, 4},
                                            {kYComp, "qlcYCompProcs", 51, 1, 2}};
    static const qlDerivedPipeline derived(qlFirstLinePipeline(), [] {
        qlPipelineChanges c;
        c.replacedStages = replaced;
        c.moduleMakers = &p04::qlP04StageMaker;
        c.removedFull = oldVapcInputs;
        c.addedFull = newVapcInputs;
        return c;
    }());
    return derived.table();
}
