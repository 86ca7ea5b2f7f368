// Levenberg-Marquardt core (one step per call, single precision) and the safeguarded
// Newton-bisection root finder of the horizon function.
#include <algorithm>
#include <cmath>

#include "numerics/LinearSolvers.h"
#include "optimize/COptimize.h"

namespace {

// Lives from the initialising to the finishing call of a fit; shared by the process,
// so one fit runs at a time.
struct StepStorage {
    float** oneda = nullptr;
    float* atry = nullptr;
    float* da = nullptr;
    float* beta = nullptr;
    float ochisq = 0.0f;
    int ma = 0;
    int mfit = 0;

    bool Live() const { return oneda != nullptr; }
    bool Create(int nParams, int nFit)
    {
        ma = nParams;
        mfit = nFit;
        oneda = matrix(1, mfit, 1, 1);
        atry = vector(1, ma);
        da = vector(1, ma);
        beta = vector(1, ma);
        if (oneda && atry && da && beta) return true;
        Release();
        return false;
    }
    void Release()
    {
        if (beta) free_vector(beta, 1, ma);
        if (da) free_vector(da, 1, ma);
        if (atry) free_vector(atry, 1, ma);
        if (oneda) free_matrix(oneda, 1, mfit, 1, 1);
        *this = StepStorage();
    }
};

StepStorage g_step;

// Completes lista[1..ma] with the parameters not fitted; false when a parameter is named
// twice or the list would not come to exactly ma entries. Nothing is written then.
bool CompleteFitList(int* lista, int ma, int mfit)
{
    if (mfit < 1 || mfit > ma) return false;
    int missing = 0;
    for (int j = 1; j <= ma; ++j) {
        int hits = 0;
        for (int k = 1; k <= mfit; ++k)
            if (lista[k] == j) ++hits;
        if (hits > 1) return false;
        if (hits == 0) ++missing;
    }
    if (mfit + missing != ma) return false;
    int next = mfit;
    for (int j = 1; j <= ma; ++j) {
        bool listed = false;
        for (int k = 1; k <= mfit; ++k) listed = listed || lista[k] == j;
        if (!listed) lista[++next] = j;
    }
    return true;
}

constexpr int kRootIterations = 100;

}  // namespace

int COptimize::Nonlin_least_squares(float* y, float* sig, int ndata, float* a, int ma,
                                    int* lista, int mfit, float** covar, float** alpha,
                                    float* chisq, float* alamda, CSize size)
{
    if (*alamda < 0.0f) {
        if (!CompleteFitList(lista, ma, mfit)) return 0;
        if (g_step.Live()) g_step.Release();  // an earlier fit never finished
        if (!g_step.Create(ma, mfit)) return 0;
        *alamda = 0.01f;
        Mrqcof(y, sig, ndata, a, ma, lista, mfit, alpha, g_step.beta, chisq, size);
        g_step.ochisq = *chisq;
    } else if (!g_step.Live()) {
        return 0;  // no fit has been initialised
    }
    if (*alamda == 0.0f) {
        covsrt(covar, ma, lista, mfit);
        g_step.Release();
        return 1;
    }

    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= mfit; ++k) covar[j][k] = alpha[j][k];
        const double c = alpha[j][j];
        covar[j][j] = static_cast<float>(c + double(*alamda) * (c + 1.0));
        g_step.oneda[j][1] = g_step.beta[j];
    }
    // A singular system leaves what the elimination reached; the chi-square test below
    // refuses an unsuitable step like any other.
    gaussj(covar, mfit, g_step.oneda, 1);
    for (int j = 1; j <= mfit; ++j) g_step.da[j] = g_step.oneda[j][1];
    for (int j = 1; j <= ma; ++j) g_step.atry[j] = a[j];
    for (int j = 1; j <= mfit; ++j) g_step.atry[lista[j]] = a[lista[j]] + g_step.da[j];

    Mrqcof(y, sig, ndata, g_step.atry, ma, lista, mfit, covar, g_step.da, chisq, size);
    if (g_step.ochisq > *chisq) {
        *alamda *= 0.1f;
        g_step.ochisq = *chisq;
        for (int j = 1; j <= mfit; ++j) {
            for (int k = 1; k <= mfit; ++k) alpha[j][k] = covar[j][k];
            g_step.beta[j] = g_step.da[j];
            a[lista[j]] = g_step.atry[lista[j]];
        }
    } else {
        *alamda *= 10.0f;
        *chisq = g_step.ochisq;
    }
    return 1;
}

void COptimize::Mrqcof(float* y, float* sig, int ndata, float* a, int ma, int* lista, int mfit,
                       float** alpha, float* beta, float* chisq, CSize size)
{
    const ModelFn model = m_pModel ? m_pModel : ModelForMode();
    // Room for the widest model frame, so that a model written for more parameters than
    // the fit holds cannot write past the derivative vector.
    const int width = std::max({ma, 18, 6 * (m_nCount - 1)});
    float* dyda = vector(1, width);
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= j; ++k) alpha[j][k] = 0.0f;
        beta[j] = 0.0f;
    }
    *chisq = 0.0f;
    for (int i = 1; i <= ndata; ++i) {
        float ymod = 0.0f;
        (this->*model)(a, size, &ymod, dyda, i);
        const float sig2i = 1.0f / (sig[i] * sig[i]);
        const float dy = y[i] - ymod;
        for (int j = 1; j <= mfit; ++j) {
            const float wt = dyda[lista[j]] * sig2i;
            for (int k = 1; k <= j; ++k) alpha[j][k] += wt * dyda[lista[k]];
            beta[j] += dy * wt;
        }
        *chisq += dy * dy * sig2i;
    }
    for (int j = 2; j <= mfit; ++j)
        for (int k = 1; k < j; ++k) alpha[k][j] = alpha[j][k];
    free_vector(dyda, 1, width);
}

COptimize::RootStatus COptimize::rtsafe(double low, double high, double accuracy, double* root)
{
    double fl, fh, df;
    funcd2(low, &fl, &df);
    funcd2(high, &fh, &df);
    if (fl * fh >= 0.0) return ROOT_NO_SIGN_CHANGE;
    double xl = low, xh = high;
    if (fl >= 0.0) std::swap(xl, xh);

    double z = 0.5 * (low + high);
    double dxold = std::fabs(high - low);
    double dx = dxold;
    double f;
    funcd2(z, &f, &df);
    for (int j = 0; j < kRootIterations; ++j) {
        if (((z - xh) * df - f) * ((z - xl) * df - f) >= 0.0 ||
            std::fabs(2.0 * f) > std::fabs(dxold * df)) {
            dxold = dx;
            dx = 0.5 * (xh - xl);
            z = xl + dx;
            if (xl == z) {
                *root = z;
                return ROOT_FOUND;
            }
        } else {
            dxold = dx;
            dx = f / df;
            const double previous = z;
            z -= dx;
            if (previous == z) {
                *root = z;
                return ROOT_FOUND;
            }
        }
        if (std::fabs(dx) < accuracy) {
            *root = z;
            return ROOT_FOUND;
        }
        funcd2(z, &f, &df);
        if (f < 0.0)
            xl = z;
        else
            xh = z;
    }
    return ROOT_NO_CONVERGENCE;
}
