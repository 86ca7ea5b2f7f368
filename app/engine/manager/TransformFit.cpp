/*
 * Stacks the nine entry equations of each matrix pair into one design matrix and has lfit solve
 * them for the nine entries of X, which are copied out only on success. Input and result pass
 * through float arrays, although the interface takes doubles.
 */
#include "manager/TransformFit.h"

#include <cstddef>
#include <vector>

#include "numerics/LinearSolvers.h"

bool FitCommonTransform(const double* const* inverses, const double* const* targets,
                        int count, double* out)
{
    constexpr int kUnknowns = 9;
    if (count < 1)
        return false;
    const int rows = count * 9;
    // lfit's arrays are 1-based; index 0 is never read.
    std::vector<float> design(size_t(rows) * kUnknowns + 1, 0.0f);
    std::vector<float> rhs(size_t(rows) + 1, 0.0f);
    std::vector<float> sig(size_t(rows) + 1, 1.0f);
    float a[kUnknowns + 1] = {};
    int lista[kUnknowns + 1];
    for (int u = 1; u <= kUnknowns; ++u)
        lista[u] = u;

    // Equation (k, i, j): sum over m of I_k[i][m] X[m][j] = W_k[i][j]; unknown X[m][j]
    // is number m * 3 + j + 1.
    int row = 0;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                ++row;
                // Columns count from 1, so row 1 fills design[1] to [9] and row 2 design[10] to
                // [18]. Six of a row's nine coefficients stay 0.
                float* basis = design.data() + size_t(row - 1) * kUnknowns;
                for (int m = 0; m < 3; ++m)
                    basis[m * 3 + j + 1] = float(inverses[k][i * 3 + m]);
                rhs[size_t(row)] = float(targets[k][i * 3 + j]);
            }

    float** covar = matrix(1, kUnknowns, 1, kUnknowns);
    if (!covar)
        return false;
    float chisq = 0;
    const bool ok = lfit(design.data(), rhs.data(), sig.data(), rows, a, kUnknowns, lista,
                         kUnknowns, covar, &chisq) != 0;
    // Freed before ok is looked at, so that a failed fit releases it too.
    free_matrix(covar, 1, kUnknowns, 1, kUnknowns);
    if (!ok)
        return false;
    for (int u = 0; u < kUnknowns; ++u)
        out[u] = a[u + 1];
    return true;
}
