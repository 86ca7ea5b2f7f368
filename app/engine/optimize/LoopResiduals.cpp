// Residuals of the 2 x 2 block and the lists the link-free variant moves beforehand.
#include "optimize/LoopResiduals.h"

#include "records/CParamBox.h"
#include "geometry/CGeometry.h"

namespace optimize {

// Reads records[1..3] only; records[0] is not looked at. The links are stored before the lists are
// checked, so after a false return the structure may be partly filled and must not be used.
bool LoopLinks(CParamBox* const* records, LoopInputs* in)
{
    if (!records || !records[1] || !records[2] || !records[3]) return false;
    CGeometry* g1 = LocalGeometry(records[1], 0);
    CGeometry* g2 = LocalGeometryOr0(records[2]);
    CGeometry* g3 = LocalGeometry(records[3], 1);
    if (!g1 || !g2 || !g3) return false;
    in->t1 = Mat3::From(g1->GetTransform());
    in->t2 = Mat3::From(g2->GetTransformInv());
    in->t3 = Mat3::From(g3->GetTransform());
    in->lists[0] = MatchList(records[1], 0);
    in->lists[1] = MatchListOr0(records[2]);
    in->lists[2] = MatchList(records[3], 1);
    in->lists[3] = MatchList(records[3], 0);
    for (const CTwoPointList* l : in->lists)
        if (!ListHasPairs(l)) return false;
    return true;
}

// The link-free counterpart of LoopLinks. It takes the left record from slot 0 directly, whereas
// LoopLinks prefers slot 1 and falls back to slot 0.
bool MoveLoopLists(CParamBox* const* records, const CSize& size, const double* focal,
                   MovedLoopLists* out)
{
    if (!records || !records[1] || !records[2] || !records[3]) return false;
    CGeometry* g1 = LocalGeometry(records[1], 0);
    CGeometry* g2 = LocalGeometry(records[2], 0);
    CGeometry* g3 = LocalGeometry(records[3], 1);
    const CTwoPointList* src[4] = {MatchList(records[1], 0), MatchList(records[2], 0),
                                   MatchList(records[3], 1), MatchList(records[3], 0)};
    if (!g1 || !g2 || !g3) return false;
    for (const CTwoPointList* l : src)
        if (!ListHasPairs(l)) return false;
    for (int i = 0; i < 4; ++i) out->lists[i] = *src[i];

    CGeometry mover(size, focal);
    mover.SetTransform(g1->GetTransform());
    out->lists[0].MoveSndList(1, &mover);
    mover.SetTransform(g2->GetTransformInv());
    out->lists[1].MoveFstList(1, &mover);
    mover.SetTransform(g3->GetTransform());
    out->lists[2].MoveSndList(1, &mover);
    // The two calls chain g3, g1 and the inverse of g2, in the same order as the loop matrix in
    // EvaluateLoop. The second call takes the mover's own transform as its left factor, so the
    // first one has to run before it.
    mover.Multiply(g3->GetTransform(), g1->GetTransform());
    mover.Multiply(mover.GetTransform(), g2->GetTransformInv());
    out->lists[3].MoveSndList(1, &mover);
    return true;
}

// The parameter vector is 1-based: a[1..6] corrects the upper link, a[7..12] the left one and
// a[13..18] the current one. With all of them zero the corrections are identities and the
// residuals are those of the bare links.
bool EvaluateLoop(const float* a, const LoopInputs& in, const SensorFrame& frame, int index,
                  LoopEvaluation* out)
{
    tagPOINT fst[4], snd[4];
    // PairPoints wraps the index for each list separately, so a short list repeats its pairs while
    // a longer one is still being walked.
    for (int i = 0; i < 4; ++i)
        if (!PairPoints(in.lists[i], index, &fst[i], &snd[i])) return false;

    const Mat3 m1 = Correction(a + 1), m2 = Correction(a + 7), m3 = Correction(a + 13);
    const Mat3 a1 = m1 * in.t1, a2 = m2 * in.t2, a3 = m3 * in.t3;
    const Mat3 loop = a3 * a1 * a2;
    const Mat3 a3a1 = a3 * a1, a1a2 = a1 * a2;
    const double f = frame.f;

    // Pair B runs from the record's own image back to the shared reference.
    SensorPoint s[4], t[4];
    for (int i = 0; i < 4; ++i) {
        const bool swapped = i == 1;
        s[i] = frame(swapped ? snd[i] : fst[i]);
        t[i] = frame(swapped ? fst[i] : snd[i]);
    }
    const Mat3 links[3] = {a1, a2, a3};
    for (int i = 0; i < 3; ++i) out->r[i] = PairResidual(links[i], s[i], t[i], f);
    out->r[3] = PairResidual(loop, s[3], t[3], f);

    // Correction is affine in its parameters and PairResidual is linear in the matrix, so putting
    // a generator in place of one correction gives an exact derivative, not a difference quotient.
    // For k = 2 the left block writes slot 7, which belongs to a[8].
    for (int k = 1; k <= 6; ++k) {
        const Mat3& g = Generator(k);
        const Mat3 d1 = g * in.t1, d2 = g * in.t2, d3 = g * in.t3;
        out->dOwn[k - 1] = PairResidual(d1, s[0], t[0], f);
        out->dOwn[5 + k] = PairResidual(d2, s[1], t[1], f);
        out->dOwn[11 + k] = PairResidual(d3, s[2], t[2], f);
        out->dLoop[k - 1] = PairResidual(a3 * d1 * a2, s[3], t[3], f);
        out->dLoop[5 + k] = PairResidual(a3a1 * d2, s[3], t[3], f);
        out->dLoop[11 + k] = PairResidual(d3 * a1a2, s[3], t[3], f);
    }
    return true;
}

}  // namespace optimize
