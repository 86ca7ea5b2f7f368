// Whether a file may be turned without decoding it: a maker's image, not RAW, and for a JPEG a
// chroma sampling whose blocks divide the image evenly.
#pragma once

#include "ihlLineTables.h"
#include "qllStream.h"

namespace ihl {

// Makes a passing object on the stream for the test; line receives the image's camera line.
bool PassesRotationTest(qllStream* source, Line* line);

}  // namespace ihl
