#include "renderers/SeamLowBand.h"

#include <algorithm>
#include <cmath>

#include "renderers/CRenderDib.h"

namespace {

// One line of a box sum: out[i] = the sum of in[j] over |j - i| <= r, j within the
// line's `count` elements, `stride` apart, each of `channels` values.
void BoxLine(const double* in, double* out, int count, size_t stride, size_t channels, int r,
             std::vector<double>& prefix)
{
    for (size_t k = 0; k < channels; ++k) {
        prefix[0] = 0;
        for (int i = 0; i < count; ++i)
            prefix[size_t(i) + 1] = prefix[size_t(i)] + in[size_t(i) * stride + k];
        for (int i = 0; i < count; ++i) {
            const size_t lo = size_t(std::max(0, i - r)), hi = size_t(std::min(count, i + r + 1));
            out[size_t(i) * stride + k] = prefix[hi] - prefix[lo];
        }
    }
}

// Sums of `values` (channels a pixel, row after row, width w, height h) over the
// (2 r + 1)^2 window around each pixel, the window clipped to the strip.
std::vector<double> BoxSums(const std::vector<double>& values, int channels, int w, int h, int r)
{
    const size_t c = size_t(channels);
    std::vector<double> rows(values.size(), 0.0), out(values.size(), 0.0);
    std::vector<double> prefix(size_t(std::max(w, h)) + 1);
    for (int y = 0; y < h; ++y)
        BoxLine(values.data() + size_t(y) * size_t(w) * c, rows.data() + size_t(y) * size_t(w) * c,
                w, c, c, r, prefix);
    for (int x = 0; x < w; ++x)
        BoxLine(rows.data() + size_t(x) * c, out.data() + size_t(x) * c, h, size_t(w) * c, c, r,
                prefix);
    return out;
}

// Detail hides a step in brightness and is where the photos' misfit shows, so the
// average difference passes only where a layer is smooth around a pixel: 1 where its
// mean squared gradient (central differences, both ways, halved) over the 21 x 21
// pixels around is below kSmoothest, 0 from kLeastSmooth on, and in between linearly.
const double kSmoothest = 0.75, kLeastSmooth = 1.5;
const int kSmoothRadius = 10;

std::vector<double> Smoothness(const SeamStrip& strip, const std::vector<float>& grey)
{
    const int w = strip.width, h = strip.height;
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<double> energy(pixels, 0.0), known(pixels, 0.0);
    auto at = [&](int x, int y) { return grey[size_t(y) * size_t(w) + size_t(x)]; };
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const float l = at(x - 1, y), r = at(x + 1, y), u = at(x, y - 1), d = at(x, y + 1);
            if (l < 0 || r < 0 || u < 0 || d < 0)
                continue;
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            energy[i] = (double(r - l) * (r - l) + double(d - u) * (d - u)) / 8.0;
            known[i] = 1;
        }
    const std::vector<double> sums = BoxSums(energy, 1, w, h, kSmoothRadius);
    const std::vector<double> counts = BoxSums(known, 1, w, h, kSmoothRadius);
    std::vector<double> smooth(pixels, 1.0);
    for (size_t i = 0; i < pixels; ++i)
        if (counts[i] > 0)
            smooth[i] = std::clamp((kLeastSmooth - sums[i] / counts[i]) /
                                       (kLeastSmooth - kSmoothest),
                                   0.0, 1.0);
    return smooth;
}

}  // namespace

SeamLowBand SeamLowBand::Make(const SeamStrip& strip, int radius)
{
    SeamLowBand band;
    const size_t pixels = size_t(strip.width) * size_t(strip.height);
    if (pixels == 0 || strip.earlierColour.size() != 3 * pixels ||
        strip.laterColour.size() != 3 * pixels)
        return band;
    // Per pixel: whether both layers have it, then the later minus the earlier colour.
    std::vector<double> both(pixels, 0.0), difference(3 * pixels, 0.0);
    for (size_t i = 0; i < pixels; ++i)
        if (strip.earlier[i] >= 0 && strip.later[i] >= 0) {
            both[i] = 1;
            for (size_t k = 0; k < 3; ++k)
                difference[3 * i + k] = double(strip.laterColour[3 * i + k]) -
                                        double(strip.earlierColour[3 * i + k]);
        }
    const std::vector<double> counts = BoxSums(both, 1, strip.width, strip.height, radius);
    const std::vector<double> smoothE = Smoothness(strip, strip.earlier);
    const std::vector<double> smoothL = Smoothness(strip, strip.later);
    const std::vector<double> sums = BoxSums(difference, 3, strip.width, strip.height, radius);
    band.m_left = strip.left;
    band.m_top = strip.top;
    band.m_width = strip.width;
    band.m_height = strip.height;
    band.m_difference.assign(3 * pixels, 0.0f);
    for (size_t i = 0; i < pixels; ++i)
        if (both[i] > 0)
            for (size_t k = 0; k < 3; ++k)
                band.m_difference[3 * i + k] =
                    float(std::min(smoothE[i], smoothL[i]) * sums[3 * i + k] / counts[i]);
    return band;
}

void SeamLowBand::Spread(int y, int nearLimit, int wideHalf, const SeamLine& seam, int from,
                         int to, unsigned char* target) const
{
    for (int x = from; x < to; ++x, target += 3) {
        const double share = SeamRampRise(x - nearLimit, wideHalf) -
                             SeamRampRise(x - nearLimit - seam.offset, seam.half);
        if (share == 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            const int lifted = int(std::lround(target[k] + share * Difference(x, y, k)));
            // Blue stays below the empty pixel's 255.
            target[k] = (unsigned char)std::clamp(lifted, 0, k == 0 ? 254 : 255);
        }
    }
}

float SeamLowBand::Difference(int x, int y, int k) const
{
    if (x < m_left || y < m_top || x >= m_left + m_width || y >= m_top + m_height)
        return 0;
    return m_difference[(size_t(y - m_top) * size_t(m_width) + size_t(x - m_left)) * 3 +
                        size_t(k)];
}
