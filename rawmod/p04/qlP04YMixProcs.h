// The luminance mixing of the EC131_129 module: the generation's stage (its mix curves from the
// camera table's records) with this module's pre-pass and mix: the signals raised by the
// exposure setting, the luminance that steers the sharpening by a rounded form at the line's
// two ends, and, for 8-bit develops, the main luminance in whole 8-bit steps.
#pragma once

#include "qlCompactYMixProcs.h"

namespace p04 {

class qlP04YMixProcs : public compact::qlCompactYMixProcs {
public:
    // outputMode 1: the main luminance quantised to whole 8-bit steps.
    qlP04YMixProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t identity, int32_t outputMode);
    // Full-size path only: the filtered green with the A-filter detail added (plane 1) and taken
    // away again by another share (plane 0).
    int32_t PreMix(int32_t first, int32_t last) override;
    int32_t MixLuminance(int32_t first, int32_t last) override;

    // The mix weights of matrix option 2: re-balanced towards the camera's colour space, their
    // sum kept, a positive rounding remainder given to green.
    static void CorrectWeights(int32_t& wR, int32_t& wG, int32_t& wB);

private:
    int32_t m_outputMode;
};

}  // namespace p04
