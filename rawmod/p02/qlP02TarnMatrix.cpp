/*
 * Turns four colour planes into luminance (plane 0) and two colour differences (planes 1 and 2)
 * with a 3 x 4 matrix. Luminance is always computed from the planes themselves, while the
 * differences come either from the same planes or from ready-made difference planes, as the
 * chromaMedian setting decides. The path in use decides which input stage and plane numbers feed
 * the one shared loop.
 */
#include "qlP02TarnMatrix.h"

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

// Rows of the colour differences, the luminance and the second difference; each row's
// coefficients apply to P0, P1, P3 and P2 in this order.
constexpr int16_t kNeutralMatrix[12] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
constexpr int32_t kInterpolationKind = 62, kMedianKind = 16, kReducedBalanceKind = 46;

}  // namespace

qlcMatrixProcTarn::qlcMatrixProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcMatrixProcTarn::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    int32_t c[12];
    // In the neutral matrix both difference rows sum to 0 and the luminance row to 1024, so planes
    // all at 1000 give a luminance of 500 and no colour.
    for (int i = 0; i < 12; ++i)
        c[i] = block.skip == 1 ? kNeutralMatrix[i] : qlAwbWord(m_raw, i);
    const bool differenceForm = block.chromaMedian != 0;
    const bool reduced = qlReducedPath(m_raw);
    qlcImgProc* planes = qlLastInputOfKind(*this, reduced ? kReducedBalanceKind : kInterpolationKind);
    // Required on the full path even when the difference form is off.
    qlcImgProc* median = reduced ? planes : qlLastInputOfKind(*this, kMedianKind);
    if (!planes || !median)
        return reduced ? QL_RAW_BAD_SETTING : QL_RAW_MISSING;
    // Which plane of the input holds P0 ... P3, D1 and D2.
    const int p[6] = {0, reduced ? 4 : 1, reduced ? 4 : 2, 3, reduced ? 1 : 0, reduced ? 2 : 1};
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* P0 = planes->GetLineData(l, p[0]);
        const int32_t* P1 = planes->GetLineData(l, p[1]);
        const int32_t* P2 = planes->GetLineData(l, p[2]);
        const int32_t* P3 = planes->GetLineData(l, p[3]);
        const int32_t* D1 = median->GetLineData(l, p[4]);
        const int32_t* D2 = median->GetLineData(l, p[5]);
        int32_t* y = GetLineData(l, 0);
        int32_t* o1 = GetLineData(l, 1);
        int32_t* o2 = GetLineData(l, 2);
        if (!P0 || !P1 || !P2 || !P3 || !D1 || !D2 || !y || !o1 || !o2)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // Coefficient 7 goes with P2 and 6 with P3; the rows are not stored in plane order.
            y[x] = (c[4] * P0[x] + c[5] * P1[x] + c[7] * P2[x] + c[6] * P3[x]) / 2048;
            if (differenceForm) {
                // Two coefficients per row suffice where the others are their negatives: the
                // neutral 717 * P0 - 717 * P1 equals 717 * (P0 - P1).
                o1[x] = (c[0] * D1[x] + c[2] * D2[x]) / 2048;
                o2[x] = (c[8] * D1[x] + c[10] * D2[x]) / 2048;
            } else {
                o1[x] = (c[0] * P0[x] + c[1] * P1[x] + c[3] * P2[x] + c[2] * P3[x]) / 2048;
                o2[x] = (c[8] * P0[x] + c[9] * P1[x] + c[11] * P2[x] + c[10] * P3[x]) / 2048;
            }
        }
    }
    return 0;
}

}  // namespace p02
