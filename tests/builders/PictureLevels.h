// How a developed picture fills its range, for telling it from a black, a white or a flat one;
// with the samples of a develop's bytes. Kept in the fixture kit so that a test walking many
// large pictures does not pay for them in its own, instrumented, code.
#pragma once

#include <cstdint>
#include <vector>

namespace qltest {

// The mean of the samples and the distance from the least to the most, as shares of `full`.
struct PictureLevels {
    double mean = 0, spread = 0;
};
PictureLevels pictureLevels(const std::vector<uint16_t>& samples, double full);

// A develop's bytes as samples: one byte each, or two, the low byte first.
std::vector<uint16_t> samplesOfBytes(const std::vector<uint8_t>& bytes, bool sixteen);

}  // namespace qltest
