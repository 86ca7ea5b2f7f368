// The stage graph of the module: the reference graph with its own stage family in the places of
// the reference stages of the same roles and without the stages the family has no place for;
// the framework's source reader, horizontal filter and reduced-path interpolation, and this
// module's versions of the green paths, the chroma median and the reduced-path stages.
#pragma once

#include "develop/qlPipelineTable.h"

namespace p02 {

const qlPipelineTable& qlP02Pipeline();

}  // namespace p02
