// The gain arithmetic of the 110, 111 and 112 cameras' white balance: their own chromaticity
// plane, their sums-to-gains rule, their eight zones and the level correction against the light
// source's preset. The shared library's interpolation and gain record are used as they are;
// what is here is only what these cameras compute differently.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "awb/AwbRecords.h"

namespace p02 {

// The cameras' adjustment table: 767 little-endian 16-bit words in the AWB block.
constexpr int kAwbTableWords = 767;
constexpr int kAwbZones = 8;

struct AwbTable {
    std::array<int16_t, kAwbTableWords> words{};
    // Words past the table read as 0: a position computed from a file's value never reads
    // outside it.
    int16_t W(int i) const { return i >= 0 && i < kAwbTableWords ? words[size_t(i)] : 0; }
};

// What the evaluation reads of the status: the light-source type, the flash flag, the scene and
// limit levels, the light code and the shares of the ambient light and of the flash in 1/1024.
struct AwbConditions {
    uint8_t type = 0;
    uint8_t flash = 0;
    int16_t sceneLevel = 0;
    int16_t lightCode = 1;
    int16_t limitLevel = 0;
    int16_t ambientShare = 1024;
    int16_t flashShare = 0;
};

// The types with a preset light source of their own.
inline bool AwbIsPresetType(uint8_t type) { return type >= 1 && type <= 5; }

// The first words of the table's two white loci: the integration locus and the one that blends
// and clamps.
constexpr int kIntegrationLocus = 96;
constexpr int kSecondLocus = 208;

struct AwbZone {
    uint32_t sums[4] = {};
    uint32_t count = 0;
    int16_t averages[4] = {};
    uint16_t weight = 1024;
};

// The value at x of the line through (x0, y0) and (x1, y1), held at y0 left of x0 and at y1
// right of x1; the slope is taken in 1/1024 and every division truncates toward zero.
int16_t AwbInterpolate(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x);
// The same with the four table words of the two points.
int16_t AwbInterpWords(const AwbTable& t, int x0, int x1, int y0, int y1, int16_t x);

// The segment of six ascending points that v falls in: i for v below point i + 1 (the first
// such i up to 3), else 4; the ends are held by the interpolation.
int AwbSegmentOf(const int16_t points[6], int16_t v);
// The value at v of the curve through six points (ascending x) by that segment.
int16_t AwbCurve(const int16_t x[6], const int16_t y[6], int16_t v);

// All return 0 on success and 1 when the result cannot be formed (nothing is written then,
// except where noted).
int AwbGainsFromCoords(int16_t x, int16_t y, AwbGains* out);
int AwbAveragesToCoords(const int16_t c[4], int16_t* x, int16_t* y);
int AwbGainsToCoords(const AwbGains& gains, int16_t* x, int16_t* y);
// The gains are zeroed first, so a failure leaves zero gains.
int AwbSumsToGains(const uint32_t sums[4], uint32_t count, AwbGains* out);

// The value of a reference-scale position on the x axis.
int16_t AwbRefScaleX(const AwbTable& t, int16_t v);

// The zones a type averages, first and last inclusive; false when the type has no range or the
// range holds no zone. Both ends are limited to the eight zones.
bool AwbZoneRange(const AwbTable& t, const AwbConditions& c, int flag, int* first, int* last);

// Weights the zones (with flag 0 first setting their weights by type) and turns the weighted
// averages of the type's zones into gains; returns the total weight, 0 on failure.
uint32_t AwbWeightZones(const AwbTable& t, const AwbConditions& c, std::array<AwbZone, kAwbZones>& zones, int flag,
                        AwbGains* out);

// The preset of a type when the gain level is measured: types 1 to 5 their own, the others
// the type-1 preset. False for a type without one.
bool AwbLevelPreset(const AwbTable& t, const AwbConditions& c, AwbGains* out);

// The flash preset of a light code: four table words, those at 73 for a code without its own.
AwbGains AwbFlashPresetGains(const AwbTable& t, int16_t lightCode);

// Gains to a mean of 1280; gains that sum to less than 4 are left as they are.
AwbGains AwbScaleGainsToMean(const AwbGains& g);
// Gains divided by their level relative to the scaled preset (between 870 and 1024 in 1/1024).
AwbGains AwbCorrectGainLevel(const AwbTable& t, const AwbConditions& c, const AwbGains& g);

}  // namespace p02
