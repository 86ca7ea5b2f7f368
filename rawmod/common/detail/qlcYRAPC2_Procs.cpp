/*
 * Derives a brightness-weighted detail signal from the low-passed luminance and measures how far
 * it exceeds the main sharpening. Four passes run over the whole line range one after another,
 * because each builds on planes left by those before it: plane 0 takes the Laplacian and then the
 * curve, plane 1 feeds the last pass, and plane 2 receives the excess. The first failing pass ends
 * the call.
 */
#include "detail/qlcYRAPC2_Procs.h"

#include "detail/qlDetailGainTable.h"
#include "detail/qlDetailStage.h"
#include "detail/qlLuminanceDetail.h"

qlcYRAPC2_Procs::qlcYRAPC2_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcYRAPC2_Procs::MakeNegGainTable()
{
    return qlMakeDetailGainTable(m_neg, qlGainRecordAt(m_raw, QL_DETAIL_GAIN_RECORD), m_raw);
}

int32_t qlcYRAPC2_Procs::MakePosGainTable()
{
    return qlMakeDetailGainTable(m_pos, qlGainRecordAt(m_raw, QL_DETAIL_GAIN_RECORD), m_raw);
}

int32_t qlcYRAPC2_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    for (auto pass : {&qlcYRAPC2_Procs::Laplacian, &qlcYRAPC2_Procs::SharpeningCurve,
                      &qlcYRAPC2_Procs::BrightnessGain, &qlcYRAPC2_Procs::Excess})
        if (const int32_t s = (this->*pass)(first, last))
            return s;
    return 0;
}

int32_t qlcYRAPC2_Procs::Laplacian(int32_t first, int32_t last)
{
    qlcImgProc* low = qlLastInputOfKind(*this, kKindYRAPC);
    if (!low)
        return QL_RAW_BAD_SETTING;
    return qlLaplacianInto(*this, *low, 0, first, last, 1);
}

int32_t qlcYRAPC2_Procs::SharpeningCurve(int32_t first, int32_t last)
{
    if (const int32_t s = m_curve.Prepare(qlCurveRecordAt(m_raw, QL_DETAIL_CURVE), m_raw))
        return s;
    // The reduced path takes its level from a different stage, but plane 1 is read in both cases.
    qlcImgProc* level = qlLastInputOfKind(*this, qlReducedPath(m_raw) ? kKindPreY2BC : kKindY2BC_BcGain);
    if (!level)
        return QL_RAW_BAD_SETTING;
    return m_curve.Apply(first, last, m_layout.left, m_layout.right, Plane(0), level->Plane(1), 1, m_raw);
}

int32_t qlcYRAPC2_Procs::BrightnessGain(int32_t first, int32_t last)
{
    // Each gain table is built on first use and kept, so later calls on this object do not read
    // the gain record again.
    if (!m_pos)
        if (const int32_t s = MakePosGainTable())
            return s;
    if (!m_neg)
        if (const int32_t s = MakeNegGainTable())
            return s;
    // The shift rounds down, not toward zero: -5 becomes -2, where a division by 4 would give -1.
    const auto quarter = [](int64_t v) { return int32_t(v >> 2); };
    return qlBrightnessWeightedDetail(*this, m_raw, first, last, 2, m_pos.get(), m_neg.get(), 4, quarter);
}

int32_t qlcYRAPC2_Procs::Excess(int32_t first, int32_t last)
{
    qlcImgProc* main = qlLastInputOfKind(*this, kKindYGAPC2);
    if (!main)
        return QL_RAW_BAD_SETTING;
    const int64_t g = uint16_t(qlTableWordAt(m_raw, QL_DETAIL_EXCESS_GAIN));
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* M = main->GetLineData(l, 0);
        const int32_t* P1 = GetLineData(l, 1);
        int32_t* P2 = GetLineData(l, 2);
        if (!M || !P1 || !P2)
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            const int64_t magnitude = P1[x] < 0 ? -int64_t(P1[x]) : P1[x];
            // The result goes negative where the main sharpening is the stronger one. With g =
            // 512, P1 = -300 and M = 100 it is 150 - 100 = 50; with M = 200 it is -50.
            P2[x] = int32_t((g * magnitude) / 1024 - M[x]);
        }
    }
    return 0;
}
