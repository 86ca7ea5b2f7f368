// Least-squares polynomial fit through the normal equations, without pivoting.
#include "numerics/Lstsq.h"

namespace {
constexpr int kMaxDegree = 20;
}

int lstsq(double* x, double* y, int n, int m, double* coef) {
    if (m >= n || m <= 0 || m > kMaxDegree) return 0;

    // Power sums S(1)..S(2m), each power built by repeated multiplication.
    double s[2 * kMaxDegree + 1] = {};
    for (int k = 1; k <= 2 * m; ++k) {
        double sum = 0.0;
        for (int p = 0; p < n; ++p) {
            double power = x[p];
            for (int e = 1; e < k; ++e) power *= x[p];
            sum += power;
        }
        s[k] = sum;
    }

    // Augmented normal equations: columns 0..m the matrix, column m + 1 the right-hand side.
    double mat[kMaxDegree + 1][kMaxDegree + 2];
    const int rhs = m + 1;
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j) mat[i][j] = i + j == 0 ? static_cast<double>(n) : s[i + j];
    for (int i = 0; i <= m; ++i) {
        double sum = 0.0;
        for (int p = 0; p < n; ++p) {
            double power = 1.0;
            for (int e = 0; e < i; ++e) power *= x[p];
            sum += i == 0 ? y[p] : power * y[p];
        }
        mat[i][rhs] = sum;
    }

    // A zero pivot is not caught: a singular system gives infinities or non-numbers.
    for (int i = 0; i <= m; ++i) {
        const double pivot = mat[i][i];
        for (int c = i; c <= rhs; ++c) mat[i][c] /= pivot;
        for (int j = 0; j <= m; ++j) {
            if (j == i) continue;
            const double factor = mat[j][i];
            for (int c = i; c <= rhs; ++c) mat[j][c] -= factor * mat[i][c];
        }
    }
    for (int i = 0; i <= m; ++i) coef[i] = mat[i][rhs];
    return 1;
}
