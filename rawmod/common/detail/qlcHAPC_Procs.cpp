#include "detail/qlcHAPC_Procs.h"

#include "detail/qlDetailStage.h"

namespace {

// How many of the written columns F ... R' + 2 at each end are zero: the band's taps would
// reach past the work columns there.
struct ZeroEdges {
    int32_t left;   // from F
    int32_t right;  // up to R'
};

// One band of the horizontal detail of the mixed luminance, into plane of the stage.
template <class Filter>
int32_t horizontalDetail(qlcImgProc& stage, int32_t first, int32_t last, int32_t plane, ZeroEdges zero,
                         Filter filter)
{
    qlcImgProc* mix = qlLastInputOfKind(stage, kKindRamen2YMix);
    if (!mix)
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(stage.Layout());
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* X = mix->GetLineData(l, 1);
        int32_t* out = stage.GetLineData(l, plane);
        if (!X || !out)
            return QL_RAW_MISSING;
        for (int32_t x = c.F; x <= c.R2 + 2; ++x)
            out[x] = x < c.F + zero.left || x > c.R2 - zero.right ? 0 : filter(X, x);
    }
    return 0;
}

}  // namespace

qlcHAPC_Procs::qlcHAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcHAPC_Procs(name, layout, sampleSize, Form{8, 2})
{
}

qlcHAPC_Procs::qlcHAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form)
    : qlcImgProc(name, 1, layout, sampleSize, 2), m_form(form)
{
    m_kind = kKind;
}

int32_t qlcHAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlEvenColumnsFit(m_layout, 1, 3))
        return QL_RAW_BAD_SETTING;
    for (auto step : {&qlcHAPC_Procs::MakeDetail7, &qlcHAPC_Procs::MakeDetail3, &qlcHAPC_Procs::ApplyCurve0,
                      &qlcHAPC_Procs::ApplyCurve1})
        if (const int32_t s = (this->*step)(first, last))
            return s;
    return 0;
}

int32_t qlcHAPC_Procs::MakeDetail7(int32_t first, int32_t last)
{
    const int64_t divisor = m_form.sevenTapDivisor;
    const auto tap7 = [divisor](const int32_t* X, int32_t x) {
        const int64_t d = 8 * int64_t(X[x]) - X[x - 1] - X[x + 1] - 4 * (int64_t(X[x - 2]) + X[x + 2]) + X[x - 3] +
                          X[x + 3];
        return int32_t(d / divisor);
    };
    return horizontalDetail(*this, first, last, 0, {2, 0}, tap7);
}

int32_t qlcHAPC_Procs::MakeDetail3(int32_t first, int32_t last)
{
    const int64_t divisor = m_form.threeTapDivisor;
    const auto tap3 = [divisor](const int32_t* X, int32_t x) {
        return int32_t((2 * int64_t(X[x]) - X[x - 2] - X[x + 2]) / divisor);
    };
    return horizontalDetail(*this, first, last, 1, {3, 1}, tap3);
}

int32_t qlcHAPC_Procs::ApplyCurve0(int32_t first, int32_t last)
{
    return m_curve0.RunOnPlane(*this, m_set, QL_APC_HAPC0_CURVE, 0, first, last);
}

int32_t qlcHAPC_Procs::ApplyCurve1(int32_t first, int32_t last)
{
    return m_curve1.RunOnPlane(*this, m_set, QL_APC_HAPC1_CURVE, 1, first, last);
}
