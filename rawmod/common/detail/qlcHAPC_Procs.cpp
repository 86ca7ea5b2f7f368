#include "detail/qlcHAPC_Procs.h"

#include "detail/qlDetailStage.h"

qlcHAPC_Procs::qlcHAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2)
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
    qlcImgProc* mix = qlLastInputOfKind(*this, kKindRamen2YMix);
    if (!mix)
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* X = mix->GetLineData(l, 1);
        int32_t* out = GetLineData(l, 0);
        if (!X || !out)
            return QL_RAW_MISSING;
        for (int32_t x = c.F; x <= c.R2 + 2; ++x) {
            if (x < c.F + 2 || x > c.R2) {
                out[x] = 0;
                continue;
            }
            const int64_t d = 8 * int64_t(X[x]) - X[x - 1] - X[x + 1] - 4 * (int64_t(X[x - 2]) + X[x + 2]) +
                              X[x - 3] + X[x + 3];
            out[x] = int32_t(d / 8);
        }
    }
    return 0;
}

int32_t qlcHAPC_Procs::MakeDetail3(int32_t first, int32_t last)
{
    qlcImgProc* mix = qlLastInputOfKind(*this, kKindRamen2YMix);
    if (!mix)
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* X = mix->GetLineData(l, 1);
        int32_t* out = GetLineData(l, 1);
        if (!X || !out)
            return QL_RAW_MISSING;
        for (int32_t x = c.F; x <= c.R2 + 2; ++x)
            out[x] = x < c.F + 3 || x > c.R2 - 1 ? 0 : int32_t((2 * int64_t(X[x]) - X[x - 2] - X[x + 2]) / 2);
    }
    return 0;
}

int32_t qlcHAPC_Procs::ApplyCurve0(int32_t first, int32_t last)
{
    return m_curve0.RunOnPlane(*this, m_set, QL_APC_HAPC0_CURVE, 0, first, last);
}

int32_t qlcHAPC_Procs::ApplyCurve1(int32_t first, int32_t last)
{
    return m_curve1.RunOnPlane(*this, m_set, QL_APC_HAPC1_CURVE, 1, first, last);
}
