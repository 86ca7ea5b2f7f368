/*
 * Exercises the single-precision storage, LU, Gauss-Jordan, covariance and linear-fit routines,
 * which index from 1 and return 1 on success or 0 on refusal. Mat supplies matrices that free
 * themselves, and plain arrays carry an unused element 0 so that their indices match. A
 * decomposition must come before its back substitution, since lubksb reads the factors and row
 * order that ludcmp left behind. The solvers overwrite their inputs, so each test builds its own.
 * Several outputs start at impossible values to show whether a routine wrote them.
 */
#include "numerics/LinearSolvers.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// A matrix indexed from 1, filled row after row, freed on scope exit.
struct Mat {
    // Fewer values than elements are allowed: matrix() hands out zeroed storage, so the rest stay
    // 0, and an empty list gives a zero matrix.
    Mat(int rows, int cols, std::initializer_list<float> values = {})
        : rows(rows), cols(cols), m(matrix(1, rows, 1, cols)) {
        auto it = values.begin();
        for (int r = 1; r <= rows && it != values.end(); ++r)
            for (int c = 1; c <= cols && it != values.end(); ++c) m[r][c] = *it++;
    }
    ~Mat() { free_matrix(m, 1, rows, 1, cols); }
    // A copy would hold the same pointer, and both destructors would free it.
    Mat(const Mat&) = delete;
    Mat& operator=(const Mat&) = delete;
    float* operator[](int r) const { return m[r]; }
    int rows, cols;
    float** m;
};

}  // namespace

TEST(NumericStorage, EveryIndexFromLoToHiIsZeroedAndWritable) {
    // The ranges cover each way the block can be laid out. For -2..2 it has 5 elements and the
    // pointer sits 2 in; for 3..5 it has 6, the first three spare; for -4..-1 it has 5, and index
    // -1 is block element 3.
    const struct { int lo, hi; } ranges[] = {{1, 3}, {0, 0}, {-2, 2}, {3, 5}, {-4, -1}};
    for (const auto& r : ranges) {
        float* v = vector(r.lo, r.hi);
        int* iv = ivector(r.lo, r.hi);
        float** m = matrix(r.lo, r.hi, r.lo, r.hi);
        ASSERT_TRUE(v && iv && m) << r.lo << ".." << r.hi;
        for (int i = r.lo; i <= r.hi; ++i) {
            // Each element is read as zero before it is set to one, so two indices sharing storage
            // would show up as a 1 at the second.
            EXPECT_EQ(v[i], 0.0f);
            EXPECT_EQ(iv[i], 0);
            v[i] = 1.0f;
            iv[i] = 1;
            for (int j = r.lo; j <= r.hi; ++j) {
                EXPECT_EQ(m[i][j], 0.0f);
                m[i][j] = 1.0f;
            }
        }
        free_vector(v, r.lo, r.hi);
        free_ivector(iv, r.lo, r.hi);
        free_matrix(m, r.lo, r.hi, r.lo, r.hi);
    }
    // An empty range still gets an element.
    float* empty = vector(1, 0);
    ASSERT_NE(empty, nullptr);
    free_vector(empty, 1, 0);
}

TEST(LuDecomposition, SolvesASystemNeedingRowInterchanges) {
    Mat a(3, 3, {0, 2, 1, 3, 1, -1, 1, 4, 2});
    int indx[4] = {};
    float d = 0;
    ASSERT_EQ(ludcmp(a.m, 3, indx, &d), 1);
    // The sign records whether the number of interchanges was even or odd. Here column 1 compares
    // the scaled values 0, 3/3 and 1/4, so row 2 moves up.
    EXPECT_TRUE(d == 1.0f || d == -1.0f);
    // Right-hand sides of A * (1, -2, 3) and of a leading-zero vector (solution from the
    // inverse's last column), so the forward pass starts late.
    const struct { float b[4]; float x[4]; } cases[] = {
        {{0, -1, -2, -1}, {0, 1, -2, 3}},
        {{0, 0, 0, 1}, {0, 1, -1, 2}},
    };
    for (const auto& c : cases) {
        // One factorisation serves every right-hand side because lubksb changes only b, which is
        // why b is a fresh copy. In the second case the sums for rows 1 and 2 are zero, so ii is
        // first set at row 3; back substitution then gives 2, -1 and 1.
        float b[4] = {c.b[0], c.b[1], c.b[2], c.b[3]};
        lubksb(a.m, 3, indx, b);
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(b[i], c.x[i], 1e-5) << i;
    }
}

TEST(LuDecomposition, ZeroRowIsRefusedBeforeAnythingChanges) {
    Mat a(3, 3, {2, 1, 0, 0, 0, 0, 1, 3, 5});
    int indx[4] = {7, 7, 7, 7};
    float d = -5;
    EXPECT_EQ(ludcmp(a.m, 3, indx, &d), 0);
    // ludcmp sets d before it scans the rows, so d becomes 1 even on refusal, while the matrix and
    // indx keep their contents.
    EXPECT_EQ(d, 1.0f);
    const float before[9] = {2, 1, 0, 0, 0, 0, 1, 3, 5};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(a[r][c], before[(r - 1) * 3 + c - 1]);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(indx[i], 7);
}

TEST(LuDecomposition, EqualScaledCandidatesChooseTheLaterRow) {
    Mat a(2, 2, {1, 1, 1, -1});
    int indx[3] = {};
    float d = 0;
    ASSERT_EQ(ludcmp(a.m, 2, indx, &d), 1);
    // Both rows have scale 1 and a leading 1, so the candidates tie, and the >= comparison in
    // ludcmp moves the choice to row 2.
    EXPECT_EQ(indx[1], 2);
    EXPECT_EQ(d, -1.0f);
}

TEST(LuDecomposition, ExactlyZeroPivotBecomesTiny) {
    Mat a(2, 2, {1, 2, 2, 4});  // singular without a zero row
    int indx[3] = {};
    float d = 0;
    ASSERT_EQ(ludcmp(a.m, 2, indx, &d), 1);
    // Scaled, the column 1 candidates are 1/2 and 2/4, so the later row moves up. The last pivot
    // is then 2 - 0.5 * 4 = 0 exactly, and ludcmp replaces it with its tiny constant.
    EXPECT_EQ(a[2][2], 1.0e-20f);
}

TEST(GaussJordan, InvertsAndSolvesTogether) {
    Mat a(3, 3, {0, 2, 1, 3, 1, -1, 1, 4, 2});
    Mat b(3, 2, {-1, 0, -2, 0, -1, 1});  // columns: A * (1, -2, 3) and e3
    // On success a holds the inverse and each column of b its solution. The second right-hand side
    // is e3, so its solution equals the inverse's last column.
    ASSERT_EQ(gaussj(a.m, 3, b.m, 2), 1);
    const float inverse[9] = {-2, 0, 1, 7.0f / 3, 1.0f / 3, -1, -11.0f / 3, -2.0f / 3, 2};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_NEAR(a[r][c], inverse[(r - 1) * 3 + c - 1], 1e-5);
    const float x1[4] = {0, 1, -2, 3};
    const float x2[4] = {0, 1, -1, 2};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(b[i][1], x1[i], 1e-5);
        EXPECT_NEAR(b[i][2], x2[i], 1e-5);
    }
}

TEST(GaussJordan, SingularMatrixIsRefused) {
    // No row is zero, but the second repeats the first, so the singularity appears only during
    // elimination.
    Mat a(2, 2, {1, 2, 1, 2});
    Mat b(2, 1, {1, 1});
    EXPECT_EQ(gaussj(a.m, 2, b.m, 1), 0);
}

TEST(CovarianceSort, SpreadsTheFittedBlockToTheNamedParameters) {
    // Parameters 3 and 1 were fitted (in that order); parameter 2 was held fixed.
    Mat covar(3, 3, {4, 1, 9, 1, 2, 9, 9, 9, 9});
    // The leading 2 x 2 block holds variance 4 for parameter 3, variance 2 for parameter 1 and
    // covariance 1 between them. They must land at (3, 3), (1, 1), and (1, 3) with its mirror,
    // while the 9s are leftovers that must become 0.
    int lista[4] = {0, 3, 1, 2};
    EXPECT_EQ(covsrt(covar.m, 3, lista, 2), 1);
    const float expected[9] = {2, 0, 1, 0, 0, 0, 1, 0, 4};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(covar[r][c], expected[(r - 1) * 3 + c - 1]) << r << ", " << c;
}

namespace {

// Basis (1, t, t^2) at t = 0..5 for y = 2 + 3t - t^2.
struct QuadraticFit {
    static constexpr int kPoints = 6;
    static constexpr int kParams = 3;
    float x[kPoints * kParams + 1] = {};
    float y[kPoints + 1] = {};
    float sig[kPoints + 1] = {};
    QuadraticFit() {
        for (int i = 1; i <= kPoints; ++i) {
            const float t = static_cast<float>(i - 1);
            // Basis values are packed flat, kParams per observation. The pointer sits one before
            // the group so that basis[1]..basis[3] address it: observation 3 (t = 2) fills
            // x[7]..x[9] with 1, 2, 4.
            float* basis = x + (i - 1) * kParams;
            basis[1] = 1;
            basis[2] = t;
            basis[3] = t * t;
            y[i] = 2 + 3 * t - t * t;
            sig[i] = 1;
        }
    }
};

}  // namespace

TEST(LinearFit, RecoversAnExactOverdeterminedProblem) {
    QuadraticFit f;
    float a[4] = {};
    int lista[4] = {0, 1, 2, 3};
    Mat covar(3, 3);
    float chisq = -1;
    ASSERT_EQ(lfit(f.x, f.y, f.sig, f.kPoints, a, 3, lista, 3, covar.m, &chisq), 1);
    EXPECT_NEAR(a[1], 2, 1e-4);
    EXPECT_NEAR(a[2], 3, 1e-4);
    EXPECT_NEAR(a[3], -1, 1e-5);
    EXPECT_NEAR(chisq, 0, 1e-6);
    // covar is the inverse of the normal matrix sum(basis * basis^T).
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            // All deviations are 1, so the normal matrix is the plain sum of basis products. It is
            // accumulated in double to keep the check's own rounding out of the comparison.
            double product = 0;
            for (int k = 1; k <= 3; ++k) {
                double normal = 0;
                for (int i = 1; i <= f.kPoints; ++i)
                    normal += f.x[(i - 1) * 3 + k] * f.x[(i - 1) * 3 + c];
                product += covar[r][k] * normal;
            }
            EXPECT_NEAR(product, r == c ? 1 : 0, 1e-3) << r << ", " << c;
        }
}

TEST(LinearFit, HeldParametersKeepTheirValueAndAreAppendedToTheList) {
    QuadraticFit f;
    float a[4] = {0, 0, 3, 0};  // the slope is held at its true value
    // Only the first mfit = 2 entries name fitted parameters; the 0 in the third place is to be
    // filled with the held parameter, 2.
    int lista[4] = {0, 3, 1, 0};
    Mat covar(3, 3);
    float chisq = -1;
    ASSERT_EQ(lfit(f.x, f.y, f.sig, f.kPoints, a, 3, lista, 2, covar.m, &chisq), 1);
    EXPECT_EQ(lista[3], 2);
    EXPECT_NEAR(a[1], 2, 1e-4);
    EXPECT_EQ(a[2], 3);
    EXPECT_NEAR(a[3], -1, 1e-5);
    EXPECT_NEAR(chisq, 0, 1e-6);
    EXPECT_EQ(covar[2][2], 0.0f);
}

TEST(LinearFit, WeightsAreTheInverseSquaredSigmas) {
    // One constant fitted to 1 (sigma 1) and 3 (sigma 2): weights 1 and 1/4.
    float x[3] = {0, 1, 1};
    float y[3] = {0, 1, 3};
    float sig[3] = {0, 1, 2};
    float a[2] = {};
    int lista[2] = {0, 1};
    Mat covar(1, 1);
    float chisq = -1;
    ASSERT_EQ(lfit(x, y, sig, 2, a, 1, lista, 1, covar.m, &chisq), 1);
    // The weighted mean is (1 + 3/4) / (1 + 1/4) = 1.4. Chi-square is 0.4^2 + (1.6 / 2)^2 = 0.8,
    // and the variance is 1 / 1.25 = 0.8.
    EXPECT_NEAR(a[1], 1.4, 1e-6);
    EXPECT_NEAR(chisq, 0.8, 1e-6);
    EXPECT_NEAR(covar[1][1], 0.8, 1e-6);
}

TEST(LinearFit, BadListsAndSingularSystemsAreRefused) {
    const struct { const char* name; int lista[4]; int ma, mfit; } lists[] = {
        {"a parameter named twice", {0, 1, 1, 0}, 2, 2},
        {"a parameter outside 1..ma", {0, 1, 5, 0}, 2, 2},
        {"more fitted than there are parameters", {0, 1, 2, 3}, 2, 3},
    };
    for (const auto& c : lists) {
        QuadraticFit f;
        float a[4] = {0, 7, 7, 7};
        int lista[4] = {c.lista[0], c.lista[1], c.lista[2], c.lista[3]};
        int listaAfter[4] = {c.lista[0], c.lista[1], c.lista[2], c.lista[3]};
        Mat covar(3, 3);
        float chisq = -1;
        EXPECT_EQ(lfit(f.x, f.y, f.sig, f.kPoints, a, c.ma, lista, c.mfit, covar.m, &chisq), 0)
            << c.name;
        EXPECT_EQ(a[1], 7) << c.name;
        EXPECT_EQ(lista[3], listaAfter[3]) << c.name;  // past the list when ma is 2
    }

    // Two identical basis functions make the normal equations singular.
    float x[7] = {0, 1, 1, 2, 2, 3, 3};
    // Both columns are 1, 2, 3, so every element of the normal matrix is 1 + 4 + 9 = 14 and its
    // rows are equal.
    float y[4] = {0, 1, 2, 3};
    float sig[4] = {0, 1, 1, 1};
    float a[3] = {};
    int lista[3] = {0, 1, 2};
    Mat covar(2, 2);
    float chisq = -1;
    EXPECT_EQ(lfit(x, y, sig, 3, a, 2, lista, 2, covar.m, &chisq), 0);
}
