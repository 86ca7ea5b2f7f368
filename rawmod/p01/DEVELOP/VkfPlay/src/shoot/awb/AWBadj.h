// The adjustment unit of the module's white-balance engine: the adjustment table the camera
// stores in its file, the value formats every unit shares (gain sets, chromaticity coordinates,
// coded matrix coefficients), the engine's process-wide state with its table slots, and the
// arithmetic and colour-temperature conversions the other units use.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace p01 {

constexpr size_t kAdjustTableBytes = 874;
constexpr uint16_t kAdjustCodecEC301 = 0x0301;

// Four gains in channel order, 1024 = 1.0; a set with a zero gain is invalid.
struct AwbGainSet {
    int16_t g[4];
};

inline bool AwbHasZeroGain(const AwbGainSet& g)
{
    return g.g[0] == 0 || g.g[1] == 0 || g.g[2] == 0 || g.g[3] == 0;
}

// 437 little-endian 16-bit words, addressed by their byte offsets.
struct AwbAdjustTable {
    int16_t words[kAdjustTableBytes / 2];
    int16_t at(size_t byteOffset) const { return words[byteOffset / 2]; }
    bool isEC301() const { return uint16_t(words[0]) == kAdjustCodecEC301; }
    AwbGainSet gainsAt(size_t byteOffset) const
    {
        return {{at(byteOffset), at(byteOffset + 2), at(byteOffset + 4), at(byteOffset + 6)}};
    }
};

// Byte offsets of the fields this unit reads.
enum : size_t {
    kAdjXNormHi = 34,
    kAdjYNormHi = 36,
    kAdjXNormLo = 38,
    kAdjYNormLo = 40,
    kAdjDefaultGains = 66,
    kAdjLocus = 146,      // four segments of six words
    kAdjKelvinX = 568     // six normalised x, 2400 K to 7300 K
};

struct AwbXY {
    int32_t x, y;
};

// The engine's state, one for the process: the table slots and which slot each unit reads.
// Slot 1 is never loaded by this module and stays zero. (The driver's and system's parts join
// this record with their units.)
struct AwbEngineState {
    AwbAdjustTable slots[2];
    const AwbAdjustTable* adjust;        // AWBadj
    const AwbAdjustTable* driver;        // AWBdrv
    const AwbAdjustTable* tolerance;     // the tolerance functions
    const AwbAdjustTable* normalise;     // the normalisation functions
    const AwbAdjustTable* develop;       // the develop side
    uint8_t integrationMode;             // 0 or 2
};

AwbEngineState& AwbEngine();
// Back to the state at load: all zero.
void AwbResetEngine();

// Copies the block's 437 words into slot 0; the first byte behind them.
const uint8_t* AWBadj_LoadTable(const uint8_t* block);
// Slot 0 for 0, slot 1 for 1 and 2; null for any other selector.
const AwbAdjustTable* AWBadj_SelectTable(int selector);
// Loads the block into slot 0, binds it for every unit, integration mode 0. Always 0.
int32_t VkfPlay_LoadAdjustTable(const uint8_t* block);

// 2^20 / gain as a signed 16-bit value (0 for a gain of 0).
int16_t AwbChannelValue(int16_t gain);
// The set, or the table's default gains when one of its gains is 0.
AwbGainSet AwbValidGains(const AwbGainSet& gains, const AwbAdjustTable& table);
// The raw coordinates of four channel means (0, 0 when their level is 0) and of a gain set.
AwbXY AwbMeansXY(const int16_t means[4]);
AwbXY AwbGainsXY(const AwbGainSet& gains);

int32_t normX(const AwbAdjustTable& table, int32_t x);
int32_t normY(const AwbAdjustTable& table, int32_t y);
int32_t denormX(const AwbAdjustTable& table, int32_t n);
int32_t denormY(const AwbAdjustTable& table, int32_t n);
// 0 when gain 0 or 1 is 0 or the two are equal.
int32_t gainsNormX(const AwbAdjustTable& table, const AwbGainSet& gains);

// Coded coefficients: a 12-bit two's-complement mantissa and a left shift in the top four bits.
int32_t AwbDecodeCoefficient(uint16_t code);
uint16_t AwbEncodeCoefficient(int32_t value);

// The line through (x0, y0) and (x1, y1) at x, slopes in 1/unit; the mean of y0 and y1 when
// x0 = x1. interp16 clamps to 16 bits.
int16_t interp16(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x, int16_t unit);
int32_t interp(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t x, int32_t unit);

// The white locus's y at raw x.
int32_t locusY(const AwbAdjustTable& table, int32_t x);

int16_t VkfPlay_GainsToKelvin(const AwbAdjustTable& table, const AwbGainSet& gains);
AwbGainSet VkfPlay_KelvinToGains(const AwbAdjustTable& table, int32_t kelvin);

}  // namespace p01
