// The stage graph of the EC131_129 module: the first line's graph with the vertical aperture stage
// reading the notch stage first, and the colour matrix, chroma suppression, luminance mixing and
// luminance composition of this module and its generation.
#pragma once

#include "develop/qlPipelineTable.h"

const qlPipelineTable& qlP04Pipeline();
