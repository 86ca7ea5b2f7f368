// The makers of the compact generation's own stages by stage id, for a module of the
// generation to name among its graph's makers (the stages keep the reference graph's entries).
#pragma once

#include "develop/qlPipelineTable.h"

// The maker of a stage the generation makes its own (the sharpening front end); null otherwise.
qlStageMaker qlCompactStageMaker(qlStageId id);

