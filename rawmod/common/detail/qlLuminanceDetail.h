// What the luminance detail chain and the reduced-size sharpening compute alike: the Laplacian
// of a plane over three lines, and the detail weighted by the gain table its sign picks at the
// brightness of the mixed luminance.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "detail/qlDetailGainTable.h"
#include "detail/qlDetailStage.h"
#include "detail/qlSevenTapsLine.h"

// The taps of the Laplacian inside the area: the middle line's left neighbour, the three lines, its
// right neighbour.
inline constexpr int32_t kLaplacianTaps[7] = {-1, -1, 4, -1, -1, 0, 0};

// Plane 0 of the stage over the area: the vertical second difference of plane of source, plus
// the horizontal one away from the area's two end columns, times scale.
inline int32_t qlLaplacianInto(qlcImgProc& stage, const qlcImgProc& source, int plane, int32_t first, int32_t last,
                               int32_t scale)
{
    const int32_t L = stage.Layout().left, R = stage.Layout().right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Y[3];
        int32_t* out = stage.GetLineData(l, 0);
        if (!qlThreeLines(source, l, plane, Y) || !out)
            return QL_RAW_MISSING;
        // The end columns take the vertical difference alone.
        for (int32_t x : {L, R})
            if (L <= R)
                out[x] = int32_t((2 * int64_t(Y[1][x]) - Y[0][x] - Y[2][x]) * scale);
        // Inside, both second differences as one filter over the three lines and the middle
        // line's neighbours.
        const int32_t* lines[7] = {Y[1] - 1, Y[0], Y[1], Y[2], Y[1] + 1, Y[1], Y[1]};
        qlSevenTapsLineApply({lines, kLaplacianTaps, scale, 1, out}, L + 1, R - 1);
    }
    return 0;
}

// Plane 1 of the stage over the area: weigh(d, gain) of the detail d of plane 0 divided by
// divisor, gain the entry of the positive table for d > 0, else of the negative one, at the
// brightness of the luminance plane of the develop's mix scaled for the brightness step
// `exposure` (96 outside its range).
template <class Weigh>
int32_t qlBrightnessWeightedDetailAt(qlcImgProc& stage, int32_t exposure, int32_t first, int32_t last,
                                     int luminancePlane, const uint16_t* positive, const uint16_t* negative,
                                     int32_t divisor, Weigh weigh)
{
    qlcImgProc* mix = qlLastInputOfKind(stage, kKindRamen2YMix);
    if (!mix)
        return QL_RAW_BAD_SETTING;
    if (!qlBrightnessInRange(exposure))
        return QL_RAW_BAD_SETTING;
    const double f = qlBrightnessUpToTwo(exposure);
    const int32_t L = stage.Layout().left, R = stage.Layout().right;
    std::vector<int32_t> index(size_t(std::max(R + 1, 0)));
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Y = mix->GetLineData(l, luminancePlane);
        const int32_t* P0 = stage.GetLineData(l, 0);
        int32_t* P1 = stage.GetLineData(l, 1);
        if (!Y || !P0 || !P1)
            return QL_RAW_MISSING;
        qlBrightnessIndexLine(Y, L, R, f, index.data());
        for (int32_t x = L; x <= R; ++x) {
            const int32_t d = P0[x] / divisor;
            const uint16_t* T = d > 0 ? positive : negative;
            P1[x] = weigh(int64_t(d) * T[index[size_t(x)]]);
        }
    }
    return 0;
}

// The same at the develop's brightness step.
template <class Weigh>
int32_t qlBrightnessWeightedDetail(qlcImgProc& stage, const qlcRawInfo* raw, int32_t first, int32_t last,
                                   int luminancePlane, const uint16_t* positive, const uint16_t* negative,
                                   int32_t divisor, Weigh weigh)
{
    return qlBrightnessWeightedDetailAt(stage, qlBodyOf(raw).exposure, first, last, luminancePlane, positive, negative,
                                        divisor, weigh);
}
