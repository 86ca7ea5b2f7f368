// The six patches across the top half of the fixture kit's scene, as a develop of the active
// area shows them: the mean R, G and B of the inside of a patch, away from its borders.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace rawtest {

// The sensor whose active area was developed: its size and the active area's origin.
struct SceneSensor {
    int width, height, left, top;
};

// rgb: R, G, B per pixel of the developed active area, imageWidth pixels to a line.
std::array<double, 3> scenePatchMean(const std::vector<uint16_t>& rgb, int imageWidth, const SceneSensor& sensor,
                                     int patch);

// Patches 4 and 5 of the scene are grey.
constexpr int kGreyPatches[2] = {4, 5};

}  // namespace rawtest
