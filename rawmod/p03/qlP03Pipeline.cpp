#include "qlP03Pipeline.h"

#include "develop/qlPipelineDerivation.h"
#include "qlEC140Pipeline.h"

const qlPipelineTable& qlP03Pipeline()
{
    static const qlStageId removed[] = {kCNoiseReduction1, kCNoiseReduction2, kYNoiseReduction, kYRAPC,
                                        kYRAPC2,           kYRAPC3,           kYGAPC,           kYGAPC2};
    // The vertical aperture stage's inputs, in their new order.
    static const qlLinkRemoval oldVapcInputs[] = {{kVAPC, kRamen2YMix}, {kVAPC, kY2BC_BcGain}};
    static const qlStageLink newVapcInputs[] = {
        {kVAPC, kHpaiNotch, &qlLinkWhen::Always},
        {kVAPC, kRamen2YMix, &qlLinkWhen::Always},
        {kVAPC, kY2BC_BcGain, &qlLinkWhen::Always},
    };
    static const qlDerivedPipeline derived(qlEC140Pipeline(), [] {
        qlPipelineChanges c;
        c.removedStages = removed;
        c.removedFull = oldVapcInputs;
        c.addedFull = newVapcInputs;
        return c;
    }());
    return derived.table();
}
