/*
 * Applies a 3 x 4 integer matrix, scaled by 2048, to each sample position of the lines asked for.
 * The first ProcessLines call has BuildMatrix choose the twelve words from the develop's
 * parameters; later calls reuse them, so a parameter changed in between no longer reaches the
 * matrix. Row 1 gives the luminance, rows 0 and 2 the red and blue differences.
 */
#include "qlP04MatrixProc.h"

#include <cstring>

#include "colour/qlMatrixInputs.h"
#include "qlP04DevelopTables.h"
#include "qlP04Profile.h"
#include "qlRawModStatus.h"

namespace p04 {

namespace {

constexpr int32_t kHokanVHKind = 36;
constexpr int32_t kLuminanceOnlyEffect = 4;
constexpr uint32_t kEffect4Matrix = 4412;

// Rows 0 and 2 add up to 0 and row 1 to 1024: a grey of 1000 in all four samples gives differences
// of 0 and a luminance of 1024 x 1000 / 2048 = 500.
constexpr int16_t kPlainMatrix[qlP04MatrixProc::kWords] = {717, -717, -113, 113, 307, 205,
                                                           113, 399,  -307, 307, 911, -911};

// The camera's colour space from the matrix's, row by row.
constexpr double kCorrection[3][3] = {
    {0.698576759303303, 0.00103425107421862, -0.0417714447175217},
    {-0.184826012708225, 0.99910514140625, -0.0401338848952865},
    {0.0875972028442383, 0.000868261523437608, 0.972406037733307},
};

}  // namespace

qlP04MatrixProc::qlP04MatrixProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 3)
{
    m_kind = kKind;
}

void qlP04MatrixProc::CorrectRows(int16_t m[kWords])
{
    // The copy keeps the old rows, since each new row mixes all three. A column of 717, 307, -307
    // gives 500.88 + 0.32 + 12.82 = 514.02 in row 0, stored as 514.
    int16_t rows[kWords];
    std::memcpy(rows, m, sizeof rows);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[4 * i + j] = int16_t(kCorrection[i][0] * rows[j] + kCorrection[i][1] * rows[4 + j] +
                                   kCorrection[i][2] * rows[8 + j]);
}

int32_t qlP04MatrixProc::BuildMatrix()
{
    // Filled locally and moved to m_matrix at the end, so a failed allocation leaves that null and
    // the next call tries again.
    qlTable<int16_t> m;
    if (!qlAllocTable(m, kWords))
        return QL_RAW_NO_MEMORY;
    const qlcDevelopParams block = qlBodyOf(m_raw);
    // The built-in matrix is used as it stands; matrix option 2 does not correct it.
    if (block.skip == 1) {
        std::memcpy(m.get(), kPlainMatrix, sizeof kPlainMatrix);
    } else {
        for (int i = 0; i < kWords; ++i)
            m[size_t(i)] = block.effect == kLuminanceOnlyEffect ? qlDevelopWord(m_raw, kEffect4Matrix + 2 * uint32_t(i))
                                                                : qlAwbWord(m_raw, i);
        if (block.matrixOption == 2)
            CorrectRows(m.get());
    }
    m_matrix = std::move(m);
    return 0;
}

int32_t qlP04MatrixProc::ProcessLines(int32_t first, int32_t last)
{
    if (!m_matrix)
        if (const int32_t s = BuildMatrix())
            return s;
    const int16_t* m = m_matrix.get();
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const bool reduced = qlReducedPath(m_raw);
    qlMatrixInputs inputs;
    if (const int32_t s = qlFindMatrixInputs(*this, reduced, kHokanVHKind, inputs))
        return s;
    // The two codecs differ for negative sums alone: -3000 becomes -1 toward zero and -2 by the
    // shift.
    const bool towardZero = m_raw && m_raw->info.codecId == kEC131;
    const auto div = [towardZero](int64_t v) { return int32_t(towardZero ? v / 2048 : v >> 11); };
    const bool withMedian = block.chromaMedian != 0;
    for (int32_t l = first; l <= last; ++l) {
        qlMatrixLine line{};
        if (!qlMatrixLinesAt(inputs, reduced, *this, l, line))
            return QL_RAW_MISSING;
        const int32_t *a = line.red, *b = line.green1, *c = line.green2, *d = line.blue;
        const int32_t *c1 = line.redDiff, *c2 = line.blueDiff;
        int32_t *out0 = line.y, *out1 = line.cr, *out2 = line.cb;
        // Coefficient 2 of a row multiplies D (blue) and coefficient 3 multiplies C.
        const auto row = [&](int r, int32_t x) {
            // The sum is taken in 64 bits because a 16-bit coefficient times a 32-bit sample can
            // exceed 32 bits.
            return int64_t(m[4 * r]) * a[x] + int64_t(m[4 * r + 1]) * b[x] + int64_t(m[4 * r + 3]) * c[x] +
                   int64_t(m[4 * r + 2]) * d[x];
        };
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            out0[x] = div(row(1, x));
            if (withMedian) {
                // Two products replace four where a row's coefficients cancel in pairs, as 717 and
                // -717 do: 717 x red - 717 x green is 717 x their difference.
                out1[x] = div(int64_t(m[0]) * c1[x] + int64_t(m[2]) * c2[x]);
                out2[x] = div(int64_t(m[8]) * c1[x] + int64_t(m[10]) * c2[x]);
            } else {
                out1[x] = div(row(0, x));
                out2[x] = div(row(2, x));
            }
        }
    }
    return 0;
}

}  // namespace p04
