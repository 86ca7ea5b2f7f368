// What the detail stages (brightness gain, aperture correction, luminance detail, noise
// reduction and the reduced-size path) share: the kinds of the stages they read, the even work
// columns of the full-size sharpening front end, and the guard that keeps their neighbourhood
// reads inside the planes.
#pragma once

#include <stdint.h>

#include "colour/qlApcParams.h"
#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

// Kinds of the stages the detail stages take as inputs.
enum qlDetailInputKind : int32_t {
    kKindCSup = 13,
    kKindY2BC_BcGain = 24,
    kKindYApcGain = 25,
    kKindYMain = 29,
    kKindAFilter = 33,
    kKindRamen2YMix = 34,
    kKindHpaiNotch = 37,
    kKindYRAPC = 39,
    kKindYRAPC2 = 40,
    kKindYRAPC3 = 41,
    kKindYGAPC = 42,
    kKindYGAPC2 = 43,
    kKindPreMabiki = 45,
    kKindPreWB = 46,
    kKindPreAPC = 47,
    kKindPreY2BC = 48
};

// Columns F = 2 floor(L / 2) to R' + 2, R' = 2 floor(R / 2): what the full-size front end writes.
struct qlEvenColumns {
    int32_t F;
    int32_t R2;  // R'
};

inline qlEvenColumns qlEvenColumnsOf(const qlcImgLayout& layout)
{
    const qlWorkRange w = qlWorkRangeOf(layout);
    return {w.L, w.R};
}

// Whether columns first ... last of a line lie inside the planes of the layout.
inline bool qlColumnsInside(const qlcImgLayout& layout, int32_t first, int32_t last)
{
    return first >= 0 && first <= last && last < int32_t(layout.width);
}

// The processing-bypass word of the develop: its sharpening consumers are bypassed as well.
inline bool qlBypassed(const qlcRawInfo* raw)
{
    return qlBodyOf(raw).skip == 1;
}

inline int32_t qlAbs64To32(int64_t v)
{
    return int32_t(v < 0 ? -v : v);
}

// Whether the work columns, widened by before on the left and after on the right, lie inside
// the planes: the stages' neighbourhood reads must not leave the line.
inline bool qlEvenColumnsFit(const qlcImgLayout& layout, int32_t before, int32_t after)
{
    const qlEvenColumns c = qlEvenColumnsOf(layout);
    return qlColumnsInside(layout, c.F - before, c.R2 + after);
}

// Takes the develop's sharpening parameter set on first use; 96 when none applies.
inline int32_t qlHoldApcSet(const qlApcParamSet*& set, const qlcRawInfo* raw)
{
    if (!set)
        set = qlSelectApcParams(raw);
    return set ? 0 : QL_RAW_BAD_SETTING;
}

// The largest value of three lines around column x; at the area's edge columns only the two
// columns inside the area count.
inline int32_t qlMax3x3(const int32_t* const rows[3], int32_t x, int32_t L, int32_t R)
{
    const int32_t from = x == L ? L : x - 1;
    const int32_t to = x == R ? R : x + 1;
    int32_t m = rows[0][from];
    for (int r = 0; r < 3; ++r)
        for (int32_t i = from; i <= to; ++i)
            m = rows[r][i] > m ? rows[r][i] : m;
    return m;
}

// Lines l - 1 ... l + 1 of a plane of a stage; false when one is missing.
inline bool qlThreeLines(const qlcImgProc& stage, int32_t l, int plane, const int32_t* rows[3])
{
    for (int j = -1; j <= 1; ++j)
        if (!(rows[j + 1] = const_cast<qlcImgProc&>(stage).GetLineData(l + j, plane)))
            return false;
    return true;
}

// Whether the area's columns lie inside the planes.
inline bool qlAreaFits(const qlcImgLayout& layout)
{
    return qlColumnsInside(layout, layout.left, layout.right);
}
