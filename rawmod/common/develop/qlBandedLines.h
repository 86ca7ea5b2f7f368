// The develop of lines on several threads. The output lines are cut into bands; the calling
// thread writes them out in line order, each band developed by another thread's own pipeline
// ahead of it, or by the calling thread's pipeline when no other thread has taken it. Every band
// starts far enough above its first line for the lines it writes to be exactly those of a
// develop on one thread, so what reaches the stream is the same, call by call.
#pragma once

#include <stdint.h>

#include "develop/qlBandBoard.h"
#include "develop/qlDevelopGeometry.h"
#include "develop/qlPipelineAssembly.h"
#include "qllStream.h"

// Develops the output lines g.output.top ... bottom into work (opened and closed here, as a
// develop on one thread does) with progress to out. first is the develop's pipeline, built from
// recipe, which must run in bands (qlcPipeline::RunsInBands); up to threads - 1 other threads
// build theirs from recipe on views of their own of the decoded plane (recipe.build.plane, a
// memory stream). A thread that cannot build or develop leaves its band to the others; when the
// calling thread's own line lacks memory, the other threads are stopped and the develop goes on
// alone. Only a failure of the calling thread's lines, a write or a report ends the develop,
// with that status.
int32_t qlPullLinesInBands(qlcPipeline& first, const qlPipelineRecipe& recipe, const qlDevelopGeometry& g,
                           int32_t threads, qllStream* work, const qllStream* out);
