// The stage graph of the EC119_121 module: the first line's graph without its noise-reduction and
// luminance-detail stages (the switches that would link them are always 0 in this module), and
// with the vertical aperture stage reading the notch stage first; its chroma median is its own.
#pragma once

#include "develop/qlPipelineTable.h"

const qlPipelineTable& qlP03Pipeline();
