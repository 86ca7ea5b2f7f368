/*
 * Turns queued mosaic lines into full colour lines, one output line or one sample per call.
 * Masking comes first and zeroes the other channels' samples in the queue itself, because the 3 x
 * 3 kernel relies on those zeros for its scale. The directional interpolation works column by
 * column: the metric at a column must be stored before the sample there is made.
 */
#include "qlP01MosaicPlanes.h"

#include <algorithm>
#include <cstdlib>

#include "qlP01FixedPoint.h"
#include "qlP01MedianWide.h"

namespace p01 {

void VkfPlay_MaskPlane(uint16_t* line, uint16_t length, int16_t channel, uint16_t row)
{
    if (channel < 0 || channel > 3)
        return;
    // Channels 2 and 3 lie on even rows, 1 and 0 on odd ones; 2 and 1 in even columns.
    const bool evenRowChannel = channel == 2 || channel == 3;
    // Channel 2 at row 4 keeps columns 0, 2, 4 and so on; at row 5 the whole line is cleared.
    const uint16_t column = channel == 2 || channel == 1 ? 0 : 1;
    const bool rowHasChannel = (row % 2 == 0) == evenRowChannel;
    for (uint16_t x = 0; x < length; ++x)
        if (!rowHasChannel || x % 2 != column)
            line[x] = 0;
}

void VkfPlay_MaskNewestLine(VkfPlay_LineQueue* q, uint16_t** destination, uint16_t length, int16_t channel)
{
    int16_t* newest = nullptr;
    const auto number = uint16_t(q->pushed - 1);
    VkfPlay_LineOf(q, number, &newest);
    auto* line = reinterpret_cast<uint16_t*>(newest);
    // The parity of the line number decides which rows hold the channel, so the numbering must
    // stay in step with the mosaic's rows.
    VkfPlay_MaskPlane(line, length, channel, number);
    VkfPlay_CopySamplePairs(line, *destination, length);
}

void VkfPlay_Interpolate3x3(const uint16_t* const* w, uint16_t** destination, uint16_t n)
{
    if (n == 0)
        return;
    const uint16_t* a = w[1];
    const uint16_t* c = w[2];
    const uint16_t* b = w[3];
    uint16_t* out = *destination;
    out[0] = uint16_t((uint32_t(a[0]) + b[0]) >> 1);
    for (int32_t x = 1; x + 1 < n; ++x) {
        // With one sample in four left by the mask, the weights that meet a sample add up to 4, so
        // the shift by 2 restores the scale and the result fits 16 bits: 100 and 200 on either
        // side in c give (200 + 400) >> 2 = 150.
        const uint32_t s = uint32_t(a[x - 1]) + 2u * a[x] + a[x + 1] + 2u * c[x - 1] + 4u * c[x] + 2u * c[x + 1] +
                           b[x - 1] + 2u * b[x] + b[x + 1];
        out[x] = uint16_t(s >> 2);
    }
    out[n - 1] = uint16_t((uint32_t(a[n - 1]) + b[n - 1]) >> 1);
}

void VkfPlay_InterpolateWindow(const VkfPlay_LineQueue* q, uint16_t** destination, uint16_t n)
{
    const uint16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_Interpolate3x3(w, destination, n);
}

void VkfPlay_DirectionMetric(const uint16_t* a2, const uint16_t* a1, const uint16_t* c, const uint16_t* b1,
                             const uint16_t* b2, int16_t* /*destination*/, int16_t* metric, uint16_t x)
{
    // Reads two columns to either side, so x must stay at least 2 away from both ends of the line.
    const int32_t h = std::abs(int32_t(c[x - 1]) - c[x + 1]) + std::abs(2 * int32_t(c[x]) - c[x - 2] - c[x + 2]);
    const int32_t v = std::abs(int32_t(a1[x]) - b1[x]) + std::abs(2 * int32_t(c[x]) - a2[x] - b2[x]);
    metric[x] = int16_t(std::clamp(h - v, -32767, 32767));
}

void VkfPlay_DirectionalSample(const uint16_t*, const uint16_t* a1, const uint16_t* c, const uint16_t* b1,
                               const uint16_t*, int16_t* dst, const int16_t* metric, uint16_t x, int32_t t,
                               const VkfPlay_DirectionalParams& p)
{
    const int32_t m = metric[x];
    const int32_t horizontal = int32_t(c[x - 1]) + c[x + 1];
    const int32_t vertical = int32_t(a1[x]) + b1[x];
    // A metric of 0 lies inside the band for any positive t, so the four-sample mean below is
    // reached only when t is 0 or less.
    if (-t < m && m < t) {
        const int32_t gain = uint16_t(p.gain);
        const int32_t w = ((m * gain * 2) >> ((p.shift - 11) & 31)) + 512;
        // w is the vertical share in 1/1024, 512 at m = 0. Each pair is a sum of two samples,
        // hence 11 bits and not 10: sums of 200 and 400 at w = 512 give 307200 / 2048 = 150.
        const int32_t v = (1024 - w) * horizontal + w * vertical;
        dst[x] = int16_t(VkfPlay_TowardZero(v, 11));
    } else if (m < 0) {
        dst[x] = int16_t((horizontal + 1) >> 1);
    } else if (m == 0) {
        dst[x] = int16_t((vertical + horizontal + 2) >> 2);
    } else {
        dst[x] = int16_t((vertical + 1) >> 1);
    }
}

void VkfPlay_Median(const int16_t* const* window, int16_t* dst, uint16_t n, uint16_t width, uint16_t height,
                    int16_t mode)
{
    const int16_t* centre = window[height / 2];
    if (mode != 1 || width == 0 || height == 0 || width > 9 || height > kMostQueueLines) {
        std::copy(centre, centre + n, dst);
        return;
    }
    const int32_t half = width / 2;
    // The middle columns of a 5 x 5 window go sixteen at a time where the processor allows; the
    // rest one by one.
    const int32_t wide = width == 5 && height == 5 && n > 4 ? VkfPlay_MedianFiveWide(window, half, n - half, dst) : 0;
    for (int32_t x = 0; x < n; ++x) {
        // Columns half to wide - 1 are already done; jumping only at x == half lets the left edge
        // be copied first.
        if (x == half && wide > half)
            x = wide;
        if (x < half || x + half >= n) {
            dst[x] = centre[x];
            continue;
        }
        int16_t samples[9 * kMostQueueLines];
        int count = 0;
        for (uint16_t y = 0; y < height; ++y)
            for (int32_t k = -half; k <= half; ++k)
                samples[count++] = window[y][x + k];
        std::nth_element(samples, samples + count / 2, samples + count);
        dst[x] = samples[count / 2];
    }
}

// In mode 1 the queue's window must supply five lines, and dst must be none of them, since later
// columns still read the samples to their left.
void VkfPlay_MedianWindow(const VkfPlay_LineQueue* q, int16_t* dst, uint16_t n, int16_t mode)
{
    const int16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_Median(w, dst, n, 5, 5, mode);
}

}  // namespace p01
