/*
 * Finishes the detail chain by blending detail signals under the control of a local maximum.
 * ProcessLines first writes the 3 x 3 maximum of the previous stage's excess into plane 0, then
 * runs the reduced or the full blend. Plane 0 is both the control input and an output, so a blend
 * must not run twice over a line without a new maximum in between.
 */
#include "detail/qlcYRAPC3_Procs.h"

#include "detail/qlDetailBlendLine.h"
#include "detail/qlDetailStage.h"
#include "detail/qlMax3x3Line.h"
#include "detail/qlcYRAPC2_Procs.h"

namespace {

constexpr int32_t kReducedFloor = 256;
constexpr int32_t kReducedSpan = 3840;

}  // namespace

qlcYRAPC3_Procs::qlcYRAPC3_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 2)
{
    m_kind = kKind;
}

bool qlcYRAPC3_Procs::MakeKnee(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Knee* knee)
{
    // Equal x values would divide by zero in the slope below, so the caller gets false and the
    // knee is left unset.
    if (x1 == x2)
        return false;
    knee->x1 = x1;
    knee->y1 = y1;
    knee->x2 = x2;
    knee->y2 = y2;
    // Slope and offset are kept in 1/1024 units, and the slope is cut toward zero. The points
    // (100, 0) and (300, 1024) give k = 5242 and c = -524200.
    knee->k = (int64_t(y1 - y2) * 1024) / (x1 - x2);
    knee->c = int64_t(y1) * 1024 - int64_t(x1) * knee->k;
    return true;
}

int32_t qlcYRAPC3_Procs::KneeWeight(const Knee& knee, int32_t E)
{
    if (E < knee.x1)
        return knee.y1;
    if (E >= knee.x2)
        return knee.y2;
    // Only inputs from x1 up to just below x2 get here. With the knee (100, 0), (300, 1024), E =
    // 200 gives 524200 / 1024 = 511, one below the exact midpoint because of the truncated slope.
    return int32_t((int64_t(E) * knee.k + knee.c) / 1024);
}

int32_t qlcYRAPC3_Procs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = LocalMaximum(first, last))
        return s;
    return Blend(first, last);
}

int32_t qlcYRAPC3_Procs::LocalMaximum(int32_t first, int32_t last)
{
    qlcImgProc* detail = qlLastInputOfKind(*this, kKindYRAPC2);
    if (!detail)
        return QL_RAW_BAD_SETTING;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* X[3];
        int32_t* out = GetLineData(l, 0);
        if (!qlThreeLines(*detail, l, 2, X) || !out)
            return QL_RAW_MISSING;
        qlMax3x3Line(X, L, R, out);
    }
    return 0;
}

int32_t qlcYRAPC3_Procs::Blend(int32_t first, int32_t last)
{
    return qlReducedPath(m_raw) ? BlendReduced(first, last) : BlendFull(first, last);
}

int32_t qlcYRAPC3_Procs::BlendReduced(int32_t first, int32_t last)
{
    qlcImgProc* detail = qlLastInputOfKind(*this, kKindYRAPC2);
    qlcImgProc* sharpening = qlLastInputOfKind(*this, kKindPreAPC);
    if (!detail || !sharpening)
        return QL_RAW_BAD_SETTING;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* D1 = detail->GetLineData(l, 1);
        const int32_t* S = sharpening->GetLineData(l, 1);
        int32_t* P0 = GetLineData(l, 0);
        if (!D1 || !S || !P0)
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            const int64_t excess = int64_t(P0[x]) - kReducedFloor;
            // The weight stays within 0 to 3840, so a maximum of 256 or less selects the
            // sharpening signal alone and one of 4096 or more the detail alone.
            const int64_t w = excess < 0 ? 0 : excess > kReducedSpan ? kReducedSpan : excess;
            const int64_t A = qlClamp(S[x], -131072, 131071);
            // Each share is cut toward zero on its own before the sum. At w = 1920, D1 = 100 and A
            // = 300 give 50 + 150 = 200, but two inputs of 101 give 50 + 50 = 100.
            P0[x] = int32_t((w * D1[x]) / kReducedSpan + ((kReducedSpan - w) * A) / kReducedSpan);
        }
    }
    return 0;
}

int32_t qlcYRAPC3_Procs::BlendFull(int32_t first, int32_t last)
{
    qlcImgProc* gain = qlLastInputOfKind(*this, kKindYApcGain);
    qlcImgProc* detail = qlLastInputOfKind(*this, kKindYRAPC2);
    if (!gain || !detail)
        return QL_RAW_BAD_SETTING;
    Knee knee;
    // The knee is four consecutive 16-bit words, read two bytes apart. It is made once per call,
    // before the loop, so an unusable record returns QL_RAW_BAD_SETTING before a line is blended.
    if (!MakeKnee(qlTableWordAt(m_raw, QL_DETAIL_KNEE), qlTableWordAt(m_raw, QL_DETAIL_KNEE + 2),
                  qlTableWordAt(m_raw, QL_DETAIL_KNEE + 4), qlTableWordAt(m_raw, QL_DETAIL_KNEE + 6), &knee))
        return QL_RAW_BAD_SETTING;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* D0 = detail->GetLineData(l, 0);
        const int32_t* D1 = detail->GetLineData(l, 1);
        const int32_t* G1 = gain->GetLineData(l, 1);
        const int32_t* G2 = gain->GetLineData(l, 2);
        int32_t* P0 = GetLineData(l, 0);
        int32_t* P1 = GetLineData(l, 1);
        if (!D0 || !D1 || !G1 || !G2 || !P0 || !P1)
            return QL_RAW_MISSING;
        qlDetailBlendLineApply({&knee, D0, D1, G1, G2, P0, P1}, L, R);
    }
    return 0;
}
