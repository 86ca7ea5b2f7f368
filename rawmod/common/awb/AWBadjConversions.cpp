// The chromaticity model: channel values, gains and levels against points (x, y).
#include "awb/AWBadj.h"

#include <algorithm>

namespace {

constexpr int kXOffset = 897;
constexpr int kYOffset = 898;
// StepFromAverages multiplies by these factors and CalcGainsFromCoords divides by them, so both
// must read the same table for a point to lead back to its gains.
constexpr int kChannelFactor = 892;  // four words, 256 = 1.0

}  // namespace

const AwbAdjTable& AwbTableOf(const AwbBinding& binding)
{
    // With this empty table the channel factors are 0, so both conversion directions return 1
    // instead of a result.
    static const AwbAdjTable none{};
    return binding.table ? *binding.table : none;
}

const AwbStatus& AwbStatusOf(const AwbBinding& binding)
{
    static const AwbStatus none{};
    return binding.status ? *binding.status : none;
}

void AWBadj::ScaleDownSums(uint32_t unit, AwbSums* sums)
{
    const uint32_t half = unit / 2;
    if (half == 0)
        return;
    // Below this limit a value times the unit fits 32 bits: unit 4096 gives 2^20, unit 1024 gives
    // 2^22.
    const uint32_t limit = uint32_t((uint64_t(1) << 31) / half);
    for (int i = 0; i < 32; ++i) {
        if (std::none_of(sums->s.begin(), sums->s.end(), [limit](uint32_t v) { return v >= limit; }))
            return;
        // All four are halved together to keep their ratios, though a small sum beside a huge one
        // can reach 0.
        for (uint32_t& v : sums->s)
            v >>= 1;
    }
}

int AWBadj::SumsToCoords(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, int16_t* x, int16_t* y) const
{
    AwbSums sums{{c0, c1, c2, c3}};
    ScaleDownSums(4096, &sums);
    return StepFromAverages(sums.s[0], sums.s[1], sums.s[2], sums.s[3], x, y);
}

int AWBadj::StepFromAverages(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, int16_t* x, int16_t* y) const
{
    const AwbAdjTable& t = AwbTableOf(m_eval);
    const uint32_t c[4] = {c0, c1, c2, c3};
    int64_t q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = (int64_t(c[i]) * t.w[size_t(kChannelFactor + i)]) >> 8;
    // Each axis is the difference of two channel pairs over the overall mean, so brightness
    // cancels. With factors 256 and offsets 0, channels 1000, 3000, 1000, 1000 give pair means
    // 2000, 1000, 2000, 1000, mean 1500 and the point (682, 682).
    const int64_t a = (q[1] + q[3] + 1) >> 1;
    const int64_t b = (q[0] + q[2] + 1) >> 1;
    const int64_t cc = (q[1] + q[2] + 1) >> 1;
    const int64_t d = (q[0] + q[3] + 1) >> 1;
    const int64_t m = (a + b + cc + d + 2) >> 2;
    if (m == 0)
        return 1;
    *x = int16_t(((a - b) * 1024) / m + t.w[kXOffset]);
    *y = int16_t(((cc - d) * 1024) / m + t.w[kYOffset]);
    return 0;
}

int AWBadj::AveragesToCoords(const uint16_t averages[4], int16_t* x, int16_t* y) const
{
    return SumsToCoords(averages[0], averages[1], averages[2], averages[3], x, y);
}

int AWBadj::GainsToCoords(const AwbGains& gains, int16_t* x, int16_t* y) const
{
    uint16_t values[4];
    for (int i = 0; i < 4; ++i) {
        if (gains.g[size_t(i)] == 0)
            return 1;
        // A level is the reciprocal of its gain: 1024 stays 1024, 2048 becomes 512.
        values[i] = uint16_t((uint32_t(1) << 20) / gains.g[size_t(i)]);
    }
    return SumsToCoords(values[0], values[1], values[2], values[3], x, y);
}

void AWBadj::CoordsToLevels(int16_t x, int16_t y, uint16_t unit, uint16_t levels[4]) const
{
    const AwbAdjTable& t = AwbTableOf(m_eval);
    // Only the y offset is taken off: a point made with an x offset does not come back.
    const int32_t d = int32_t(y) - t.w[kYOffset];
    const int64_t u = unit;
    // Channels 0 and 3 share one level, and before rounding the four add up to four units. With
    // offset 0, (682, 682) at unit 1024 gives 683, 2047, 683, 683, again about 3 to 1.
    levels[0] = levels[3] = uint16_t(((4096 - 2 * int64_t(d)) * u) >> 12);
    levels[1] = uint16_t(((2 * (int64_t(d) + 2 * x) + 4096) * u) >> 12);
    levels[2] = uint16_t(((2 * int64_t(d) - 4 * int64_t(x) + 4096) * u) >> 12);
}

int AWBadj::CalcGainsFromCoords(int16_t x, int16_t y, AwbGains* gains) const
{
    const AwbAdjTable& t = AwbTableOf(m_eval);
    uint16_t levels[4];
    CoordsToLevels(x, y, 1024, levels);
    uint32_t scaled[4];
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        const int factor = t.w[size_t(kChannelFactor + i)];
        if (factor <= 0)
            return 1;
        scaled[i] = uint32_t(levels[i]) * 256 / uint32_t(factor);
        sum += scaled[i];
    }
    const uint16_t mean = uint16_t(sum >> 2);
    // Every check comes before the first write, since DerivePresetGains relies on a failed call
    // keeping the old gains.
    if (mean == 0 || std::any_of(scaled, scaled + 4, [](uint32_t v) { return v == 0; }))
        return 1;
    for (int i = 0; i < 4; ++i)
        gains->g[size_t(i)] = uint16_t(uint32_t(mean) * 1024 / scaled[i]);
    return 0;
}

int AWBadj::SumsToGains(const AwbSums& in, uint32_t weight, AwbGains* gains) const
{
    gains->g = {0, 0, 0, 0};
    // The weight only tells whether anything was summed; it does not scale the gains.
    if (weight == 0)
        return 1;
    AwbSums sums = in;
    ScaleDownSums(1024, &sums);
    if (std::any_of(sums.s.begin(), sums.s.end(), [](uint32_t v) { return v == 0; }))
        return 1;
    // Sums 100, 200, 100, 400 have mean 200 and give gains 2048, 1024, 2048, 512.
    const uint64_t mean = (uint64_t(sums.s[0]) + sums.s[1] + sums.s[2] + sums.s[3] + 2) >> 2;
    for (int i = 0; i < 4; ++i)
        gains->g[size_t(i)] = uint16_t(uint32_t(mean * 1024 / sums.s[size_t(i)]));
    return 0;
}

void AWBadj::ScaleGainsToMean(uint16_t target, AwbGains* gains)
{
    const uint32_t mean = (uint32_t(gains->g[0]) + gains->g[1] + gains->g[2] + gains->g[3]) >> 2;
    if (mean == 0)
        return;
    // Both steps round down, so the new mean can fall just short: gains 2048, 1024, 2048, 1024
    // with target 1024 have mean 1536, k is 682, and the results 1364 and 682 average 1023.
    const uint16_t k = uint16_t(uint32_t(target) * 1024 / mean);
    for (uint16_t& g : gains->g)
        g = uint16_t((uint32_t(g) * k) >> 10);
}
