// Ring model with one correction per link (func5): one pair from every link and the
// closing pair carried through the product of all corrected links, so that the fit
// spreads the closing error over the ring.
#include <vector>

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"
#include "optimize/COptimize.h"
#include "optimize/OptimizeFrame.h"

using namespace optimize;

namespace {

struct RingPair {
    SensorPoint s;
    SensorPoint t;
};

bool RingReadable(CParamBox* const* records, int n)
{
    if (!records || n < 2 || !records[0]) return false;
    if (!ListHasPairs(MatchList(records[0], 1))) return false;
    for (int j = 1; j < n; ++j)
        if (!LocalGeometry(records[j], 0) || !ListHasPairs(MatchList(records[j], 0)))
            return false;
    return true;
}

}  // namespace

float COptimize::func5(const float* a, CSize size, float* value, float* derivatives,
                       const int& index)
{
    const int n = m_nCount;
    const int links = n - 1;
    *value = 0.0f;
    for (int h = 1; h <= 6 * links; ++h) derivatives[h] = 0.0f;
    if (!RingReadable(m_ppParamBox, n)) return 1.0f;

    const SensorFrame frame(size, m_pdbFocal);
    const double f = frame.f;
    std::vector<Mat3> t(links), corrected(links);
    for (int j = 0; j < links; ++j) {
        t[j] = Mat3::From(LocalGeometry(m_ppParamBox[j + 1], 0)->GetTransform());
        corrected[j] = Correction(a + 6 * j + 1) * t[j];
    }
    // after[j] = A(n-2) .. A(j+1), before[j] = A(j-1) .. A0: the ring product with link j
    // taken out, shared by all six derivatives of block j.
    std::vector<Mat3> before(links), after(links);
    before[0] = Mat3::Identity();
    for (int j = 1; j < links; ++j) before[j] = corrected[j - 1] * before[j - 1];
    after[links - 1] = Mat3::Identity();
    for (int j = links - 2; j >= 0; --j) after[j] = after[j + 1] * corrected[j + 1];
    const Mat3 ring = after[0] * corrected[0];

    std::vector<RingPair> pairs(n);
    std::vector<Residual> res(n);
    for (int j = 0; j < links; ++j) {
        tagPOINT fst, snd;
        PairPoints(MatchList(m_ppParamBox[j + 1], 0), index, &fst, &snd);
        pairs[j] = RingPair{frame(fst), frame(snd)};
        res[j] = PairResidual(corrected[j], pairs[j].s, pairs[j].t, f);
    }
    {
        // The closing pair runs from the last image back to the first.
        tagPOINT fst, snd;
        PairPoints(MatchList(m_ppParamBox[0], 1), index, &fst, &snd);
        pairs[links] = RingPair{frame(snd), frame(fst)};
        res[links] = PairResidual(ring, pairs[links].s, pairs[links].t, f);
    }
    float sum = 0.0f;
    for (const Residual& r : res) sum += static_cast<float>(r.Norm2());
    for (int j = 0; m_pnFixList && j < links; ++j) {
        double penalty = 0;
        ForEachFixed(m_pnFixList, [&](int p) {
            penalty += double(a[6 * j + p + 1]) * a[6 * j + p + 1];
        });
        sum += static_cast<float>(penalty);
    }
    *value = sum;

    const Residual& closing = res[links];
    for (int b = 0; b < links; ++b)
        for (int k = 1; k <= 6; ++k) {
            const Mat3 dA = Generator(k) * t[b];
            const Residual dLink = PairResidual(dA, pairs[b].s, pairs[b].t, f);
            const Residual dRing =
                PairResidual(after[b] * dA * before[b], pairs[links].s, pairs[links].t, f);
            derivatives[6 * b + k] =
                static_cast<float>(2 * (res[b].Dot(dLink) + closing.Dot(dRing)));
        }
    ForEachFixed(m_pnFixList, [&](int p) {
        for (int j = 0; j < links; ++j) derivatives[6 * j + p + 1] = 2 * a[6 * j + p + 1];
    });
    return 1.0f;
}
