// The detail stages as the pipelines build them: on the processing layout with 32-bit samples,
// the reduced-size white balance also told the develop's working scale.
#include "detail/qlcAAPC_Procs.h"
#include "detail/qlcCNoiseReduction1Proc.h"
#include "detail/qlcCNoiseReduction2Proc.h"
#include "detail/qlcHAPC_Procs.h"
#include "detail/qlcPreAPCProcs.h"
#include "detail/qlcPreWB_MakeRGBGOGProcs.h"
#include "detail/qlcPreY2BC_BcGainProcs.h"
#include "detail/qlcRAPC_Procs.h"
#include "detail/qlcVAPC_Procs.h"
#include "detail/qlcY2BC_BcGainProcs.h"
#include "detail/qlcYGAPC2_Procs.h"
#include "detail/qlcYGAPC_Procs.h"
#include "detail/qlcYNoiseReductionProc.h"
#include "detail/qlcYRAPC2_Procs.h"
#include "detail/qlcYRAPC3_Procs.h"
#include "detail/qlcYRAPC_Procs.h"
#include "develop/qlStageMakers.h"

namespace {

// Pairs a stage id with the address of a function template instantiated for that stage's class, so
// a row needs the class's full header included above. The id and the class in a row must belong
// together: both are plain names to the compiler, and a mismatched pair would still build. Being
// constexpr, the table is ready before any dynamic initialisation runs.
constexpr qlStageMakerEntry kMakers[] = {
    {kY2BC_BcGain, &qlOnProcessing<qlcY2BC_BcGainProcs>},
    {kHAPC, &qlOnProcessing<qlcHAPC_Procs>},
    {kRAPC, &qlOnProcessing<qlcRAPC_Procs>},
    {kAAPC, &qlOnProcessing<qlcAAPC_Procs>},
    {kVAPC, &qlOnProcessing<qlcVAPC_Procs>},
    {kYRAPC, &qlOnProcessing<qlcYRAPC_Procs>},
    {kYRAPC2, &qlOnProcessing<qlcYRAPC2_Procs>},
    {kYRAPC3, &qlOnProcessing<qlcYRAPC3_Procs>},
    {kYGAPC, &qlOnProcessing<qlcYGAPC_Procs>},
    {kYGAPC2, &qlOnProcessing<qlcYGAPC2_Procs>},
    {kYNoiseReduction, &qlOnProcessing<qlcYNoiseReductionProc>},
    {kCNoiseReduction1, &qlOnProcessing<qlcCNoiseReduction1Proc>},
    {kCNoiseReduction2, &qlOnProcessing<qlcCNoiseReduction2Proc>},
    {kPreWB_MakeRGBGOG, &qlReducedWhiteBalance<qlcPreWB_MakeRGBGOGProcs>},
    {kPreY2BC_BcGain, &qlOnProcessing<qlcPreY2BC_BcGainProcs>},
    {kPreAPC, &qlOnProcessing<qlcPreAPCProcs>},
};

}  // namespace

// Only looks the maker up and constructs no stage itself; for kHAPC the matching row holds
// qlOnProcessing<qlcHAPC_Procs>.
qlStageMaker qlDetailStageMaker(qlStageId id)
{
    // The array goes in whole, with neither a count nor an end-marking row.
    return qlFindStageMaker(kMakers, id);
}
