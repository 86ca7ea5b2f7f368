/*
 * Copies plane 0 of the A-filter stage into this stage's own plane 0 and then runs the sharpening
 * curve on that copy. A bypassed develop ends ProcessLines with success before any check.
 * Otherwise CopyAndCurve obtains the parameter set first, because the curve is prepared from a
 * record inside it, and copies lines only once both input stages are found.
 */
#include "detail/qlcAAPC_Procs.h"

#include <cstring>

#include "detail/qlDetailStage.h"

qlcAAPC_Procs::qlcAAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 7, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcAAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlEvenColumnsFit(m_layout, 0, 2))
        return QL_RAW_BAD_SETTING;
    return CopyAndCurve(first, last);
}

int32_t qlcAAPC_Procs::CopyAndCurve(int32_t first, int32_t last)
{
    if (const int32_t s = qlHoldApcSet(m_set, m_raw))
        return s;
    if (const int32_t s = m_curve.Prepare(qlCurveRecordOf(*m_set, QL_APC_AAPC_CURVE), m_raw))
        return s;
    qlcImgProc* gain = qlLastInputOfKind(*this, kKindY2BC_BcGain);
    qlcImgProc* filter = qlLastInputOfKind(*this, kKindAFilter);
    if (!gain || !filter)
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* a = filter->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 0);
        if (!a || !out)
            return QL_RAW_MISSING;
        // F and R2 + 2 are both included, so R2 - F + 3 samples are copied.
        std::memcpy(out + c.F, a + c.F, size_t(c.R2 + 2 - c.F + 1) * sizeof(int32_t));
    }
    return m_curve.RunOnPlane(*this, m_set, QL_APC_AAPC_CURVE, 0, first, last);
}
