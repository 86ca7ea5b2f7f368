// The tuning row of a noise-reduction level, shared by the luminance and the two chroma
// noise-reduction stages, and the detail ramp that fades their effect out where the picture is
// busy.
#pragma once

#include <stdint.h>

class qlcImgProc;
class qlcRawInfo;

enum {
    QL_NOISE_LEVELS = 11,
    QL_NOISE_ROW_WORDS = 13,
    QL_FIRST_NOISE_ROW = 5290,  // byte offset of row 0 in the module table
    QL_NOISE_STRENGTH_TENTHS = 10
};

typedef struct qlNoiseReductionRow {
    int16_t luminanceFlag;
    int16_t luminanceWindow;  // must be 5
    int16_t luminanceLow, luminanceHigh;
    int16_t chromaFlag;
    int16_t chromaHeight, chromaWidth;  // must be 17
    int16_t similaritySixteenths;
    int16_t firstChromaLow, firstChromaHigh;
    int16_t secondChromaLow, secondChromaHigh;
    int16_t strength;  // k, in tenths
} qlNoiseReductionRow;

static_assert(sizeof(qlNoiseReductionRow) == 2 * QL_NOISE_ROW_WORDS, "noise-reduction row");

// The row of the develop's noise-reduction level; 96 for a level above 10.
int32_t qlNoiseReductionRowOf(const qlcRawInfo* raw, qlNoiseReductionRow* row);

// 1024 below lo = 2a, 0 above hi = 2b, a straight fall between.
class qlDetailRamp {
public:
    // False for a pair of half thresholds that leaves no fall (equal thresholds).
    bool Set(int16_t halfLow, int16_t halfHigh);
    int32_t operator()(int32_t v) const;
    // The thresholds and the fall per unit in 1/2^20 (at most 2^19 in size), for loops that
    // work it out themselves.
    int32_t Low() const { return m_lo; }
    int32_t High() const { return m_hi; }
    int64_t Slope() const { return m_slope; }

private:
    int32_t m_lo = 0, m_hi = 0;
    int64_t m_slope = 0, m_offset = 0;
};

// The input of a kind among slots 0 to 2 only, a later slot winning; null when none holds one.
qlcImgProc* qlNoiseInputOfKind(const qlcImgProc& stage, int32_t kind);

// (t k + c (10 - k)) / 10: the level's strength mixes the filtered value with the input.
inline int32_t qlMixByStrength(int64_t t, int64_t c, int64_t k)
{
    return int32_t((t * k + c * (QL_NOISE_STRENGTH_TENTHS - k)) / QL_NOISE_STRENGTH_TENTHS);
}
