// Loop models of the 2 x 2 block: func2 (links in the model), func (lists moved through
// the links beforehand), the Jacobian of the loop product and the linear estimate.
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/CGeometry.h"
#include "optimize/COptimize.h"
#include "optimize/LoopResiduals.h"

using namespace optimize;

namespace {

constexpr int kLoopParams = 18;

// With zero derivatives the observation adds nothing to the normal equations in Mrqcof, so it
// cannot steer the step; only its y value still enters the chi-square.
void ZeroOutputs(float* value, float* derivatives)
{
    *value = 0.0f;
    for (int j = 1; j <= kLoopParams; ++j) derivatives[j] = 0.0f;
}

// Value: the sum of the four squared pair errors; its exact gradient.
void SumOfPairErrors(const LoopEvaluation& e, float* value, float* derivatives)
{
    double sum = 0;
    for (const Residual& r : e.r) sum += r.Norm2();
    *value = static_cast<float>(sum);
    for (int j = 0; j < kLoopParams; ++j) {
        // Dividing by six finds the block's own pair: j = 7 is the second parameter of the left
        // block, takes r[1] and goes to derivatives[8]. The loop pair is added for each parameter
        // because all three blocks take part in the loop product.
        const Residual& own = e.r[j / 6];
        derivatives[j + 1] =
            static_cast<float>(2 * (own.Dot(e.dOwn[j]) + e.r[3].Dot(e.dLoop[j])));
    }
}

// The result points into moved, which therefore has to outlive it. Identity links reduce the
// matrices in EvaluateLoop to the bare corrections.
LoopInputs LinkFree(const MovedLoopLists& moved)
{
    LoopInputs in{Mat3::Identity(), Mat3::Identity(), Mat3::Identity(), {}};
    for (int i = 0; i < 4; ++i) in.lists[i] = &moved.lists[i];
    return in;
}

// Solves the normal equations of rows x = rhs by Gaussian elimination with partial
// pivoting; false for a singular system.
bool SolveLeastSquares(const std::vector<double>& rows, const std::vector<double>& rhs,
                       int cols, double* x)
{
    const int n = cols;
    // Only the products of the rows are kept, so the elimination works on a cols x cols system
    // however many rows there are.
    std::vector<double> ata(n * n, 0.0), atb(n, 0.0);
    const size_t count = rhs.size();
    for (size_t r = 0; r < count; ++r) {
        const double* row = &rows[r * n];
        for (int i = 0; i < n; ++i) {
            if (row[i] == 0) continue;
            atb[i] += row[i] * rhs[r];
            for (int j = 0; j < n; ++j) ata[i * n + j] += row[i] * row[j];
        }
    }
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(ata[r * n + c]) > std::fabs(ata[pivot * n + c])) pivot = r;
        // The pivot is the largest remaining element of the column, so a value this small means
        // the whole rest of the column is practically zero. The solution vector has not been
        // written at this point.
        if (std::fabs(ata[pivot * n + c]) < 1e-300) return false;
        if (pivot != c) {
            for (int j = 0; j < n; ++j) std::swap(ata[c * n + j], ata[pivot * n + j]);
            std::swap(atb[c], atb[pivot]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double q = ata[r * n + c] / ata[c * n + c];
            if (q == 0) continue;
            for (int j = c; j < n; ++j) ata[r * n + j] -= q * ata[c * n + j];
            atb[r] -= q * atb[c];
        }
    }
    // Runs from the last unknown upwards, because each one needs the values of those after it.
    for (int c = n - 1; c >= 0; --c) {
        double s = atb[c];
        for (int j = c + 1; j < n; ++j) s -= ata[c * n + j] * x[j];
        x[c] = s / ata[c * n + c];
    }
    return true;
}

// The two first-order rows of one pair in the columns of one block.
void FillPairRows(double* row0, double* row1, const SensorPoint& s, const SensorPoint& t,
                  double f)
{
    // The coefficients come from expanding PairResidual for M(p) applied to s and collecting
    // p1..p6; the constant part f * (t - s) goes to the right-hand side with its sign changed. For
    // s = (1,2), t = (3,4) and f = 10 the first row is 6, -103, 20, -100, 0, 30, and its
    // right-hand side is -20.
    const double f2 = f * f;
    const double r0[6] = {s.y * t.x, -s.x * t.x - f2, f * s.y, -f2, 0, f * t.x};
    const double r1[6] = {s.y * t.y + f2, -t.y * s.x, -f * s.x, 0, -f2, f * t.y};
    for (int k = 0; k < 6; ++k) {
        row0[k] = r0[k];
        row1[k] = r1[k];
    }
}

}  // namespace

// The links and lists are fetched from the records again for each observation, so changing a
// record during a fit changes the model.
float COptimize::func2(const float* a, CSize size, float* value, float* derivatives,
                       const int& index)
{
    LoopInputs in;
    LoopEvaluation e;
    if (!LoopLinks(m_ppParamBox, &in) ||
        !EvaluateLoop(a, in, SensorFrame(size, m_pdbFocal), index, &e)) {
        ZeroOutputs(value, derivatives);
        return 1.0f;
    }
    SumOfPairErrors(e, value, derivatives);
    return 1.0f;
}

// Gathers and moves all four lists on each call, that is, once per observation and trial step.
float COptimize::func(const float* a, CSize size, float* value, float* derivatives,
                      const int& index)
{
    MovedLoopLists moved;
    LoopEvaluation e;
    if (!MoveLoopLists(m_ppParamBox, size, m_pdbFocal, &moved) ||
        !EvaluateLoop(a, LinkFree(moved), SensorFrame(size, m_pdbFocal), index, &e)) {
        ZeroOutputs(value, derivatives);
        return 1.0f;
    }
    SumOfPairErrors(e, value, derivatives);
    return 1.0f;
}

// The parameters are 0-based here, unlike those of func and func2. The caller receives an array
// from new[] and must release it with delete[].
double* COptimize::Jacobian(const double* p)
{
    const Mat3 m1 = Correction(p), m2 = Correction(p + 6), m3 = Correction(p + 12);
    double* out = new double[kLoopParams * 9];
    for (int k = 0; k < kLoopParams; ++k) {
        const Mat3& g = Generator(k % 6 + 1);
        // Differentiates m3 * m1 * m2 by replacing the factor that holds parameter k with its
        // generator. For k = 13 that is Generator(2) in place of m3, stored in out[117..125].
        const Mat3 d = k < 6 ? m3 * g * m2 : k < 12 ? m3 * m1 * g : g * m1 * m2;
        for (int e = 0; e < 9; ++e) out[9 * k + e] = d.m[e];
    }
    return out;
}

double COptimize::EstParam(CSize size)
{
    double unused[kLoopParams];
    return EstParam(size, unused);
}

// Returns 1.0 on each path, so the result does not tell success from failure. Missing input or a
// singular system yields an all-zero estimate, which stands for identity corrections.
double COptimize::EstParam(CSize size, double* estimate)
{
    for (int j = 0; j < kLoopParams; ++j) estimate[j] = 0;
    MovedLoopLists moved;
    if (size.cx <= 0 || size.cy <= 0 || !MoveLoopLists(m_ppParamBox, size, m_pdbFocal, &moved))
        return 1.0;

    int most = 0;
    for (const CTwoPointList& l : moved.lists) most = std::max(most, l.GetCount());
    const int samples = std::min(100, most);
    const SensorFrame frame(size, m_pdbFocal);
    const double f = frame.f;

    // Each sample fills eight rows, two for each of the four pairs. A longest list of 30 pairs
    // gives 30 samples and 240 rows.
    std::vector<double> rows(static_cast<size_t>(samples) * 8 * kLoopParams, 0.0);
    std::vector<double> rhs(static_cast<size_t>(samples) * 8, 0.0);
    // Seeded once, so that the draws of one estimate differ from one another.
    std::mt19937 random(m_hasSampleSeed
                            ? m_sampleSeed
                            : static_cast<unsigned>(
                                  std::chrono::system_clock::now().time_since_epoch().count()));

    for (int n = 0; n < samples; ++n) {
        double* block = &rows[static_cast<size_t>(n) * 8 * kLoopParams];
        double* b = &rhs[static_cast<size_t>(n) * 8];
        for (int li = 0; li < 4; ++li) {
            const CTwoPointList& list = moved.lists[li];
            // Draws with replacement, so a pair may occur more than once. The modulus needs
            // non-empty lists, which MoveLoopLists has checked, and PairPoints expects a 1-based
            // index, hence pick + 1 below.
            const int pick = static_cast<int>(random() % static_cast<unsigned>(list.GetCount()));
            tagPOINT fst, snd;
            PairPoints(&list, pick + 1, &fst, &snd);
            const bool swapped = li == 1;
            const SensorPoint s = frame(swapped ? snd : fst);
            const SensorPoint t = frame(swapped ? fst : snd);
            double* row0 = block + (2 * li) * kLoopParams;
            double* row1 = row0 + kLoopParams;
            b[2 * li] = f * (s.x - t.x);
            b[2 * li + 1] = f * (s.y - t.y);
            // The loop pair moves with every block to first order.
            const int first = li < 3 ? li : 0;
            // The first three pairs fill only their own six columns. To first order the
            // corrections in the loop product add up, so the fourth pair gets the same six
            // coefficients in all three blocks.
            const int last = li < 3 ? li : 2;
            for (int blk = first; blk <= last; ++blk)
                FillPairRows(row0 + 6 * blk, row1 + 6 * blk, s, t, f);
        }
    }
    if (!SolveLeastSquares(rows, rhs, kLoopParams, estimate))
        for (int j = 0; j < kLoopParams; ++j) estimate[j] = 0;
    return 1.0;
}
