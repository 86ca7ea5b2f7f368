/*
 * A constant table pairs four stage ids with the makers of this generation's classes, and the one
 * lookup function searches it by id.
 */
#include "qlCompactStageMakers.h"

#include "develop/qlStageMakers.h"
#include "qlCompactApertureStages.h"

namespace {

constexpr qlStageMakerEntry kMakers[] = {
    {kHAPC, &qlOnProcessing<qlcHAPC_ProcsCompact>},
    {kRAPC, &qlOnProcessing<qlcRAPC_ProcsCompact>},
    {kVAPC, &qlOnProcessing<qlcVAPC_ProcsCompact>},
    {kY2BC_BcGain, &qlOnProcessing<qlcY2BC_BcGainProcsCompact>},
};

}  // namespace

qlStageMaker qlCompactStageMaker(qlStageId id)
{
    return qlFindStageMaker(kMakers, id);
}
