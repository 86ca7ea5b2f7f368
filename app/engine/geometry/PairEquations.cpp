#include "geometry/PairEquations.h"

#include <array>
#include <cmath>
#include <set>

#include "geometry/CTwoPointList.h"
#include "numerics/LinearSolvers.h"

namespace {

bool ValidIndexList(const int* index, int paramCount)
{
    if (!index || index[0] < 1 || index[0] > paramCount)
        return false;
    for (int i = 1; i <= index[0]; ++i)
        if (index[i] < 0 || index[i] >= paramCount)
            return false;
    return true;
}

// Equal pairs give equal equations. With fewer distinct pairs than half the parameter
// count the system is underdetermined, yet in single precision the elimination rarely
// meets an exact zero pivot: it returns arbitrary values (a singular transform, say)
// that fit the few pairs perfectly and would be kept. Such a system is no fit.
bool EnoughDistinctPairs(const CTwoPointList& list, int paramCount)
{
    const size_t needed = size_t(paramCount + 1) / 2;
    std::set<std::array<int, 4>> seen;
    for (POSITION pos = list.GetHeadPosition(); pos && seen.size() < needed;) {
        const CTwoPoint<int>& r = *list.NextRecord(pos);
        seen.insert({r.m_ptFst.x, r.m_ptFst.y, r.m_ptSnd.x, r.m_ptSnd.y});
    }
    return seen.size() >= needed;
}

// The single-precision work arrays of one fit, released together whatever happens.
struct FitWorkspace {
    int rows, cols;
    float* design;
    float* rhs;
    float* sig;
    float* solution;
    int* lista;
    float** covar;

    FitWorkspace(int nRows, int nCols)
        : rows(nRows), cols(nCols), design(vector(1, nRows * nCols)), rhs(vector(1, nRows)),
          sig(vector(1, nRows)), solution(vector(1, nCols)), lista(ivector(1, nCols)),
          covar(matrix(1, nCols, 1, nCols))
    {
    }
    ~FitWorkspace()
    {
        if (covar)
            free_matrix(covar, 1, cols, 1, cols);
        if (lista)
            free_ivector(lista, 1, cols);
        if (solution)
            free_vector(solution, 1, cols);
        if (sig)
            free_vector(sig, 1, rows);
        if (rhs)
            free_vector(rhs, 1, rows);
        if (design)
            free_vector(design, 1, rows * cols);
    }
    FitWorkspace(const FitWorkspace&) = delete;
    FitWorkspace& operator=(const FitWorkspace&) = delete;

    bool Complete() const { return design && rhs && sig && solution && lista && covar; }
};

}  // namespace

bool FitPairEquations(const CTwoPointList& list, const int* index, int paramCount,
                      const PairEquationFn& rows, double* out)
{
    if (paramCount > PairEquationRows::kMaxParams || !ValidIndexList(index, paramCount))
        return false;
    const int n = index[0];
    const auto writeZeros = [&] {
        for (int i = 1; i <= n; ++i)
            out[index[i]] = 0.0;
    };
    if (!EnoughDistinctPairs(list, n)) {
        writeZeros();
        return false;
    }

    FitWorkspace w(2 * list.GetCount(), n);
    if (!w.Complete()) {
        writeZeros();
        return false;
    }

    int row = 0;
    PairEquationRows eq;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        eq = PairEquationRows();
        rows(*list.NextRecord(pos), eq);
        for (int i = 1; i <= n; ++i)
            w.design[row * n + i] = float(eq.x[index[i]]);
        w.rhs[row + 1] = float(eq.xRhs);
        ++row;
        for (int i = 1; i <= n; ++i)
            w.design[row * n + i] = float(eq.y[index[i]]);
        w.rhs[row + 1] = float(eq.yRhs);
        ++row;
    }
    for (int i = 1; i <= w.rows; ++i)
        w.sig[i] = 1.0f;
    for (int i = 1; i <= n; ++i)
        w.lista[i] = i;

    float chisq = 0;
    bool ok = lfit(w.design, w.rhs, w.sig, w.rows, w.solution, n, w.lista, n, w.covar, &chisq) != 0;
    // A nearly singular system can come back "solved" with infinities or NaN; such a
    // solution is no fit, and reporting it as one would let it into a geometry.
    for (int i = 1; ok && i <= n; ++i)
        ok = std::isfinite(w.solution[i]);
    for (int i = 1; i <= n; ++i)
        out[index[i]] = ok ? double(w.solution[i]) : 0.0;
    return ok;
}
