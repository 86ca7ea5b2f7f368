// Tuning records for the EC223 kit files under which a develop runs every stage of the graph and
// gives a plausible picture: a neutral colour matrix in every row the matrix blend may pick, the
// EC140 kind's built-in tone for the luminance mix and the colour chain, black offsets that take
// the white balance's pedestal off, mild sharpening with unit brightness gains, the anti-alias
// filters' kernels and flat chroma suppression; values as the camera's maker note lays them out.
#pragma once

#include "Vk2File.h"

namespace rawtest {

// Over ec223AcceptedTuning: the records above.
void ec223StageTuning(qltest::Vk2FileContent& content);
// The same, with the scene's black level (128) in the colour record and presets of unit gains.
void ec223DevelopTuning(qltest::Vk2FileContent& content);

// The switches of the full-size graph that the sensitivity tuning sets for every column.
struct Ec223Switches {
    bool cnr, ynr, jaggy, pony;
};
void ec223SwitchTuning(qltest::Vk2FileContent& content, const Ec223Switches& on);

// Mild noise reductions in the sensitivity column (luminance coring of about one noise step of a
// 12-bit sample on flat areas, let through at edges; chroma averaging of similar neighbours) and
// the two curves of the sigma filter in the sensitivity tuning's words 2471 on.
void ec223NoiseReductionTuning(qltest::Vk2FileContent& content);

}  // namespace rawtest
