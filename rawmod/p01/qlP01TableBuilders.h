// The look-up tables a develop path builds before its line loop, each from a small record of
// signed 16-bit words of the working parameters: the luminance and RGB tone curves (piecewise
// quadratic in fixed point), and the chroma-limit, highlight, level-gain and coring tables
// (piecewise linear, in floating point, truncated toward zero).
#pragma once

#include <stdint.h>

namespace p01 {

// Curve table A (32 words): first knee / 4, five groups of offset, linear and quadratic
// coefficients, post-shift code and small-scale flag, second knee / 4, a sixth group.
uint16_t VkfPlay_CurveA(int32_t x, const int16_t* curveA);
// Curve table B (45 words): lower input limit / 4, group A (negative inputs), first knee / 4,
// groups B to F, second knee / 4, group G; groups of six words (a quarter and a divisor flag).
int16_t VkfPlay_CurveB(int32_t x, const int16_t* curveB);
// luminance[x] = CurveA(x), x < n; rgb[e] = CurveB(e - shift), e < shift + n.
void VkfPlay_BuildCurveTables(uint16_t* luminance, int16_t* rgb, const int16_t* curveA, const int16_t* curveB,
                              int32_t n, int32_t shift);
// Gain (1/1024) by chroma magnitude: flat, then two falling lines through a knee.
void VkfPlay_BuildChromaLimitTable(int16_t* table, const int16_t* record, uint32_t count);
// Gain (1/1024) by luminance level / 8: low segment, 1024, shoulder, steep segment, 0.
void VkfPlay_BuildHighlightTable(int16_t* table, const int16_t* record, int32_t count);
// Whether the highlight record holds only codes the builder has segments for: r1 0 ... 3, r2
// and r3 of 0, 1, 2, 4 ... 8 or 11.
bool VkfPlay_HighlightCodesKnown(const int16_t* record);
// Sharpening gain by luminance level / 8: rising, flat at 16 x level, falling to 0 at the knee.
void VkfPlay_BuildLevelGainTable(int16_t* table, const int16_t* record, int32_t count);
// Sharpening amplitude by input amplitude: cored to 0, then three lines, never negative.
void VkfPlay_BuildCoringTable(int16_t* table, const int16_t* record, int32_t count);

}  // namespace p01
