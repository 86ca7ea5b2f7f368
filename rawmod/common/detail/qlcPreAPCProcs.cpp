#include "detail/qlcPreAPCProcs.h"

#include <cstring>

#include "detail/qlDetailGainTable.h"
#include "detail/qlDetailStage.h"
#include "detail/qlcYRAPC2_Procs.h"

namespace {

constexpr int kGreenPlane = 4;
constexpr int kLuminancePlane = 2;
constexpr int32_t kCurveDivisor = 2;

}  // namespace

qlcPreAPCProcs::qlcPreAPCProcs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcPreAPCProcs::MakeGainTable(qlTable<uint16_t>& table)
{
    const qlApcParamSet* set = qlSelectApcParams(m_raw);
    if (!set)
        return QL_RAW_BAD_SETTING;
    qlBrightnessGainRecord record;
    std::memcpy(&record, set->words + QL_APC_FIRST_GAIN, sizeof record);
    return qlMakeDetailGainTable(table, record, m_raw);
}

int32_t qlcPreAPCProcs::MakePosGainTable()
{
    return MakeGainTable(m_pos);
}

int32_t qlcPreAPCProcs::MakeNegGainTable()
{
    return MakeGainTable(m_neg);
}

int32_t qlcPreAPCProcs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    for (auto pass : {&qlcPreAPCProcs::Laplacian, &qlcPreAPCProcs::SharpeningCurve, &qlcPreAPCProcs::BrightnessGain})
        if (const int32_t s = (this->*pass)(first, last))
            return s;
    return 0;
}

int32_t qlcPreAPCProcs::Laplacian(int32_t first, int32_t last)
{
    qlcImgProc* balance = qlLastInputOfKind(*this, kKindPreWB);
    if (!balance)
        return QL_RAW_BAD_SETTING;
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* G[3];
        int32_t* out = GetLineData(l, 0);
        if (!qlThreeLines(*balance, l, kGreenPlane, G) || !out)
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            int64_t v = 2 * int64_t(G[1][x]) - G[0][x] - G[2][x];
            if (x != L && x != R)
                v += 2 * int64_t(G[1][x]) - G[1][x - 1] - G[1][x + 1];
            out[x] = int32_t(v * 8);
        }
    }
    return 0;
}

int32_t qlcPreAPCProcs::SharpeningCurve(int32_t first, int32_t last)
{
    if (const int32_t s = m_curve.Prepare(qlCurveRecordAt(m_raw, QL_DETAIL_CURVE)))
        return s;
    qlcImgProc* level = qlLastInputOfKind(*this, kKindPreY2BC);
    if (!level)
        return QL_RAW_BAD_SETTING;
    return m_curve.Apply(first, last, m_layout.left, m_layout.right, Plane(0), level->Plane(1), kCurveDivisor, m_raw);
}

int32_t qlcPreAPCProcs::BrightnessGain(int32_t first, int32_t last)
{
    if (!m_pos)
        if (const int32_t s = MakePosGainTable())
            return s;
    if (!m_neg)
        if (const int32_t s = MakeNegGainTable())
            return s;
    qlcImgProc* mix = qlLastInputOfKind(*this, kKindRamen2YMix);
    if (!mix)
        return QL_RAW_BAD_SETTING;
    const int32_t p = qlBodyOf(m_raw).exposure;
    if (!qlBrightnessInRange(p))
        return QL_RAW_BAD_SETTING;
    const double f = qlBrightnessUpToTwo(p);
    const int32_t L = m_layout.left, R = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* Y = mix->GetLineData(l, kLuminancePlane);
        const int32_t* P0 = GetLineData(l, 0);
        int32_t* P1 = GetLineData(l, 1);
        if (!Y || !P0 || !P1)
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            const int32_t d = P0[x] / 8;
            const uint16_t* T = d > 0 ? m_pos.get() : m_neg.get();
            const int64_t v = int64_t(d) * T[qlBrightnessIndex(Y, x, L, R, f)];
            P1[x] = int32_t(v < -16384 ? -16384 : v > 16383 ? 16383 : v);
        }
    }
    return 0;
}
