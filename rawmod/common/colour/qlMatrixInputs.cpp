/*
 * Finds the stages a colour matrix reads from, then fetches row pointers from them line by line;
 * qlMatrixLinesAt dereferences both stages, so qlFindMatrixInputs must have returned 0 first.
 */
#include "colour/qlMatrixInputs.h"

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kMedianKind = 16;
constexpr int32_t kReducedBalanceKind = 46;

}  // namespace

int32_t qlFindMatrixInputs(qlcImgProc& matrix, bool reduced, int32_t interpolationKind, qlMatrixInputs& inputs)
{
    inputs.planes = qlLastInputOfKind(matrix, reduced ? kReducedBalanceKind : interpolationKind);
    inputs.median = reduced ? inputs.planes : qlLastInputOfKind(matrix, kMedianKind);
    // On failure inputs may be half filled, for example planes found and median null at full size,
    // so the status decides and not the pointers.
    if (!inputs.planes || !inputs.median)
        return reduced ? QL_RAW_BAD_SETTING : QL_RAW_MISSING;
    return 0;
}

bool qlMatrixLinesAt(const qlMatrixInputs& inputs, bool reduced, qlcImgProc& matrix, int32_t l, qlMatrixLine& line)
{
    // The reduced white balance keeps both greens' value in plane 4 and the differences in 1 and 2.
    line.red = inputs.planes->GetLineData(l, 0);
    line.green1 = inputs.planes->GetLineData(l, reduced ? 4 : 1);
    line.green2 = inputs.planes->GetLineData(l, reduced ? 4 : 2);
    line.blue = inputs.planes->GetLineData(l, 3);
    line.redDiff = inputs.median->GetLineData(l, reduced ? 1 : 0);
    line.blueDiff = inputs.median->GetLineData(l, reduced ? 2 : 1);
    line.y = matrix.GetLineData(l, 0);
    line.cr = matrix.GetLineData(l, 1);
    line.cb = matrix.GetLineData(l, 2);
    // The test comes after all nine fetches, so on false the line already holds this row's
    // pointers, at least one of them null.
    return line.red && line.green1 && line.green2 && line.blue && line.redDiff && line.blueDiff && line.y &&
           line.cr && line.cb;
}
