/*
 * Filters each requested line in two passes: three source lines are combined vertically into the
 * output line, which is then smoothed along its length from the scratch copy in m_before. The
 * source stage and its plane follow from the reduced-path test, made once per call. The scratch
 * line belongs to the object, so two calls on one object must not overlap.
 */
#include "detail/qlcYRAPC_Procs.h"

#include <algorithm>

#include "detail/qlDetailStage.h"
#include "detail/qlSevenTapsLine.h"

namespace {

constexpr int kFullSourcePlane = 3;
constexpr int kReducedSourcePlane = 0;

// The low-pass of the three source lines, then along the line.
constexpr int32_t kVerticalTaps[7] = {0, 0, 2, 4, 2, 0, 0};
constexpr int32_t kHorizontalTaps[7] = {0, 0, 1, 2, 1, 0, 0};

}  // namespace

qlcYRAPC_Procs::qlcYRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 1), m_before(layout.width, 0)
{
    m_kind = kKind;
}

int32_t qlcYRAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* source = qlLastInputOfKind(*this, reduced ? kKindPreWB : kKindRamen2YMix);
    if (!source)
        return QL_RAW_BAD_SETTING;
    if (!qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const int plane = reduced ? kReducedSourcePlane : kFullSourcePlane;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* S[3];
        int32_t* out = GetLineData(l, 0);
        if (!qlThreeLines(*source, l, plane, S) || !out)
            return QL_RAW_MISSING;
        // The outer taps are 0, so the repeated pointers only fill the seven slots; the weights
        // that count are 2, 4, 2.
        const int32_t* lines[7] = {S[0], S[0], S[0], S[1], S[2], S[2], S[2]};
        qlSevenTapsLineApply({lines, kVerticalTaps, 1, 1, out}, L, R);
        // The horizontal pass writes into out, so it reads from this copy; in place, column x
        // would see x - 1 already filtered.
        std::copy(out + L, out + R + 1, m_before.begin() + L);
        // The line's columns before the horizontal pass, each a column further on.
        const int32_t* shifted[7];
        for (int k = 0; k < 7; ++k)
            shifted[k] = m_before.data() + (k - 3);
        qlSevenTapsLineApply({shifted, kHorizontalTaps, 1, 4, out}, L + 1, R - 1);
    }
    return 0;
}
