/*
 * Turns the signed detail in plane 1 of its source stage into a scaled magnitude in plane 0, with
 * the source chosen by whether the reduced path is on.
 */
#include "detail/qlcYGAPC_Procs.h"

#include "detail/qlDetailStage.h"
#include "detail/qlcYRAPC2_Procs.h"

qlcYGAPC_Procs::qlcYGAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlcYGAPC_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    qlcImgProc* source = qlLastInputOfKind(*this, qlReducedPath(m_raw) ? kKindPreAPC : kKindYApcGain);
    if (!source || !qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const int64_t h = uint16_t(qlTableWordAt(m_raw, QL_DETAIL_MAIN_GAIN));
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* V = source->GetLineData(l, 1);
        int32_t* out = GetLineData(l, 0);
        if (!V || !out)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // Widening before the negation keeps the lowest int32_t value from overflowing. The
            // gain counts in 1/1024: h = 1536 and V = -200 give 300.
            const int64_t magnitude = V[x] < 0 ? -int64_t(V[x]) : V[x];
            out[x] = int32_t((h * magnitude) / 1024);
        }
    }
    return 0;
}
