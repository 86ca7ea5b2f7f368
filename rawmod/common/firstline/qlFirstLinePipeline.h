// The first line's stage graph: every framework stage, in the order its modules build them,
// and the links of its full and reduced-size pipelines.
#pragma once

#include "develop/qlPipelineTable.h"

const qlPipelineTable& qlFirstLinePipeline();
// The same graph without the A-filter aperture stage, so that the sharpening gain combines the
// horizontal, wide and vertical details alone: the graph of the modules that build no such
// stage (their codecs say so with qlCodecSwitches::withoutAFilterDetail).
const qlPipelineTable& qlFirstLinePipelineWithoutAFilterAperture();
