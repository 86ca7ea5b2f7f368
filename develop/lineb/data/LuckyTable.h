// The Lucky table: a preset Lookset style's cubic colour polynomial and its local hue,
// saturation and lightness adjustments, sampled on a 10 x 10 x 10 grid of RGB inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devlibb {

constexpr int kLuckyGridSize = 10;
constexpr int kLuckyNodes = 1000;
constexpr int kLuckyCoefficients = 20;  // 19 monomials and a constant term

// Three rows (output red, green, blue) of 16.16 coefficients, in host order.
struct LuckyPolyTable {
    int32_t rows[3][kLuckyCoefficients];
};
static_assert(sizeof(LuckyPolyTable) == 240, "a polynomial table is 240 bytes");

struct LuckyPoint {
    int32_t kind;        // 0 centre, 1 lower bound, 2 upper bound, 3 shift, 4 target
    int32_t hue;         // degrees
    int32_t saturation;  // percent
    int32_t lightness;   // percent
};

// The records the library builds always have four points.
struct LuckyRecord {
    uint32_t pointCount;
    LuckyPoint points[4];
};

constexpr uint32_t kLuckyMaxRecords = 16;

struct LuckyParams {
    uint32_t enable;  // the adjustments apply only when it is 0
    uint32_t count;
    LuckyRecord records[kLuckyMaxRecords];
};

struct LuckyGrid {
    uint32_t planeCount = 3;
    uint32_t gridSize = kLuckyGridSize;
    uint32_t dataSize = 12000;
    int32_t planes[3][kLuckyNodes];
};
static_assert(sizeof(LuckyGrid) == 12012, "the integer grid is a 12-byte header and 12000 bytes");

struct LuckyGridDouble {
    uint32_t planeCount = 3;
    uint32_t gridSize = kLuckyGridSize;
    uint32_t dataSize = 24000;
    uint32_t form = 1;
    double planes[3][kLuckyNodes];
};
static_assert(sizeof(LuckyGridDouble) == 24016, "the double grid is a 16-byte header and 24000 bytes");

// Element of node (red i, green j, blue k) in every plane.
constexpr int LuckyNodeIndex(int i, int j, int k) { return 100 * i + 10 * j + k; }

struct LuckyHsl {
    double h;  // sextants, [0, 6)
    double s;
    double l;
};

LuckyHsl RgbToHsl(double r, double g, double b);
// False when the hue lies outside sextants 0 to 5; rgb is then left as it was.
bool HslToRgb(const LuckyHsl& hsl, double rgb[3]);
// The 19 monomials r, g, b, r², rg, rb, g², gb, b², r³, r²g, r²b, rg², rgb, rb², g³, g²b, gb², b³.
void LuckyMonomials(double r, double g, double b, double out[19]);
void EvalLuckyPoly(const double coefficients[3][19], double r, double g, double b, double out[3]);
void ApplyLuckyRecords(const LuckyParams& params, double colour[3]);

// Fills the three integer planes of grid (its header is the caller's).
void CalcLucky(const LuckyPolyTable* poly, const LuckyParams* params, LuckyGrid* grid);

// TANDEMcalcLuckyEx of the outside math framework, found among the bundles already loaded;
// answers 1 when it was called, 0 when the framework or the function is missing.
using TandemCalcLuckyExProc = int32_t (*)(uintptr_t a, uintptr_t b, const LuckyPolyTable* poly,
                                          uint32_t colourSpace, const LuckyParams* params,
                                          uint32_t mode, LuckyGridDouble* grid);
constexpr const char* kTandemIdentifier = "com.orvan.Tandem";
int CallTandemLucky(uintptr_t a, uintptr_t b, const LuckyPolyTable* poly, uint32_t colourSpace,
                    const LuckyParams* params, uint32_t mode, LuckyGridDouble* grid);

}  // namespace devlibb
