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

// The averages are taken on blocks of kBlock x kBlock pixels and read between the
// blocks' centres linearly: they change over tens of pixels, and a block grid costs a
// sixteenth of the pixels'.
const int kBlock = 4;

// Where the photos show detail a few pixels apart, their difference there is the misfit
// (sky in one beside a ridge in the other), not their exposure: the average leans on
// the blocks where both are smooth. A block's weight is kDetailWeight plus how smooth
// both layers are around it: 1 where a layer's mean squared gradient (central
// differences, both ways, halved) over the blocks within about kSmoothRadius pixels is
// below kSmoothest, 0 from kLeastSmooth on, and in between linearly. Over detail alone
// the average is the plain one.
const double kSmoothest = 0.75, kLeastSmooth = 1.5;
const int kSmoothRadius = 10;
const double kDetailWeight = 0.05;

// Per block of a layer: the sum of its pixels' squared gradients and how many of them
// have one.
void AddGradients(const SeamStrip& strip, const std::vector<float>& grey, int bw,
                  std::vector<double>& energy, std::vector<double>& known)
{
    const int w = strip.width, h = strip.height;
    auto at = [&](int x, int y) { return grey[size_t(y) * size_t(w) + size_t(x)]; };
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const float l = at(x - 1, y), r = at(x + 1, y), u = at(x, y - 1), d = at(x, y + 1);
            if (l < 0 || r < 0 || u < 0 || d < 0)
                continue;
            const size_t b = size_t(y / kBlock) * size_t(bw) + size_t(x / kBlock);
            energy[b] += (double(r - l) * (r - l) + double(d - u) * (d - u)) / 8.0;
            known[b] += 1;
        }
}

std::vector<double> Smoothness(const std::vector<double>& energy, const std::vector<double>& known,
                               int bw, int bh)
{
    const int r = std::max(1, kSmoothRadius / kBlock);
    const std::vector<double> sums = BoxSums(energy, 1, bw, bh, r);
    const std::vector<double> counts = BoxSums(known, 1, bw, bh, r);
    std::vector<double> smooth(energy.size(), 1.0);
    for (size_t i = 0; i < smooth.size(); ++i)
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
    const int bw = (strip.width + kBlock - 1) / kBlock, bh = (strip.height + kBlock - 1) / kBlock;
    const size_t blocks = size_t(bw) * size_t(bh);
    // Per block: how many pixels both layers have, and the sums of the later minus the
    // earlier colour over them, both weighted by the block's smoothness.
    std::vector<double> both(blocks, 0.0), difference(3 * blocks, 0.0);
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
        }
    std::vector<double> energyE(blocks, 0.0), knownE(blocks, 0.0), energyL(blocks, 0.0),
        knownL(blocks, 0.0);
    AddGradients(strip, strip.earlier, bw, energyE, knownE);
    AddGradients(strip, strip.later, bw, energyL, knownL);
    const std::vector<double> smoothE = Smoothness(energyE, knownE, bw, bh);
    const std::vector<double> smoothL = Smoothness(energyL, knownL, bw, bh);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const size_t b = size_t(by) * size_t(bw) + size_t(bx);
            double smooth = 1;
            for (int v = std::max(0, by - 1); v <= std::min(bh - 1, by + 1); ++v)
                for (int u = std::max(0, bx - 1); u <= std::min(bw - 1, bx + 1); ++u) {
                    const size_t n = size_t(v) * size_t(bw) + size_t(u);
                    smooth = std::min({smooth, smoothE[n], smoothL[n]});
                }
            const double weight = kDetailWeight + smooth;
            both[b] *= weight;
            for (size_t k = 0; k < 3; ++k)
                difference[3 * b + k] *= weight;
        }
    const int r = std::max(1, (radius + kBlock / 2) / kBlock);
    const std::vector<double> counts = BoxSums(both, 1, bw, bh, r);
    const std::vector<double> sums = BoxSums(difference, 3, bw, bh, r);
    band.m_left = strip.left;
    band.m_top = strip.top;
    band.m_width = bw;
    band.m_height = bh;
    band.m_difference.assign(3 * blocks, 0.0f);
    // A pixel takes its value between the four nearest blocks' centres.
    for (size_t b = 0; b < blocks; ++b)
        if (counts[b] > 0)
            for (size_t k = 0; k < 3; ++k)
                band.m_difference[3 * b + k] = float(sums[3 * b + k] / counts[b]);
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
