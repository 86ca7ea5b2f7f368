/*
 * Turns five neighbouring lines of input 0 into one line of signed gradient differences.
 * ProcessLines refuses a layout whose work range does not fit, then MakeDiff fetches lines l - 2
 * ... l + 2 and lets qlDirectionMap fill the inner columns. A missing line ends the run with an
 * error, and lines already computed stay written.
 */
#include "stages/qlcMakeVHDiffProc.h"

#include "qlRawModStatus.h"
#include "stages/qlDirectionMapLine.h"
#include "stages/qlStageConventions.h"

qlcMakeVHDiffProc::qlcMakeVHDiffProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 5, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcMakeVHDiffProc::ProcessLines(int32_t first, int32_t last)
{
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    return MakeDiff(first, last);
}

int32_t qlcMakeVHDiffProc::MakeDiff(int32_t first, int32_t last)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    qlcImgProc* in = Input(0);
    if (!in)
        return QL_RAW_MISSING;
    for (int32_t l = first; l <= last; ++l) {
        int32_t* d = GetLineData(l, 0);
        const int32_t* u2 = in->GetLineData(l - 2, 0);
        const int32_t* u1 = in->GetLineData(l - 1, 0);
        const int32_t* c = in->GetLineData(l, 0);
        const int32_t* d1 = in->GetLineData(l + 1, 0);
        const int32_t* d2 = in->GetLineData(l + 2, 0);
        if (!d || !u2 || !u1 || !c || !d1 || !d2)
            return QL_RAW_MISSING;
        // With R == L the inner run from L + 2 to R is empty, so the line is all border: for L =
        // 4, columns 4 ... 7 become 0.
        if (w.R == w.L) {
            for (int32_t x = w.L; x <= w.L + 3; ++x)
                d[x] = 0;
            continue;
        }
        d[w.L] = d[w.L + 1] = 0;
        qlDirectionMap({u2, u1, c, d1, d2, d}, w.L + 2, w.R);
        d[w.R + 1] = d[w.R + 2] = 0;
    }
    return 0;
}
