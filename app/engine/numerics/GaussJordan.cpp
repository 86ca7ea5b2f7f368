// Gauss-Jordan elimination with full pivoting.
#include <cmath>
#include <utility>

#include "numerics/LinearSolvers.h"

namespace {

// Reduces a to the identity in place, one pivot per pass, applying the same row operations to the
// m right-hand sides in b. On success b holds the solutions and a its own inverse, which lfit goes
// on to use as the covariance. The struct's destructor frees the index arrays on every return
// path. A 0 returned once elimination has begun can leave a and b partly reduced.
struct PivotBookkeeping {
    explicit PivotBookkeeping(int n)
        : n(n), indxc(ivector(1, n)), indxr(ivector(1, n)), ipiv(ivector(1, n)) {}
    ~PivotBookkeeping() {
        free_ivector(ipiv, 1, n);
        free_ivector(indxr, 1, n);
        free_ivector(indxc, 1, n);
    }
    bool ok() const { return indxc && indxr && ipiv; }
    int n;
    int* indxc;
    int* indxr;
    int* ipiv;
};

}  // namespace

int gaussj(float** a, int n, float** b, int m) {
    PivotBookkeeping book(n);
    if (!book.ok()) return 0;
    int* indxc = book.indxc;
    int* indxr = book.indxr;
    int* ipiv = book.ipiv;  // zero-filled: no column used yet

    for (int i = 1; i <= n; ++i) {
        float big = 0.0f;
        int irow = 0;
        int icol = 0;
        for (int j = 1; j <= n; ++j) {
            // The swap below moves each pivot row to index icol, so one flag retires both that row
            // and that column.
            if (ipiv[j] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[k] == 0) {
                    if (std::fabs(a[j][k]) >= big) {  // ties go to the last candidate met
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return 0;
                }
            }
        }
        // No candidate at all happens only when every remaining element is not a number.
        if (icol == 0) return 0;
        ++ipiv[icol];
        // Only rows move here, which leaves the inverse's columns permuted until the final loop.
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
            for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0f) return 0;
        const float pivinv = 1.0f / a[icol][icol];
        // Storing 1 before scaling builds the inverse in a's own storage: with n = 1, a = 4 and b
        // = 8 become 0.25 and 2.
        a[icol][icol] = 1.0f;
        for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
        for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol) continue;
            const float dum = a[ll][icol];
            a[ll][icol] = 0.0f;
            for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
            for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
        }
    }
    // Column swaps are undone last to first because later ones act on already permuted columns; b
    // needs no reordering.
    for (int l = n; l >= 1; --l) {
        if (indxr[l] == indxc[l]) continue;
        for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
    return 1;
}
