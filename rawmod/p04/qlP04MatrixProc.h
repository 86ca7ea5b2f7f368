// The colour matrix of the EC131_129 module: demosaiced red, two greens and blue (or, with the
// chroma median on, the median-filtered colour differences) become luminance and the red and
// blue differences, by the white-balance result's matrix, the plain develop's built-in one or
// the luminance-only one of colour effect 4, optionally corrected towards the camera's colour
// space. The EC131 divides toward zero, the EC129 rounds down.
#pragma once

#include "colour/qlColourStage.h"

namespace p04 {

class qlP04MatrixProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 14;
    static constexpr int kWords = 12;

    qlP04MatrixProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

    // The correction of matrix option 2: the three rows replaced by K x (row 0, row 1, row 2),
    // each product sum truncated.
    static void CorrectRows(int16_t m[kWords]);
    // The matrix in use; null before the first line.
    const int16_t* Coefficients() const { return m_matrix.get(); }

private:
    int32_t BuildMatrix();
    qlTable<int16_t> m_matrix;
};

}  // namespace p04
