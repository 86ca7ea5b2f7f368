// How the EC223 module makes the stages of its graphs: one row a stage id in
// qlEC223StageMakers.cpp, naming the framework's maker of the stage's constructor shape
// (develop/qlStageMakers.h) for the stage's class.
// The module's own detectors, noise reductions, jaggy family and wide chroma filters have rows
// naming their kind, by which their makers know them (extra/qlEC223ExtraStageMakers.h).
// A stage of a graph with no row is not built; a develop whose links reach it answers
// kStageNotBuilt (qlEC223Graph.h), and qlEC223MissingStages names it.
#pragma once

#include <vector>

#include "develop/qlStageMakers.h"

namespace ec223 {

// The maker of a stage id, or null while the module has none.
qlStageMaker qlEC223StageMaker(qlStageId id);

// The classes of the graph's stages that have no maker, in the graph's order.
std::vector<const char*> qlEC223MissingStages(const qlPipelineTable& graph);

}  // namespace ec223
