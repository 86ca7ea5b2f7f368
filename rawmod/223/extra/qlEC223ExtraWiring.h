// Where the module's own detectors, noise reductions and wide chroma filters sit in a develop's
// graph: the links (receiving stage first, in the order AddInput takes them) that the develop's
// switches call for. The graph adds them after its own links, so that a stage that also takes
// one of these (the sharpening stages, the luminance composition) finds it after its others.
#pragma once

#include <stdint.h>

#include <vector>

#include "develop/qlPipelineTable.h"

namespace ec223 {

struct qlEC223ExtraSwitches {
    int32_t cnrEnable = 0;
    int32_t ynrEnable = 0;
    int32_t jagEnable = 0;
    int32_t vk2YnrStrength = 0;
    int32_t ponyEnable = 0;
};

// The id the graph gives to a stage that is not among the extra ones: the detail-enhanced green.
struct qlEC223PeerStages {
    qlStageId onlyRamen;
};

// The links of a full-size develop.
std::vector<qlStageLink> qlEC223ExtraLinks(const qlEC223ExtraSwitches& switches, const qlEC223PeerStages& peers);

// The links of a reduced-size develop: only the wide chroma filters, above scale 512.
std::vector<qlStageLink> qlEC223ReducedExtraLinks(const qlEC223ExtraSwitches& switches, int32_t scale);

}  // namespace ec223
