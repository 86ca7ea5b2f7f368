// How the stages of a develop are made: one maker per stage id, taking from the develop's
// geometry the arguments its constructor needs. The framework's stages have their makers here,
// the colour stages theirs in colour/, and a module that adds stages names its own maker lookup
// in its pipeline table. A stage without a maker is simply not built; a develop whose graph
// needs it answers 7.
#pragma once

#include <stdint.h>

#include <memory>

#include "develop/qlPipelineTable.h"
#include "qlcImgLayout.h"
#include "qllStream.h"

class qlcImgProc;

// Everything a stage constructor of the pipelines may take.
struct qlStageBuild {
    qlcImgLayout processing;  // M: the layout every stage of the graph works on
    qlcImgLayout output;      // A: the columns and lines that are written out
    qlcImgLayout sensor;      // the sensor record of the develop information, unscaled
    int32_t scale;            // S, the working scale in 1/4096
    uint8_t outputKind;       // 4 or 0x87: 8-bit RGB, 7: 16-bit RGB
    qllStream* plane;         // the decoded sensor plane
};

// The maker of a stage of the framework, or null.
qlStageMaker qlFrameworkStageMaker(qlStageId id);
// The maker of a colour stage, or null while the framework has no such stage.
qlStageMaker qlColourStageMaker(qlStageId id);
// The maker of a detail stage (sharpening, luminance detail, noise reduction, reduced-size path).
qlStageMaker qlDetailStageMaker(qlStageId id);
