// The EC137 module's stage graph: the EC140 graph without the A-filter aperture stage.
#pragma once

#include "develop/qlPipelineTable.h"

const qlPipelineTable& qlEC137Pipeline();
