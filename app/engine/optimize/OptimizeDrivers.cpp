// The drivers: lay out observations and parameters, run the common fit loop with the
// model each one names, and write the result into the records or an output array.
#include <algorithm>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"
#include "numerics/LinearSolvers.h"
#include "optimize/COptimize.h"
#include "optimize/LoopResiduals.h"
#include "qlproc.h"
#include "registration/CMergeTwo.h"

using namespace optimize;

namespace {

// The 2 x 2 fit has no step limit of its own; a strictly falling single-precision
// chi-square ends by itself, this only bounds a pathological model.
constexpr int kUnlimitedSteps = 100000;
// Counts the steps after the initialising call. That call already makes one trial step, so a ring
// fit tries up to 30.
constexpr int kRingSteps = 29;
constexpr int kEpiLineSteps = 9999;
constexpr int kHorizonSteps = 29;
constexpr unsigned short kHorizonMode = 65535;

bool PositiveSize(const CSize& size) { return size.cx > 0 && size.cy > 0; }

// The block pointer addresses p1 itself, so with a 1-based parameter vector the callers pass a +
// 1, a + 7 or a + 13.
CMatrix CorrectionMatrix(const float* block)
{
    const Mat3 m = Correction(block);
    return CMatrix(3, 3, m.m);
}

// Appends a reference position and a new geometry with the given transform.
void AppendResult(CParamBox* record, const CPoint& reference, const CGeometry* link,
                  const double* focal, const double* transform)
{
    // The record's lists receive the raw pointers, and nothing is freed here. The position is
    // stored behind a CObject pointer although CPoint is not a CObject, so a reader must cast it
    // back to CPoint before use. One call adds one entry to each list; keep the two in step.
    CGeometry* g = new CGeometry(link->GetDimensions(), focal);
    g->SetTransform(transform);
    record->GetOptiRefList()->AddTail(reinterpret_cast<CObject*>(new CPoint(reference)));
    record->GetOptiGmtyList()->AddTail(g);
}

// At least two records are required because the ring fits count their links as count - 1, and a
// single record would leave none.
bool RingRecordsPresent(CParamBox* const* records, int count)
{
    if (!records || count < 2) return false;
    for (int i = 0; i < count; ++i)
        if (!records[i]) return false;
    return true;
}

}  // namespace

// Returns true once the fit could be initialised; that says nothing about convergence or about the
// chi-square having fallen. The vector a is 1-based and ends with the last accepted parameters,
// since a refused step leaves it unchanged.
bool COptimize::RunFit(ModelFn model, int ndata, int ma, int stepLimit, CSize size, float* a)
{
    float* y = vector(1, ndata);
    float* sig = vector(1, ndata);
    int* lista = ivector(1, ma);
    float** covar = matrix(1, ma, 1, ma);
    float** alpha = matrix(1, ma, 1, ma);
    bool ok = y && sig && lista && covar && alpha;
    if (ok) {
        // Unit deviations weight the observations equally, and the complete list 1..ma means that
        // every parameter is fitted.
        for (int i = 1; i <= ndata; ++i) sig[i] = 1.0f;
        for (int j = 1; j <= ma; ++j) lista[j] = j;
        const ModelFn previous = m_pModel;
        SelectModel(model);
        float chisq = 0.0f;
        // A negative value makes the first call set up the step storage, which the following calls
        // depend on.
        float alamda = -1.0f;
        ok = Nonlin_least_squares(y, sig, ndata, a, ma, lista, ma, covar, alpha, &chisq,
                                  &alamda, size) == 1;
        int failures = 0;
        for (int step = 0; ok && failures < 2 && step < stepLimit; ++step) {
            const float before = chisq;
            Nonlin_least_squares(y, sig, ndata, a, ma, lista, ma, covar, alpha, &chisq, &alamda,
                                 size);
            // A refused step restores the old chi-square, so it compares equal and counts as a
            // failure. Two in a row end the loop: the sequence 10, 8, 8, 7, 7, 7 gives the counts
            // 0, 1, 0, 1, 2 and stops there.
            failures = chisq < before ? 0 : failures + 1;
        }
        if (ok) {
            // Zero selects the finishing call, which releases the process-wide step storage. It is
            // skipped when the initialisation failed, because nothing is held then.
            alamda = 0.0f;
            Nonlin_least_squares(y, sig, ndata, a, ma, lista, ma, covar, alpha, &chisq, &alamda,
                                 size);
        }
        SelectModel(previous);
    }
    if (alpha) free_matrix(alpha, 1, ma, 1, ma);
    if (covar) free_matrix(covar, 1, ma, 1, ma);
    if (lista) free_ivector(lista, 1, ma);
    if (sig) free_vector(sig, 1, ndata);
    if (y) free_vector(y, 1, ndata);
    return ok;
}

bool COptimize::GetOptimizeParam(CSize size)
{
    LoopInputs in;
    if (!m_pdbFocal || !PositiveSize(size) || !LoopLinks(m_ppParamBox, &in)) return false;
    // There are at least as many observations as parameters, and enough to reach each pair of the
    // longest list. With counts of 5, 40, 12 and 7 there are 40 observations, and number 6 uses
    // the first pair of the five-pair list again.
    int ndata = 18;
    for (const CTwoPointList* l : in.lists) ndata = std::max(ndata, l->GetCount());

    constexpr int ma = 18;
    float* a = vector(1, ma);
    if (!a) return false;
    const bool fitted = RunFit(&COptimize::func2, ndata, ma, kUnlimitedSteps, size, a);
    if (fitted) {
        CParamBox* upper = m_ppParamBox[1];
        CParamBox* left = m_ppParamBox[2];
        CParamBox* current = m_ppParamBox[3];
        // Grid positions in the convention of m_ptArrange: the upper and the left record
        // refer to the upper-left one, the current record to the upper one.
        const CPoint upperRef(upper->m_ptArrange.x - 1, upper->m_ptArrange.y);
        // For a current record at (2,2), an upper one at (2,1) and a left one at (1,2), the upper
        // and left references are both (1,1), and the current reference is (2,1), the upper
        // record's position.
        const CPoint leftRef(left->m_ptArrange.x, left->m_ptArrange.y - 1);
        const CPoint currentRef(current->m_ptArrange.x, current->m_ptArrange.y - 1);

        // These must be the same slots that LoopLinks read, since the corrections were fitted to
        // those links. LoopLinks has also checked that they are present.
        CGeometry* g1 = LocalGeometry(upper, 0);
        CGeometry* g2 = LocalGeometryOr0(left);
        CGeometry* g3 = LocalGeometry(current, 1);
        const CMatrix t1(3, 3, g1->GetTransform()), t2(3, 3, g2->GetTransform()),
            t3(3, 3, g3->GetTransform());
        const CMatrix r1 = CorrectionMatrix(a + 1) * t1;
        // The model corrected the inverted left link, M * inverse(T). The record keeps the forward
        // direction, so the result is the inverse of that product, T * inverse(M).
        const CMatrix r2 = t2 * CorrectionMatrix(a + 7).Inverse();
        const CMatrix r3 = CorrectionMatrix(a + 13) * t3;
        AppendResult(upper, upperRef, g1, m_pdbFocal, r1.m_pData);
        AppendResult(left, leftRef, g2, m_pdbFocal, r2.m_pData);
        AppendResult(current, currentRef, g3, m_pdbFocal, r3.m_pData);
    }
    free_vector(a, 1, ma);
    return fitted;
}

bool COptimize::GetOptimizeParam360(CSize size, double* total)
{
    const int n = m_nCount;
    if (!m_pdbFocal || !PositiveSize(size) || !RingRecordsPresent(m_ppParamBox, n)) return false;
    CParamBox* first = m_ppParamBox[0];
    CParamBox* last = m_ppParamBox[n - 1];
    if (!ListHasPairs(MatchList(first, 1)) || !LocalGeometry(first, 1) ||
        !LocalGeometry(last, 1))
        return false;
    // The pair that closes the ring is matched in slot 1 of the first record, so its list counts
    // towards the longest one together with the slot-0 lists of the others.
    int ndata = std::max(6 * (n - 1), MatchList(first, 1)->GetCount());
    for (int i = 0; i < n; ++i) {
        CParamBox* r = m_ppParamBox[i];
        if (!r->m_pWlGeometry) return false;
        // The update loop reads the boundary of each link's predecessor, and the last record is
        // never a predecessor.
        if (i < n - 1 && !r->m_pBoundary) return false;
        if (i == 0) continue;
        if (!LocalGeometry(r, 0) || !ListHasPairs(MatchList(r, 0))) return false;
        ndata = std::max(ndata, MatchList(r, 0)->GetCount());
    }

    const int ma = 6 * (n - 1);
    float* a = vector(1, ma);
    if (!a) return false;
    const bool fitted = RunFit(&COptimize::func5, ndata, ma, kRingSteps, size, a);
    if (fitted) {
        const unsigned short pairDir = QLDEF_HDIR;
        CMergeTwo registrar(m_wMode, pairDir);
        Mat3 ring = Mat3::Identity();
        for (int i = 0; i < n - 1; ++i) {
            CParamBox* previous = m_ppParamBox[i];
            CParamBox* current = m_ppParamBox[i + 1];
            CGeometry* link = LocalGeometry(current, 0);
            CGeometry g(link->GetDimensions(), m_pdbFocal);
            // Adds the second parameter of each block to what total[1] already holds, so the
            // caller must initialise it. The other elements stay untouched.
            if (total) total[1] += a[6 * i + 2];
            const Mat3 corrected = Correction(a + 6 * i + 1) * Mat3::From(link->GetTransform());
            g.SetTransform(corrected.m);
            registrar.AdjustMergeTwoImg(current, &g, previous->m_pBoundary[2].x);
            // The world transform builds on the predecessor's, which the previous pass has just
            // updated, so the links must be handled in ascending order. The transform is read back
            // from g and not from corrected, so a change made to g by the registrar call would
            // carry into the world transform and the ring.
            current->m_pWlGeometry->Multiply(g.GetTransform(),
                                             previous->m_pWlGeometry->GetTransform());
            ring = Mat3::From(g.GetTransform()) * ring;
        }
        // The ring is the product of the links, for three records g2 * g1. The last record stores
        // it and the first one its inverse, so the two closing geometries stay inverse to each
        // other.
        const CMatrix closing(3, 3, ring.m);
        LocalGeometry(last, 1)->SetTransform(closing.m_pData);
        LocalGeometry(first, 1)->SetTransform(closing.Inverse().m_pData);
    }
    free_vector(a, 1, ma);
    return fitted;
}

// Fits a single correction shared by all links, where GetOptimizeParam360 fits one per link. The
// observation count is fixed at 9, and no match list is needed.
bool COptimize::GetOptimizeParam360_2(CSize size)
{
    const int n = m_nCount;
    if (!m_pdbFocal || !RingRecordsPresent(m_ppParamBox, n)) return false;
    CParamBox* first = m_ppParamBox[0];
    CParamBox* last = m_ppParamBox[n - 1];
    if (!LocalGeometry(first, 1) || !LocalGeometry(last, 1)) return false;
    for (int i = 1; i < n; ++i)
        if (!LocalGeometry(m_ppParamBox[i], 0)) return false;

    constexpr int ma = 6;
    float* a = vector(1, ma);
    if (!a) return false;
    const bool fitted = RunFit(&COptimize::func55, 9, ma, kRingSteps, size, a);
    if (fitted) {
        const Mat3 m = Correction(a + 1);
        Mat3 ring = Mat3::Identity();
        for (int i = 1; i < n; ++i) {
            CGeometry* link = LocalGeometry(m_ppParamBox[i], 0);
            CGeometry g(link->GetDimensions(), m_pdbFocal);
            const Mat3 corrected = m * Mat3::From(link->GetTransform());
            g.SetTransform(corrected.m);
            m_ppParamBox[i]->SetLcGeometry(&g, 0);
            // The shared correction enters once per link: three records give M * t2 * M * t1,
            // which is not M * M * t2 * t1.
            ring = corrected * ring;
        }
        // The ring may hold a single record pair, whose slot-1 geometries close it.
        const CMatrix closing(3, 3, ring.m);
        LocalGeometry(last, 1)->SetTransform(closing.m_pData);
        LocalGeometry(first, 1)->SetTransform(closing.Inverse().m_pData);
    }
    free_vector(a, 1, ma);
    return fitted;
}

// Writes the fitted correction as nine row-major elements. On false the output array is left
// untouched.
bool COptimize::GetOptimizeEpiLine(double* out, CSize size)
{
    if (!out || !m_pdbFocal || !PositiveSize(size) || !ListHasPairs(m_pPairList)) return false;
    if (m_wMode != QLDEF_HDIR && m_wMode != QLDEF_VDIR) return false;
    const ModelFn model = m_wMode == QLDEF_HDIR ? &COptimize::func66 : &COptimize::func67;
    constexpr int ma = 6;
    float* a = vector(1, ma);
    if (!a) return false;
    // Fewer than six pairs are accepted. The damping in Nonlin_least_squares adds to each diagonal
    // element even where it is zero, which keeps the normal equations solvable in principle.
    const bool fitted = RunFit(model, m_pPairList->GetCount(), ma, kEpiLineSteps, size, a);
    if (fitted) {
        const Mat3 m = Correction(a + 1);
        for (int e = 0; e < 9; ++e) out[e] = m.m[e];
    }
    free_vector(a, 1, ma);
    return fitted;
}

bool COptimize::GetOptimizeHor(CSize size, double* height)
{
    if (!height || !m_ppParamBox || m_nCount < 1) return false;
    for (int i = 0; i < m_nCount; ++i)
        if (!m_ppParamBox[i] || !m_ppParamBox[i]->m_pWlGeometry) return false;
    // Unlike the model, which RunFit puts back, the mode keeps this value after the call, also
    // when the fit fails.
    m_wMode = kHorizonMode;
    float* a = vector(1, 1);
    if (!a) return false;
    const bool fitted = RunFit(&COptimize::funcdFrame, 1, 1, kHorizonSteps, size, a);
    if (fitted) *height = a[1];
    free_vector(a, 1, 1);
    return fitted;
}

COptimize::RootStatus COptimize::GetOptimizeHor(double* height)
{
    double root = 0;
    // The bracket is symmetric, so the search starts at 0. An end point that is itself a root
    // makes the sign product zero and is reported as ROOT_NO_SIGN_CHANGE. The height is written
    // only for ROOT_FOUND.
    const RootStatus status = rtsafe(DEGtoRAD(-20), DEGtoRAD(20), 0.01, &root);
    if (status == ROOT_FOUND && height) *height = root;
    return status;
}
