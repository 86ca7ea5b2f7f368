// Crout's LU decomposition with implicit partial pivoting, and its back substitution.
#include <cmath>

#include "numerics/LinearSolvers.h"

namespace {
constexpr float kTiny = 1.0e-20f;
// Row scales of small systems stay on the stack: Inverse decomposes a 3 x 3 per point.
constexpr int kStackRows = 16;
}  // namespace

int ludcmp(float** a, int n, int* indx, float* d) {
    float stackScale[kStackRows + 1];
    float* vv = n <= kStackRows ? stackScale : vector(1, n);
    if (!vv) return 0;
    auto release = [&] {
        if (vv != stackScale) free_vector(vv, 1, n);
    };

    *d = 1.0f;
    // Every row is checked before anything changes, so a singular matrix comes back intact.
    for (int i = 1; i <= n; ++i) {
        float big = 0.0f;
        for (int j = 1; j <= n; ++j) {
            const float temp = std::fabs(a[i][j]);
            if (temp > big) big = temp;
        }
        if (big == 0.0f) {
            release();
            return 0;
        }
        vv[i] = 1.0f / big;
    }

    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int imax = j;  // stays in range even when every candidate is not a number
        for (int i = j; i <= n; ++i) {
            float sum = a[i][j];
            for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float dum = vv[i] * std::fabs(sum);
            if (dum >= big) {  // ties go to the later row
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 1; k <= n; ++k) {
                const float dum = a[imax][k];
                a[imax][k] = a[j][k];
                a[j][k] = dum;
            }
            *d = -(*d);
            vv[imax] = vv[j];
        }
        indx[j] = imax;
        if (a[j][j] == 0.0f) a[j][j] = kTiny;
        if (j != n) {
            const float dum = 1.0f / a[j][j];
            for (int i = j + 1; i <= n; ++i) a[i][j] *= dum;
        }
    }
    release();
    return 1;
}

void lubksb(float** a, int n, int* indx, float* b) {
    int ii = 0;  // first non-zero element of the permuted right-hand side
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i];
        float sum = b[ip];
        b[ip] = b[i];
        if (ii) {
            for (int j = ii; j <= i - 1; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0f) {
            ii = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        float sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}
