/*
 * Multiplies demosaiced planes by a twelve-coefficient matrix to give luminance and two colour
 * differences per pixel. The coefficients are chosen once per call, the input planes are located
 * next, and then the lines are computed; when median-filtered differences are in use, they replace
 * the planes for the two colour outputs but not for luminance.
 */
#include "qlP02TarnMatrix.h"

#include "colour/qlColourStage.h"
#include "colour/qlMatrixInputs.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

// Rows of the colour differences, the luminance and the second difference; each row's
// coefficients apply to P0, P1, P3 and P2 in this order.
constexpr int16_t kNeutralMatrix[12] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
// Must equal the kind of the family's interpolation stage, or the full path would look for its
// planes under the wrong stage.
constexpr int32_t kInterpolationKind = 62;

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
    for (int i = 0; i < 12; ++i)
        c[i] = block.skip == 1 ? kNeutralMatrix[i] : qlAwbWord(m_raw, i);
    const bool differenceForm = block.chromaMedian != 0;
    const bool reduced = qlReducedPath(m_raw);
    qlMatrixInputs inputs;
    if (const int32_t s = qlFindMatrixInputs(*this, reduced, kInterpolationKind, inputs))
        return s;
    for (int32_t l = first; l <= last; ++l) {
        qlMatrixLine line{};
        if (!qlMatrixLinesAt(inputs, reduced, *this, l, line))
            return QL_RAW_MISSING;
        const int32_t *P0 = line.red, *P1 = line.green1, *P2 = line.green2, *P3 = line.blue;
        const int32_t *D1 = line.redDiff, *D2 = line.blueDiff;
        int32_t *y = line.y, *o1 = line.cr, *o2 = line.cb;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // Coefficient 7 belongs to P2 and 6 to P3. The neutral luminance weights sum to 1024,
            // so a grey of 1000 gives 500.
            y[x] = (c[4] * P0[x] + c[5] * P1[x] + c[7] * P2[x] + c[6] * P3[x]) / 2048;
            // The green coefficients drop out because green is already subtracted: in the neutral
            // matrix, 717 * P0 - 717 * P1 is 717 times one difference.
            if (differenceForm) {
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
