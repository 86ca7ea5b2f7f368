// COptimize: corrects the camera geometries of several images at once by nonlinear
// least squares (Levenberg-Marquardt), where the pairwise registration fixes each pair
// on its own. Each corrected image link carries six single-precision parameters
// p1..p6 forming M(p) = [[1, -p3, p2 + p4], [p3, 1, p5 - p1], [-p2, p1, 1 + p6]]
// (small rotations about x, y, z; two shifts of the third column; a change of the third
// diagonal entry), which the drivers multiply into the link transforms.
//
// The object borrows everything it points to. Vectors and matrices of a fit are
// indexed from 1, single precision. The core's work storage is process-wide between
// the initialising and the finishing call of a fit, so one fit runs at a time, on the
// main thread.
//
// Model functions return the quantity that is to vanish: the drivers set every
// observation to 0 and every deviation to 1. The core evaluates the model that the
// driver selected (SelectModel); without a selection it takes the mode word's model:
// 0 func66, 1 func67, 2 func2, 3 func5, any other funcd.
#pragma once

#include "port/CObject.h"
#include "port/PointTypes.h"

class CParamBox;
class CTwoPointList;

class COptimize : public CObject {
public:
    // Model-function frame: (parameters a[1..ma], working size, value out,
    // derivatives[1..ma] out, observation number 1..ndata).
    using ModelFn = float (COptimize::*)(const float*, CSize, float*, float*, const int&);

    // Outcome of the horizon root finder.
    enum RootStatus {
        ROOT_FOUND = 0,
        ROOT_NO_SIGN_CHANGE = 1,  // equal signs (or a zero) at the two bounds
        ROOT_NO_CONVERGENCE = 2,  // 100 iterations without meeting the accuracy
    };

    COptimize();
    // Record-based drivers: records, focal pointer, mode word, count, fixed list.
    COptimize(CParamBox** records, const double* focal, const unsigned short& mode,
              const int& count, const int* fixList);
    // Epipolar fit: focal pointer, pair list, mode word, fixed list.
    COptimize(const double* focal, const CTwoPointList* pairs, const unsigned short& mode,
              const int* fixList);
    ~COptimize() override;

    COptimize(const COptimize&) = delete;
    COptimize& operator=(const COptimize&) = delete;

    // Drivers. Each validates what its model reads and returns false, touching nothing,
    // when records, geometries or point lists are missing or empty or the size is not
    // positive.
    //
    // 2 x 2 block: records[0] upper-left (not read), [1] upper, [2] left, [3] current.
    // Appends one reference position (a CPoint in the grid convention of m_ptArrange,
    // x = column, y = row) and one corrected pair geometry to each of records 1..3.
    bool GetOptimizeParam(CSize size);
    // Ring of count records, six parameters per link; total (may be null) accumulates
    // the rotations about y in total[1].
    bool GetOptimizeParam360(CSize size, double* total);
    // Ring with one block shared by all links (model func55).
    bool GetOptimizeParam360_2(CSize size);
    // Fit over the pair list; writes M(a) as nine doubles, row-major.
    bool GetOptimizeEpiLine(double* matrix, CSize size);
    // Least-squares horizon height (model funcd, mode word set to 65535).
    bool GetOptimizeHor(CSize size, double* height);
    // Horizon height by root finding between -20 and +20 degrees; the height is written
    // only when a root was found.
    RootStatus GetOptimizeHor(double* height);

    // Loop models of the 2 x 2 block (18 parameters): func2 with the links in the model,
    // func with the lists moved through the links beforehand, func3 and func4 weighing
    // the spread of the four pair errors.
    float func2(const float* a, CSize size, float* value, float* derivatives, const int& index);
    float func(const float* a, CSize size, float* value, float* derivatives, const int& index);
    float func3(const float* a, CSize size, float* value, float* derivatives, const int& index);
    float func4(const float* a, CSize size, float* value, float* derivatives, const int& index);
    // 162 doubles (new[]; the caller deletes[]): d(M3 M1 M2)[e] / dp[k] at [9 k + e].
    double* Jacobian(const double* p);
    // First-order linear system of func's residuals on up to 100 sampled pairs, solved in
    // the least-squares sense. Returns 1.0; the overload also writes the 18 estimates
    // (zeros when the system cannot be solved or the records are incomplete).
    double EstParam(CSize size);
    double EstParam(CSize size, double* estimate);
    // The draws of EstParam are seeded from the clock unless a seed is given, so that a
    // test can repeat one estimate exactly.
    void SetSampleSeed(unsigned seed) { m_sampleSeed = seed; m_hasSampleSeed = true; }

    // Ring models: one shared correction (9 observations, 6 parameters; the derivative of
    // the ring product follows the product rule over all links) and one correction per
    // link (6 (count - 1) parameters).
    float func55(const float* a, CSize size, float* value, float* derivatives, const int& index);
    float func5(const float* a, CSize size, float* value, float* derivatives, const int& index);

    // Horizon: least-squares model (one parameter h = a[1]) and the root function.
    void funcd(const float* a, float* value, float* derivatives, const int& index);
    void funcd2(const double& h, double* value, double* derivative);

    // Row and column models of the pair list (6 parameters).
    float func66(const float* a, CSize size, float* value, float* derivatives, const int& index);
    float func67(const float* a, CSize size, float* value, float* derivatives, const int& index);
    float func68(const float* a, CSize size, float* value, float* derivatives, const int& index);
    float func6(const float* a, CSize size, float* value, float* derivatives, const int& index);

    // Levenberg-Marquardt core. Damping < 0 initialises and steps, > 0 steps, 0
    // finishes. 0 for an invalid fit list, 1 otherwise.
    int Nonlin_least_squares(float* y, float* sig, int ndata, float* a, int ma, int* lista,
                             int mfit, float** covar, float** alpha, float* chisq,
                             float* alamda, CSize size);
    void Mrqcof(float* y, float* sig, int ndata, float* a, int ma, int* lista, int mfit,
                float** alpha, float* beta, float* chisq, CSize size);
    // Safeguarded Newton-bisection on funcd2.
    RootStatus rtsafe(double low, double high, double accuracy, double* root);

    // The model Mrqcof evaluates; null returns to the mode word's choice.
    void SelectModel(ModelFn model) { m_pModel = model; }
    ModelFn ModelForMode() const;

    CParamBox** m_ppParamBox;
    int m_nCount;
    unsigned short m_wMode;
    const double* m_pdbFocal;
    const int* m_pnFixList;
    const CTwoPointList* m_pPairList;
    ModelFn m_pModel;

private:
    unsigned m_sampleSeed = 0;
    bool m_hasSampleSeed = false;
    float funcdFrame(const float* a, CSize size, float* value, float* derivatives,
                     const int& index);
    // The common fit loop; false when the core refused the fit.
    bool RunFit(ModelFn model, int ndata, int ma, int stepLimit, CSize size, float* a);
};
