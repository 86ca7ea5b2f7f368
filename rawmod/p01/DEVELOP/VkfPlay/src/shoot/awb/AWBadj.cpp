/*
 * Keeps the engine's one process-wide state and does its fixed-point arithmetic between gains, raw
 * coordinates, normalised x and kelvin. VkfPlay_LoadAdjustTable copies a table into slot 0 and
 * points the units at it; AwbResetEngine clears those pointers too, so a load has to follow a
 * reset. The conversions read the table passed in and leave the state alone. Gains reach kelvin
 * through their raw and then their normalised x, and VkfPlay_KelvinToGains goes the same way back,
 * with integer truncation on the way.
 */
#include "AWBadj.h"

#include <algorithm>
#include <cstring>

namespace p01 {

namespace {

AwbEngineState g_engine{};

// The kelvin of the six table points at kAdjKelvinX. VkfPlay_KelvinToGains repeats the inner four
// as its segment limits, so both must change together.
constexpr int32_t kKelvin[6] = {2400, 3200, 4000, 5500, 6500, 7300};

struct LocusSegment {
    int16_t next, previous, slope, offset, upper, lower;
};

LocusSegment segmentAt(const AwbAdjustTable& t, int k)
{
    const size_t at = kAdjLocus + 12 * size_t(k);
    return {t.at(at), t.at(at + 2), t.at(at + 4), t.at(at + 6), t.at(at + 8), t.at(at + 10)};
}

}  // namespace

AwbEngineState& AwbEngine()
{
    return g_engine;
}

void AwbResetEngine()
{
    g_engine = AwbEngineState{};
}

const uint8_t* AWBadj_LoadTable(const uint8_t* block)
{
    // The bytes go in unswapped, so the words read correctly on a little-endian host; the block
    // must hold 874 readable bytes.
    std::memcpy(g_engine.slots[0].words, block, kAdjustTableBytes);
    return block + kAdjustTableBytes;
}

const AwbAdjustTable* AWBadj_SelectTable(int selector)
{
    if (selector == 0)
        return &g_engine.slots[0];
    if (selector == 1 || selector == 2)
        return &g_engine.slots[1];
    return nullptr;
}

int32_t VkfPlay_LoadAdjustTable(const uint8_t* block)
{
    AWBadj_LoadTable(block);
    const AwbAdjustTable* t = AWBadj_SelectTable(0);
    g_engine.adjust = g_engine.driver = g_engine.tolerance = g_engine.normalise = g_engine.develop = t;
    g_engine.integrationMode = 0;
    return 0;
}

int16_t AwbChannelValue(int16_t gain)
{
    return gain ? int16_t((int32_t(1) << 20) / gain) : int16_t(0);
}

AwbGainSet AwbValidGains(const AwbGainSet& gains, const AwbAdjustTable& table)
{
    return AwbHasZeroGain(gains) ? table.gainsAt(kAdjDefaultGains) : gains;
}

AwbXY AwbMeansXY(const int16_t m[4])
{
    const int32_t level = int16_t(m[0] + m[1] + m[2] + m[3]) / 4;
    if (level == 0)
        return {0, 0};
    return {int16_t(((m[1] - m[0]) * 1024) / level), int16_t(((m[3] - m[2]) * 1024) / level)};
}

AwbXY AwbGainsXY(const AwbGainSet& g)
{
    return {AwbChannelValue(g.g[1]) - AwbChannelValue(g.g[0]), AwbChannelValue(g.g[3]) - AwbChannelValue(g.g[2])};
}

int32_t normX(const AwbAdjustTable& t, int32_t x)
{
    const int32_t lo = t.at(kAdjXNormLo), hi = t.at(kAdjXNormHi);
    // Scales lo ... hi to 0 ... 256 without clamping; an empty range gives 0 instead of a division
    // by zero.
    return hi == lo ? 0 : ((x - lo) * 256) / (hi - lo);
}

int32_t normY(const AwbAdjustTable& t, int32_t y)
{
    const int32_t lo = t.at(kAdjYNormLo), hi = t.at(kAdjYNormHi);
    return hi == lo ? 0 : ((y - lo) * 256) / (hi - lo);
}

int32_t denormX(const AwbAdjustTable& t, int32_t n)
{
    const int32_t lo = t.at(kAdjXNormLo), hi = t.at(kAdjXNormHi);
    return lo + n * (hi - lo) / 256;
}

int32_t denormY(const AwbAdjustTable& t, int32_t n)
{
    const int32_t lo = t.at(kAdjYNormLo), hi = t.at(kAdjYNormHi);
    return lo + n * (hi - lo) / 256;
}

int32_t gainsNormX(const AwbAdjustTable& t, const AwbGainSet& g)
{
    if (g.g[0] == 0 || g.g[1] == 0 || g.g[0] == g.g[1])
        return 0;
    return normX(t, AwbChannelValue(g.g[1]) - AwbChannelValue(g.g[0]));
}

int32_t AwbDecodeCoefficient(uint16_t code)
{
    // Bit 11 is the mantissa's sign: 0x1FFF is -1 with a shift of 1, so -2.
    const int32_t mantissa = (code & 0x800) ? int32_t(code & 0xFFF) - 0x1000 : int32_t(code & 0xFFF);
    return mantissa * (1 << (code >> 12));
}

uint16_t AwbEncodeCoefficient(int32_t v)
{
    if (v >= -1024 && v <= 1023)
        return uint16_t(v & 0xFFF);
    // The shift drops low bits: 1500 and 1501 both become 0x12EE, which decodes to 1500.
    if (v >= -2048 && v <= 2047)
        return uint16_t(((v >> 1) & 0xFFF) | 0x1000);
    if (v >= -4096 && v <= 4095)
        return uint16_t(((v >> 2) & 0xFFF) | 0x2000);
    return uint16_t(v);
}

int32_t interp(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t x, int32_t unit)
{
    if (x0 == x1)
        return (y0 + y1) / 2;
    // A table may give a unit of 0; the line is then flat at y1 (no slope can be expressed).
    if (unit == 0)
        return y1;
    // The slope is truncated to 1/unit and the line anchored at (x1, y1), so x = x1 gives exactly
    // y1.
    const int64_t s = int64_t(unit) * (int64_t(y0) - y1) / (int64_t(x0) - x1);
    return int32_t(y1 + s * x / unit - s * x1 / unit);
}

int16_t interp16(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x, int16_t unit)
{
    if (x0 == x1)
        return int16_t((y0 + y1) / 2);
    if (unit == 0)
        return y1;
    const int64_t s = int64_t(unit) * (y0 - y1) / (x0 - x1);
    return int16_t(std::clamp<int64_t>(y1 + s * x / unit - s * x1 / unit, -32768, 32767));
}

int32_t locusY(const AwbAdjustTable& t, int32_t x)
{
    // A table whose flags never end a walk stays within its four segments.
    constexpr int kLast = 3;
    // The walk goes up from segment 0 while x lies above the segment, then down while it lies
    // below; next and previous serve as end flags (-1), not as indices.
    int k = 0;
    while (x > segmentAt(t, k).upper && segmentAt(t, k).next != -1 && k < kLast)
        ++k;
    while (x < segmentAt(t, k).lower && segmentAt(t, k).previous != -1 && k > 0)
        --k;
    const LocusSegment s = segmentAt(t, k);
    return s.offset + s.slope * x / 1024;
}

int16_t VkfPlay_GainsToKelvin(const AwbAdjustTable& t, const AwbGainSet& gains)
{
    const int32_t n = gainsNormX(t, gains);
    int32_t kx[6];
    for (int i = 0; i < 6; ++i)
        kx[i] = t.at(kAdjKelvinX + 2 * size_t(i));
    // The points are expected to fall as kelvin rises, and values beyond either end follow the end
    // segment's line. With points 100 at 5500 K and 60 at 6500 K, n = 80 gives a slope of -800/32
    // and 6000 K.
    int i = 4;
    if (n > kx[0])
        i = 0;
    else if (n > kx[5])
        for (i = 0; i < 4 && !(kx[i + 1] < n && n <= kx[i]); ++i) {
        }
    return int16_t(interp(kx[i], kx[i + 1], kKelvin[i], kKelvin[i + 1], n, 32));
}

AwbGainSet VkfPlay_KelvinToGains(const AwbAdjustTable& t, int32_t kelvin)
{
    const int i = kelvin < 3200 ? 0 : kelvin < 4000 ? 1 : kelvin < 5500 ? 2 : kelvin < 6500 ? 3 : 4;
    const int32_t n = interp(kKelvin[i], kKelvin[i + 1], t.at(kAdjKelvinX + 2 * size_t(i)),
                             t.at(kAdjKelvinX + 2 * size_t(i + 1)), kelvin, 1024);
    // Half the raw x goes to gains 0 and 1 with opposite signs: x = 200 gives 1124 and 924, which
    // AwbGainsXY reads back as 202.
    const auto h = int16_t(int16_t(denormX(t, n)) / 2);
    return {{int16_t(1024 + h), int16_t(1024 - h), 1024, 1024}};
}

}  // namespace p01
