/*
 * Reduces a picture's samples to a mean and a spread, and widens bytes to the 16-bit samples that
 * this takes.
 */
#include "PictureLevels.h"

#include <algorithm>

namespace qltest {

PictureLevels pictureLevels(const std::vector<uint16_t>& samples, double full)
{
    if (samples.empty())
        return {};
    const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
    double sum = 0;
    for (const uint16_t v : samples)
        sum += v;
    return {sum / (double(samples.size()) * full), (*most - *least) / full};
}

std::vector<uint16_t> samplesOfBytes(const std::vector<uint8_t>& bytes, bool sixteen)
{
    if (!sixteen)
        return {bytes.begin(), bytes.end()};
    // An odd last byte is dropped; the bytes 0x34 0x12 become the sample 0x1234.
    std::vector<uint16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

}  // namespace qltest
