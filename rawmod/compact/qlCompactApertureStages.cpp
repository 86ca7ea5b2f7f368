/*
 * Adapts the reference sharpening stages by handing each base constructor a Form of constants and
 * overriding the steps that differ. Each curve override runs the stage's own curve step over one
 * plane with the parameter set from HeldSet() and returns its status. ShapeDetail is the one step
 * with arithmetic of its own here, changing the lines in place.
 */
#include "qlCompactApertureStages.h"

#include <vector>

#include "detail/qlDetailStage.h"

namespace {

constexpr int32_t kHorizontalDivisor = 8, kVerticalDivisor = 2;
constexpr int kSmoothingWord = 4;  // set +8
constexpr int16_t kSmoothing = 6;
constexpr int32_t kStepFailed = 1;

}  // namespace

qlcHAPC_ProcsCompact::qlcHAPC_ProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcHAPC_Procs(name, layout, sampleSize, Form{16, 4})
{
}

int32_t qlcHAPC_ProcsCompact::ApplyCurve0(int32_t first, int32_t last)
{
    return m_curve0.RunOnPlane(*this, HeldSet(), QL_APC_HAPC0_CURVE, 0, kHorizontalDivisor, first, last);
}

int32_t qlcHAPC_ProcsCompact::ApplyCurve1(int32_t first, int32_t last)
{
    return m_curve1.RunOnPlane(*this, HeldSet(), QL_APC_HAPC1_CURVE, 1, kHorizontalDivisor, first, last);
}

qlcVAPC_ProcsCompact::qlcVAPC_ProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcVAPC_Procs(name, layout, sampleSize, Form{kKindHpaiNotch, 0, 8})
{
}

int32_t qlcVAPC_ProcsCompact::ShapeDetail(int32_t first, int32_t last)
{
    // Bound by reference, so qlHoldApcSet works on the stage's own pointer and not on a copy of
    // it.
    const qlApcParamSet*& set = HeldSet();
    if (const int32_t s = qlHoldApcSet(set, m_raw))
        return s;
    // The weights below are fixed, so a set with another smoothing word is refused before a line
    // is changed.
    if (set->words[kSmoothingWord] != kSmoothing)
        return kStepFailed;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    // Holds columns F to R' + 1, since the last filtered column, R', still reads its right
    // neighbour.
    std::vector<int64_t> before(size_t(c.R2 + 2 - c.F), 0);
    for (int32_t l = first; l <= last; ++l) {
        int32_t* p = GetLineData(l, 0);
        if (!p)
            return QL_RAW_MISSING;
        for (int32_t x = c.F; x < c.R2 + 2; ++x)
            before[size_t(x - c.F)] = p[x];
        const auto b = [&](int32_t x) { return before[size_t(x - c.F)]; };
        // Reads the copy because p[x - 1] is already overwritten. The weights sum to 4 but are
        // halved, so a flat detail doubles: 10, 20, 30 gives (10 + 40 + 30) / 2 = 40.
        for (int32_t x = c.F + 2; x <= c.R2; ++x)
            p[x] = int32_t((b(x - 1) + 2 * b(x) + b(x + 1)) / 2);
    }
    return 0;
}

int32_t qlcVAPC_ProcsCompact::ApplyCurve(int32_t first, int32_t last)
{
    return m_curve.RunOnPlane(*this, HeldSet(), QL_APC_VAPC_CURVE, 0, kVerticalDivisor, first, last);
}

qlcRAPC_ProcsCompact::qlcRAPC_ProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcRAPC_Procs(name, layout, sampleSize, Form{{1, 4}, {{1, 16}, {1, 16}, {1, 4}}, 4})
{
}

int32_t qlcRAPC_ProcsCompact::ApplyCurve(int32_t first, int32_t last)
{
    return m_curve.RunOnPlane(*this, HeldSet(), QL_APC_RAPC_CURVE, 0, kVerticalDivisor, first, last);
}

qlcY2BC_BcGainProcsCompact::qlcY2BC_BcGainProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcY2BC_BcGainProcs(name, layout, sampleSize, Form{true, true})
{
}
