/*
 * Averages the pixels of one scene patch, found by mapping a sixth of the sensor's width into the
 * developed image.
 */
#include "support/ScenePatches.h"

#include <algorithm>

namespace rawtest {

std::array<double, 3> scenePatchMean(const std::vector<uint16_t>& rgb, int imageWidth, const SceneSensor& s,
                                     int patch)
{
    std::array<double, 3> sum{};
    int n = 0;
    // Patch 4 of a 3160-wide sensor with left 64 covers image columns 2050 to 2560, 8 columns
    // clear of each border.
    const int from = (patch * s.width) / 6 - s.left + 8, to = ((patch + 1) * s.width) / 6 - s.left - 8;
    for (int y = 8; y < s.height / 2 - s.top - 8; ++y)
        for (int x = std::max(from, 0); x < std::min(to, imageWidth); ++x, ++n)
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += rgb[(size_t(y) * size_t(imageWidth) + size_t(x)) * 3 + size_t(c)];
    // When the margins leave no pixel, n is 0 and the means come out as 0.
    for (double& v : sum)
        v /= std::max(n, 1);
    return sum;
}

}  // namespace rawtest
