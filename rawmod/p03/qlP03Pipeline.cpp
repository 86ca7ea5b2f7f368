#include "qlP03Pipeline.h"

#include "develop/qlPipelineDerivation.h"
#include "firstline/qlFirstLinePipeline.h"
#include "qlP03Stages.h"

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
    // The chroma median runs this generation's routine; the colour matrix takes its effect-4
    // block from the camera table; the chroma suppression, the colour processing, the luminance
    // mixing and compensation are the generation's own; 8-bit develops add their sharpening in
    // whole 8-bit steps.
    static const qlStageEntry replaced[] = {{kCrCbMedian, "qlcCrCbMedianProc", 16, 3, 2},
                                            {kMatrix, "qlcMatrixProc", 14, 1, 3},
                                            {kCSup, "qlcCSupProc", 13, 1, 3},
                                            {kColor, "qlcColorProcs", 15, 1, 3},
                                            {kRamen2YMix, "qlcRamen2YMixProcs", 34, 1, 4},
                                            {kYMain, "qlcYMainProcs", 29, 1, 2},
                                            {kYComp, "qlcYCompProcs", 51, 1, 2}};
    static const qlDerivedPipeline derived(qlFirstLinePipeline(), [] {
        qlPipelineChanges c;
        c.removedStages = removed;
        c.replacedStages = replaced;
        c.moduleMakers = &p03::qlP03StageMaker;
        c.removedFull = oldVapcInputs;
        c.addedFull = newVapcInputs;
        return c;
    }());
    return derived.table();
}
