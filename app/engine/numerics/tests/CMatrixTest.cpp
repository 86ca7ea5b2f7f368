/*
 * Checks the double-precision matrix through its public calls: construction, copying, bounds
 * handling, arithmetic and inversion. Expected values are row-major arrays worked out by hand, and
 * the two Expect helpers read the matrix back through At, so the arithmetic tests also rely on
 * GetDataAt and GetDimensions. Shapes are compared before elements, with CSize holding columns
 * first. Integer-valued cases use a tolerance of 0, while inverses get a tolerance because they
 * are only good to single precision.
 */
#include "numerics/CMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Starting from NAN makes a rejected index visible: GetDataAt then leaves v alone, and a NaN fails
// both EXPECT_EQ and EXPECT_NEAR.
double At(const CMatrix& m, int r, int c) {
    double v = NAN;
    m.GetDataAt(r, c, &v);
    return v;
}

// The expected array is row-major with cols entries per row. ASSERT_EQ leaves only this helper on
// a wrong shape, so the loops never index by a shape the matrix lacks, but the calling test
// carries on.
void ExpectElements(const CMatrix& m, int rows, int cols, const double* expected, double tol) {
    ASSERT_EQ(m.GetDimensions(), CSize(cols, rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            EXPECT_NEAR(At(m, r, c), expected[r * cols + c], tol) << "at (" << r << ", " << c << ")";
}

void ExpectNearIdentity(const CMatrix& m, int n, double tol) {
    ASSERT_EQ(m.GetDimensions(), CSize(n, n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            EXPECT_NEAR(At(m, r, c), r == c ? 1.0 : 0.0, tol) << "at (" << r << ", " << c << ")";
}

}  // namespace

TEST(CMatrixConstruction, WithoutDataHasOnesOnTheDiagonalForAnyShape) {
    // In the 3 x 2 case row 2 has no diagonal element and must be all zeros; in the 2 x 3 case the
    // same holds for column 2.
    const struct { int rows, cols; } shapes[] = {{3, 3}, {2, 3}, {3, 2}, {1, 1}};
    for (const auto& s : shapes) {
        CMatrix m(s.rows, s.cols, nullptr);
        ASSERT_EQ(m.GetDimensions(), CSize(s.cols, s.rows));
        for (int r = 0; r < s.rows; ++r)
            for (int c = 0; c < s.cols; ++c)
                EXPECT_EQ(At(m, r, c), r == c ? 1.0 : 0.0)
                    << s.rows << "x" << s.cols << " at (" << r << ", " << c << ")";
    }
}

TEST(CMatrixConstruction, DataIsRowMajorAndDimensionsAreColumnsThenRows) {
    const double data[] = {1, 2, 3, 4, 5, 6};
    CMatrix m(2, 3, data);
    EXPECT_EQ(m.GetDimensions(), CSize(3, 2));
    EXPECT_EQ(At(m, 0, 2), 3.0);
    EXPECT_EQ(At(m, 1, 0), 4.0);
    EXPECT_EQ(*m.GetDataAt(1, 1), 5.0);
    EXPECT_EQ(*m.GetDataAt(5), 6.0);
    EXPECT_EQ(CMatrix(3, 1, nullptr).GetDimensions(), CSize(1, 3));
    EXPECT_EQ(CMatrix().GetDimensions(), CSize(0, 0));
}

TEST(CMatrixConstruction, CopiesOwnTheirElements) {
    const double data[] = {1, 2, 3, 4};
    CMatrix original(2, 2, data);
    CMatrix copied(original);
    CMatrix assigned(3, 1, nullptr);  // different shape: assignment takes the source's
    assigned = original;
    // The source changes only after both copies exist, so a copy that shared its storage would
    // show 9 at (0, 0) instead of 1.
    original.SetDataAt(0, 0, 9.0);
    ExpectElements(copied, 2, 2, data, 0);
    ExpectElements(assigned, 2, 2, data, 0);

    // Self-assignment must keep the elements; releasing the old storage before reading the source
    // would lose them.
    assigned = assigned;
    ExpectElements(assigned, 2, 2, data, 0);

    const double replacement[] = {5, 6, 7, 8};
    copied.SetData(replacement);
    ExpectElements(copied, 2, 2, replacement, 0);
}

TEST(CMatrixAccess, OutOfRangeIndicesReadAndWriteNothing) {
    // Row and column need separate checks. In a 3 x 3 row-major block (0, 3) has offset 0 * 3 + 3
    // = 3, which is the existing element (1, 0), so a test of the offset alone would let it
    // through.
    const struct { int row, col; } outside[] = {{3, 0}, {0, 3}, {3, 3}, {-1, 0}, {0, -1}};
    for (const auto& p : outside) {
        CMatrix m(3, 3, nullptr);
        double out = 42.0;
        m.GetDataAt(p.row, p.col, &out);
        EXPECT_EQ(out, 42.0) << p.row << ", " << p.col;
        m.SetDataAt(p.row, p.col, 7.0);
        ExpectNearIdentity(m, 3, 0);
    }
    CMatrix m(3, 3, nullptr);
    m.SetDataAt(2, 1, 7.0);
    EXPECT_EQ(At(m, 2, 1), 7.0);
}

TEST(CMatrixArithmetic, SumDifferenceAndProductOfMatchingShapes) {
    const double a[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const double b[] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
    const double sum[] = {3, 2, 4, 5, 8, 6, 7, 9, 14};
    const double diff[] = {-1, 2, 2, 3, 2, 6, 7, 7, 6};
    // Row 0 of the product, for example, starts with 1*2 + 2*1 + 3*0 = 4. All values are small
    // integers, which doubles hold exactly, so no tolerance is needed.
    const double prod[] = {4, 9, 13, 13, 21, 28, 22, 34, 47};
    const CMatrix A(3, 3, a), B(3, 3, b);
    ExpectElements(A + B, 3, 3, sum, 0);
    ExpectElements(A - B, 3, 3, diff, 0);
    ExpectElements(A * B, 3, 3, prod, 0);

    const double v[] = {1, -1, 2};
    const double av[] = {5, 11, 19};
    ExpectElements(A * CMatrix(3, 1, v), 3, 1, av, 0);
}

// Shapes the engine never combines: the results must come from elements that exist.
TEST(CMatrixArithmetic, MismatchedShapesCombineOnlyWhatBothOperandsHold) {
    const double a[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double b[] = {10, 20, 30, 40};
    const CMatrix A(3, 3, a), B(2, 2, b);

    // The sum takes the left operand's shape, and elements with no partner in B stay as they were:
    // 3, 6, 7, 8 and 9.
    const double sum[] = {11, 22, 3, 34, 45, 6, 7, 8, 9};
    ExpectElements(A + B, 3, 3, sum, 0);
    // With the smaller matrix on the left the result shrinks to 2 x 2, as in 26 = 30 - 4 at (1,
    // 0).
    const double diff[] = {9, 18, 26, 35};
    ExpectElements(B - A, 2, 2, diff, 0);

    // Left has more columns than right has rows: only the inner indices 0 and 1 count.
    const double ab[] = {1 * 10 + 2 * 30, 1 * 20 + 2 * 40, 4 * 10 + 5 * 30, 4 * 20 + 5 * 40};
    // The product is 2 x 2, so row 2 of A gives no row in the result.
    ExpectElements(A * B, 2, 2, ab, 0);
    // Left has fewer columns than right has rows.
    const double ba[] = {10 * 1 + 20 * 4, 10 * 2 + 20 * 5, 30 * 1 + 40 * 4, 30 * 2 + 40 * 5};
    ExpectElements(B * A, 2, 2, ba, 0);
}

TEST(CMatrixInverse, DiagonalInvertsToReciprocals) {
    const double d[] = {2, 0, 0, 0, 4, 0, 0, 0, 8};
    const double inv[] = {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125};
    ExpectElements(CMatrix(3, 3, d).Inverse(), 3, 3, inv, 1e-7);
}

TEST(CMatrixInverse, ProductWithTheOriginalIsIdentityToSinglePrecision) {
    // A zero leading element forces a row interchange; the 5 x 5 exceeds the small-size path.
    const double needsPivot[] = {0, 2, 1, 3, 1, -1, 1, 4, 2};
    const double five[] = {4, 1, 0, 2, -1, 1, 5, 1, 0, 2, 0, 1, 6, -2, 1,
                           2, 0, -2, 7, 1, -1, 2, 1, 1, 8};
    const struct { int n; const double* data; } cases[] = {{3, needsPivot}, {5, five}};
    for (const auto& c : cases) {
        const CMatrix m(c.n, c.n, c.data);
        const CMatrix inv = m.Inverse();
        // Both orders are multiplied out, so an inverse that only works from one side is caught.
        ExpectNearIdentity(m * inv, c.n, 2e-6);
        ExpectNearIdentity(inv * m, c.n, 2e-6);
    }
}

TEST(CMatrixInverse, NonSquareGivesTheEmptyMatrix) {
    const CMatrix inv = CMatrix(2, 3, nullptr).Inverse();
    EXPECT_EQ(inv.GetDimensions(), CSize(0, 0));
    EXPECT_EQ(inv.m_pData, nullptr);
}

TEST(CMatrixInverse, ZeroRowStillGivesAFullSizedResult) {
    // The failed decomposition is not examined; the result must still be built in bounds.
    const double z[] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
    // Only the shape is compared: ludcmp refuses a zero row before factoring anything, so the
    // elements hold no meaningful inverse.
    EXPECT_EQ(CMatrix(3, 3, z).Inverse().GetDimensions(), CSize(3, 3));
}
