/*
 * Spreads each peak of the sharpening magnitude to its neighbours by writing the 3 x 3 maximum of
 * the kKindYGAPC stage's plane 0 into its own plane 0, for the columns from left to right, both
 * included.
 */
#include "detail/qlcYGAPC2_Procs.h"

#include "detail/qlDetailStage.h"
#include "detail/qlMax3x3Line.h"

qlcYGAPC2_Procs::qlcYGAPC2_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlcYGAPC2_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    qlcImgProc* magnitude = qlLastInputOfKind(*this, kKindYGAPC);
    if (!magnitude || !qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* X[3];
        int32_t* out = GetLineData(l, 0);
        if (!qlThreeLines(*magnitude, l, 0, X) || !out)
            return QL_RAW_MISSING;
        qlMax3x3Line(X, L, R, out);
    }
    return 0;
}
