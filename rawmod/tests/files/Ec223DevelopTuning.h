// Tuning records for the EC223 kit files under which a develop runs every stage of the graph and
// gives a plausible picture: a neutral colour matrix in every row the matrix blend may pick, the
// EC140 kind's built-in tone for the luminance mix and the colour chain, black offsets that take
// the white balance's pedestal off, mild sharpening with unit brightness gains, the anti-alias
// filters' kernels and flat chroma suppression; values as the camera's maker note lays them out.
#pragma once

#include <array>
#include <cstdint>

#include "Vk2File.h"

namespace rawtest {

// Over ec223AcceptedTuning: the records above.
void ec223StageTuning(qltest::Vk2FileContent& content);
// The same, with the scene's black level (128) in the colour record and the colour record's white
// balance as the camera writes it: the map from the coordinates of channel averages onto the
// temperature and tint values taken as it stands, the white locus of the camera's lights, the
// coordinates of its temperature points, and each preset the gains of its light on the scale the
// camera's white balance computes them (the mean of the four 1280).
// The shot's own entry (entry 0, automatic) holds daylight's gains until ec223ShotLight says
// what the camera measured.
void ec223DevelopTuning(qltest::Vk2FileContent& content);

// The lights of the kit's EC223 camera, each the x coordinate of a grey under it (the colour
// record's coordinates of channel averages; the greys of all of them lie at y = kEc223LocusY):
// a light at x records a grey as the levels the coordinates stand for, green (4096 - y) / 4,
// red ((2x + y) 256 + 2^20) / 2044, blue ((y - 2x) 256 + 2^20) / 2044. Warmer lights have
// larger x.
constexpr int kEc223LocusY = 1362;
// The temperature points of the record (ascending kelvin) and the x of their lights.
constexpr int kEc223Kelvin[6] = {2000, 3000, 4000, 5500, 7000, 10000};
constexpr int kEc223KelvinX[6] = {1500, 950, 500, 0, -350, -700};
// The light of each preset entry 1 ... 9 (white-balance modes 1, 2, 3, 4, 14, 17, 5, 15, 16).
constexpr int kEc223PresetLights[9] = {0, -300, 1100, 500, -550, -150, -100, 200, -450};
// What a grey records under the light at x, relative to its brightest site (R, G, B).
std::array<double, 3> ec223LightResponse(int x);
// The gains of the light at x as a preset entry holds them: R, G (both greens), B, the mean of
// the cell's four 1280.
std::array<int32_t, 3> ec223LightGains(int x);
// The white balance the camera measured at the shot of a scene under the light at x: its gains
// in the shot's entry, with that light's temperature and tint values.
void ec223ShotLight(qltest::Vk2FileContent& content, int x);
// The x of the light under which a grey records the response (R, G, B), red and blue read.
int ec223LightOf(const double response[3]);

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
