// The develop of lines on several threads. The output lines are cut into bands; the calling
// thread writes them out in line order, each band developed by another thread's own lines
// ahead of it, or by the calling thread's lines when no other thread has taken it. Every band
// starts far enough above its first line for the lines it writes to be exactly those of a
// develop on one thread, so what reaches the stream is the same, call by call.
#pragma once

#include <stdint.h>

#include <functional>

#include "develop/qlBandBoard.h"
#include "develop/qlBandRoad.h"
#include "develop/qlDevelopGeometry.h"
#include "develop/qlPipelineAssembly.h"
#include "qllStream.h"

// Develops the lines top ... bottom of the road into work (neither opened nor closed here) on
// up to threads threads, the calling thread among them, with progress before every line after
// the first. A thread whose lines cannot be had or made leaves its band to the others; when the
// calling thread's own line lacks memory, the other threads are stopped, its lines are rebuilt
// and the develop goes on alone. Only a failure of the calling thread's lines, a write or a
// report ends the develop, with that status.
int32_t qlDevelopBands(qlBandRoad& road, int32_t top, int32_t bottom, int32_t threads, qlLineReports& progress,
                       qllStream* work);

// Opens work for writing, runs write and closes work after it: the open and the close a
// develop's lines come between. The first failing status.
int32_t qlWriteOpened(qllStream* work, const std::function<int32_t()>& write);

// Develops the output lines g.output.top ... bottom into work (an open stream) with progress to
// out. first is the develop's pipeline, built from
// recipe, which must run in bands (qlcPipeline::RunsInBands); up to threads - 1 other threads
// build theirs from recipe on views of their own of the decoded plane (recipe.build.plane, a
// memory stream).
int32_t qlPullLinesInBands(qlcPipeline& first, const qlPipelineRecipe& recipe, const qlDevelopGeometry& g,
                           int32_t threads, qllStream* work, const qllStream* out);
