// The EC140 module's stage graph: every framework stage, in the order the module builds them,
// and the links of its full and reduced-size pipelines.
#pragma once

#include "develop/qlPipelineTable.h"

const qlPipelineTable& qlEC140Pipeline();
