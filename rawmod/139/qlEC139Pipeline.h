// The EC139 module's stage graph: the EC140 graph without the A-filter aperture-correction stage,
// so the sharpening gain combines the horizontal, wide and vertical details alone.
#pragma once

#include "develop/qlPipelineTable.h"

const qlPipelineTable& qlEC139Pipeline();
