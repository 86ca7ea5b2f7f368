// The develops of lines of the EC223 module: the full-size graph over a band of the frame, and
// the reduced-size develops at scale 512 and at scales 513 to 4095. Each sets up its layouts,
// builds its graph for the develop (stages made by the module's makers, linked as the graph's
// switches say), pulls the output stage line by line into the stream with progress 7 ... 99 and
// destroys the stages in reverse order of construction on every path.
#pragma once

#include <stdint.h>

#include "develop/qlPipelineTable.h"
#include "qlEC223Driver.h"
#include "qllStream.h"

class qlcRawInfo;

namespace ec223 {

// The full-size develop of the band's rectangle (output pixels, inclusive) over the graph.
// 0, the band's partial-area flag and size set; the plane stream's status; 2 without a plane
// stream or develop region or while a stage the links need cannot be made; 96 for a rectangle
// past the frame; a stage's, the stream's or the progress callback's status.
int32_t qlDevelopLinesOn(const qlPipelineTable& graph, qlcRawInfo& raw, qlDevelopBand& band);

// The reduced develop of the request at scales 513 ... 4095 over the graph (2 at another scale);
// on success developCompleted is 1 and the request holds the size produced.
int32_t qlDevelopScaledOn(const qlPipelineTable& graph, qlcRawInfo& raw, uint8_t outputKind, qllStream* out);

// The reduced develop at scale 512 (7 at another scale) from the file's stored image.
int32_t qlDevelopAt512On(const qlPipelineTable& graph, qlcRawInfo& raw, uint8_t outputKind, qllStream* out);

}  // namespace ec223
