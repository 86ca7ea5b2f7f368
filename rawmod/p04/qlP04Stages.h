// The makers of the EC131_129 module's own stages and of those it shares with the EC119_121
// module, by stage id.
#pragma once

#include "develop/qlPipelineTable.h"

namespace p04 {

// The compact generation's for its sharpening stages; null for the framework's.
qlStageMaker qlP04StageMaker(qlStageId id);

}  // namespace p04
