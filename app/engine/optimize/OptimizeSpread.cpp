// Spread-weighted loop models: func3 adds to the sum of the four pair errors their
// squared spread about the mean, func4 keeps only the spread. The derivatives are the
// full ones: the deviations about the mean sum to zero, so the change of the mean drops
// out and only the block's own pair and the loop pair contribute.
#include "optimize/COptimize.h"
#include "optimize/LoopResiduals.h"

using namespace optimize;

namespace {

constexpr int kLoopParams = 18;

enum class Spread { WithSum, Only };

float SpreadModel(CParamBox** records, const double* focal, const float* a, CSize size,
                  float* value, float* derivatives, int index, Spread kind)
{
    LoopInputs in;
    LoopEvaluation e;
    if (!LoopLinks(records, &in) ||
        !EvaluateLoop(a, in, SensorFrame(size, focal), index, &e)) {
        *value = 0.0f;
        for (int j = 1; j <= kLoopParams; ++j) derivatives[j] = 0.0f;
        return 1.0f;
    }
    const bool withSum = kind == Spread::WithSum;
    double err[4], sum = 0;
    for (int i = 0; i < 4; ++i) sum += (err[i] = e.r[i].Norm2());
    const double mean = 0.25 * sum;
    double spread = 0;
    for (double x : err) spread += (x - mean) * (x - mean);
    *value = static_cast<float>(withSum ? sum + spread : spread);

    for (int j = 0; j < kLoopParams; ++j) {
        const int own = j / 6;
        const double dOwn = 2 * e.r[own].Dot(e.dOwn[j]);
        const double dLoop = 2 * e.r[3].Dot(e.dLoop[j]);
        double d = 2 * (err[own] - mean) * dOwn + 2 * (err[3] - mean) * dLoop;
        if (withSum) d += dOwn + dLoop;
        derivatives[j + 1] = static_cast<float>(d);
    }
    return 1.0f;
}

}  // namespace

float COptimize::func3(const float* a, CSize size, float* value, float* derivatives,
                       const int& index)
{
    return SpreadModel(m_ppParamBox, m_pdbFocal, a, size, value, derivatives, index,
                       Spread::WithSum);
}

float COptimize::func4(const float* a, CSize size, float* value, float* derivatives,
                       const int& index)
{
    return SpreadModel(m_ppParamBox, m_pdbFocal, a, size, value, derivatives, index,
                       Spread::Only);
}
