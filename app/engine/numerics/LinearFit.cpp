// General linear least squares over a list of fitted parameters, and the rearrangement
// of its covariance matrix.
#include "numerics/LinearSolvers.h"
#include "port/Trace.h"

int covsrt(float** covar, int ma, int* lista, int mfit) {
    for (int j = 1; j < ma; ++j)
        for (int i = j + 1; i <= ma; ++i) covar[i][j] = 0.0f;
    for (int i = 1; i < mfit; ++i)
        for (int j = i + 1; j <= mfit; ++j) {
            if (lista[j] > lista[i])
                covar[lista[j]][lista[i]] = covar[i][j];
            else
                covar[lista[i]][lista[j]] = covar[i][j];
        }
    // The fitted variances wait in row 1 while the diagonal is cleared for the unfitted.
    if (ma >= 1) {
        const float swap = covar[1][1];
        for (int j = 1; j <= ma; ++j) {
            covar[1][j] = covar[j][j];
            covar[j][j] = 0.0f;
        }
        if (mfit >= 1) covar[lista[1]][lista[1]] = swap;
        for (int j = 2; j <= mfit; ++j) covar[lista[j]][lista[j]] = covar[1][j];
    }
    for (int j = 2; j <= ma; ++j)
        for (int i = 1; i <= j - 1; ++i) covar[i][j] = covar[j][i];
    return 1;
}

namespace {

// Appends the unnamed parameters behind lista[1..mfit]. Counts first and writes only once
// the list is known to come to exactly ma entries, so a bad list never writes past lista[ma]
// and never names a parameter outside 1..ma.
bool CompleteParameterList(int* lista, int ma, int mfit) {
    if (mfit < 0 || mfit > ma) {
        TRACE("Bad LISTA permutation in LFIT-2");
        return false;
    }
    int unnamed = 0;
    for (int j = 1; j <= ma; ++j) {
        int hits = 0;
        for (int k = 1; k <= mfit; ++k)
            if (lista[k] == j) ++hits;
        if (hits > 1) {
            TRACE("Bad LISTA permutation in LFIT-1");
            return false;
        }
        if (hits == 0) ++unnamed;
    }
    if (mfit + unnamed != ma) {
        TRACE("Bad LISTA permutation in LFIT-2");
        return false;
    }
    int kk = mfit + 1;
    for (int j = 1; j <= ma; ++j) {
        bool named = false;
        for (int k = 1; k <= mfit && !named; ++k) named = lista[k] == j;
        if (!named) lista[kk++] = j;
    }
    return true;
}

}  // namespace

int lfit(float* x, float* y, float* sig, int ndata, float* a, int ma, int* lista, int mfit,
         float** covar, float* chisq) {
    if (!CompleteParameterList(lista, ma, mfit)) return 0;

    float** beta = matrix(1, ma, 1, 1);
    if (!beta) return 0;

    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= mfit; ++k) covar[j][k] = 0.0f;
        beta[j][1] = 0.0f;
    }
    for (int i = 1; i <= ndata; ++i) {
        const float* afunc = x + static_cast<long long>(i - 1) * ma;  // afunc[1..ma]
        float ym = y[i];
        for (int j = mfit + 1; j <= ma; ++j) ym -= a[lista[j]] * afunc[lista[j]];
        const float sig2i = 1.0f / (sig[i] * sig[i]);
        for (int j = 1; j <= mfit; ++j) {
            const float wt = afunc[lista[j]] * sig2i;
            for (int k = 1; k <= j; ++k) covar[j][k] += afunc[lista[k]] * wt;
            beta[j][1] += ym * wt;
        }
    }
    for (int j = 2; j <= mfit; ++j)
        for (int k = 1; k <= j - 1; ++k) covar[k][j] = covar[j][k];

    if (!gaussj(covar, mfit, beta, 1)) {
        free_matrix(beta, 1, ma, 1, 1);
        return 0;
    }
    for (int j = 1; j <= mfit; ++j) a[lista[j]] = beta[j][1];
    free_matrix(beta, 1, ma, 1, 1);

    *chisq = 0.0f;
    for (int i = 1; i <= ndata; ++i) {
        const float* afunc = x + static_cast<long long>(i - 1) * ma;
        float sum = 0.0f;
        for (int j = 1; j <= ma; ++j) sum += a[j] * afunc[j];
        const float r = (y[i] - sum) / sig[i];
        *chisq += r * r;
    }
    covsrt(covar, ma, lista, mfit);
    return 1;
}
