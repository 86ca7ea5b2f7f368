#include "renderers/SeamLowBand.h"

#include <algorithm>
#include <cmath>

#include "renderers/CRenderDib.h"
#include "renderers/PixelBlend.h"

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
// (2 rx + 1) x (2 ry + 1) window around each pixel, the window clipped to the strip.
std::vector<double> BoxSums(const std::vector<double>& values, int channels, int w, int h, int rx,
                            int ry)
{
    const size_t c = size_t(channels);
    std::vector<double> rows(values.size(), 0.0), out(values.size(), 0.0);
    std::vector<double> prefix(size_t(std::max(w, h)) + 1);
    for (int y = 0; y < h; ++y)
        BoxLine(values.data() + size_t(y) * size_t(w) * c, rows.data() + size_t(y) * size_t(w) * c,
                w, c, c, rx, prefix);
    for (int x = 0; x < w; ++x)
        BoxLine(rows.data() + size_t(x) * c, out.data() + size_t(x) * c, h, size_t(w) * c, c, ry,
                prefix);
    return out;
}

// The averages are taken on blocks of kBlock x kBlock pixels and read between the
// blocks' centres linearly: they change over tens of pixels, and a block grid costs a
// sixteenth of the pixels'.
const int kBlock = 4;

// Where the photos show detail a few pixels apart, their difference there is the misfit
// (sky in one beside a ridge in the other), not their exposure: it changes from pixel to
// pixel by far more than any exposure, haze or tone curve does. The average leans on
// the blocks where the difference holds steady: a block's weight is kDetailWeight plus
// 1 / (1 + v / kSteady^2), v the variance of the grey difference over it and its eight
// neighbours. An edge both photos show in place (a shore, a ridge against the sky) keeps
// its weight, however strong its gradients.
const double kSteady = 15;
const double kDetailWeight = 0.05;
// A haze or tone curve lifts a bright strip of water and the dark shore beside it
// differently, even the opposite way, and the strip must pass its own difference, not
// the shore's: where the difference holds steady (its blocks' mean weight from
// kSteadyFrom on, fully from kSteadyFrom + kSteadyRamp), the average reaches along the
// seam over only kAlongShare of its reach across. Elsewhere it keeps the whole square,
// so that a misfit's noise is averaged away.
const int kAlongShare = 8;
const double kSteadyFrom = 0.3, kSteadyRamp = 0.5;

}  // namespace

SeamLowBand SeamLowBand::Make(const SeamStrip& strip, int radius)
{
    SeamLowBand band;
    const size_t pixels = size_t(strip.width) * size_t(strip.height);
    if (pixels == 0 || strip.earlierColour.size() != 3 * pixels ||
        strip.laterColour.size() != 3 * pixels)
        return band;
    const int bw = (strip.width + kBlock - 1) / kBlock, bh = (strip.height + kBlock - 1) / kBlock;
    const size_t blocks = size_t(bw) * size_t(bh);
    // Per block: how many pixels both layers have, the sums of the later minus the
    // earlier colour over them, and of the grey difference's square.
    std::vector<double> both(blocks, 0.0), difference(3 * blocks, 0.0), square(blocks, 0.0);
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x) {
            const size_t i = size_t(y) * size_t(strip.width) + size_t(x);
            if (strip.earlier[i] < 0 || strip.later[i] < 0)
                continue;
            const size_t b = size_t(y / kBlock) * size_t(bw) + size_t(x / kBlock);
            both[b] += 1;
            for (size_t k = 0; k < 3; ++k)
                difference[3 * b + k] += double(strip.laterColour[3 * i + k]) -
                                         double(strip.earlierColour[3 * i + k]);
            const double grey = double(strip.later[i]) - strip.earlier[i];
            square[b] += grey * grey;
        }
    // Each block's weight, from how steady the grey difference is around it.
    std::vector<double> weights(blocks, 0.0);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            double n = 0, sum = 0, sumSquare = 0;
            for (int v = std::max(0, by - 1); v <= std::min(bh - 1, by + 1); ++v)
                for (int u = std::max(0, bx - 1); u <= std::min(bw - 1, bx + 1); ++u) {
                    const size_t m = size_t(v) * size_t(bw) + size_t(u);
                    n += both[m];
                    sum += (difference[3 * m] + difference[3 * m + 1] + difference[3 * m + 2]) / 3;
                    sumSquare += square[m];
                }
            const double mean = n > 0 ? sum / n : 0;
            const double spread = n > 0 ? std::max(0.0, sumSquare / n - mean * mean) : 0;
            weights[size_t(by) * size_t(bw) + size_t(bx)] =
                kDetailWeight + 1 / (1 + spread / (kSteady * kSteady));
        }
    const int across = std::max(1, (radius + kBlock / 2) / kBlock);
    const int along = std::max(1, (radius / kAlongShare + kBlock / 2) / kBlock);
    const std::vector<double> counted = BoxSums(both, 1, bw, bh, across, along);
    for (size_t b = 0; b < blocks; ++b) {
        both[b] *= weights[b];
        for (size_t k = 0; k < 3; ++k)
            difference[3 * b + k] *= weights[b];
    }
    const std::vector<double> near = BoxSums(both, 1, bw, bh, across, along);
    const std::vector<double> nearSums = BoxSums(difference, 3, bw, bh, across, along);
    const std::vector<double> wide = BoxSums(both, 1, bw, bh, across, across);
    const std::vector<double> wideSums = BoxSums(difference, 3, bw, bh, across, across);
    band.m_left = strip.left;
    band.m_top = strip.top;
    band.m_width = bw;
    band.m_height = bh;
    band.m_difference.assign(3 * blocks, 0.0f);
    // A pixel takes its value between the four nearest blocks' centres.
    for (size_t b = 0; b < blocks; ++b) {
        if (!(wide[b] > 0))
            continue;
        const double steady =
            near[b] > 0 ? std::clamp((near[b] / counted[b] - kSteadyFrom) / kSteadyRamp, 0.0, 1.0)
                        : 0.0;
        for (size_t k = 0; k < 3; ++k) {
            const double narrow = steady > 0 ? nearSums[3 * b + k] / near[b] : 0.0;
            band.m_difference[3 * b + k] =
                float(steady * narrow + (1 - steady) * wideSums[3 * b + k] / wide[b]);
        }
    }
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
    if (x < m_left || y < m_top || x >= m_left + kBlock * m_width || y >= m_top + kBlock * m_height)
        return 0;
    // Between the four nearest blocks' centres.
    auto place = [](int v, int extent, int* lo, double* share) {
        const double at = std::clamp((v + 0.5) / kBlock - 0.5, 0.0, double(extent - 1));
        *lo = std::min(int(at), extent - 1);
        *share = at - *lo;
    };
    int bx, by;
    double fx, fy;
    place(x - m_left, m_width, &bx, &fx);
    place(y - m_top, m_height, &by, &fy);
    const int nx = std::min(bx + 1, m_width - 1), ny = std::min(by + 1, m_height - 1);
    auto at = [&](int cx, int cy) {
        return double(m_difference[(size_t(cy) * size_t(m_width) + size_t(cx)) * 3 + size_t(k)]);
    };
    return float((at(bx, by) * (1 - fx) + at(nx, by) * fx) * (1 - fy) +
                 (at(bx, ny) * (1 - fx) + at(nx, ny) * fx) * fy);
}
