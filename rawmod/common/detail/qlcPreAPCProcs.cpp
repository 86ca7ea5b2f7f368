/*
 * Makes the sharpening signal in three passes over the same lines, each depending on the one
 * before: Laplacian, curve, brightness weighting. Every pass finds its own input stage or tables,
 * and the first nonzero status ends the run. The two gain tables are built when the weighting
 * first needs them and then kept for later calls.
 */
#include "detail/qlcPreAPCProcs.h"

#include <cstring>

#include "detail/qlDetailGainTable.h"
#include "detail/qlDetailStage.h"
#include "detail/qlLuminanceDetail.h"
#include "detail/qlcYRAPC2_Procs.h"

namespace {

// The white balance stage writes R, R - G, B - G, B and G to planes 0 to 4, in that order.
constexpr int kGreenPlane = 4;
constexpr int kLuminancePlane = 2;
constexpr int32_t kCurveDivisor = 2;
constexpr int32_t kLaplacianScale = 8;
constexpr int32_t kDetailDivisor = 8;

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
    // The record lies among the set's plain words; copying it out avoids reading them through a
    // pointer of another type.
    std::memcpy(&record, set->words + QL_APC_FIRST_GAIN, sizeof record);
    return qlMakeDetailGainTable(table, record, m_raw);
}

int32_t qlcPreAPCProcs::MakePosGainTable()
{
    return MakeGainTable(m_pos);
}

// Uses the same record and routine as the positive table.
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
    return qlLaplacianInto(*this, *balance, kGreenPlane, first, last, kLaplacianScale);
}

int32_t qlcPreAPCProcs::SharpeningCurve(int32_t first, int32_t last)
{
    if (const int32_t s = m_curve.Prepare(qlCurveRecordAt(m_raw, QL_DETAIL_CURVE), m_raw))
        return s;
    qlcImgProc* level = qlLastInputOfKind(*this, kKindPreY2BC);
    if (!level)
        return QL_RAW_BAD_SETTING;
    // The level is plane 1 of the brightness gain stage, the plane its ProcessLines fills.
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
    // The limit is applied to the 64-bit value before it is narrowed, so a large result ends at
    // the limit instead of wrapping: 20000 becomes 16383.
    const auto clamp = [](int64_t v) { return int32_t(v < -16384 ? -16384 : v > 16383 ? 16383 : v); };
    return qlBrightnessWeightedDetail(*this, m_raw, first, last, kLuminancePlane, m_pos.get(), m_neg.get(),
                                      kDetailDivisor, clamp);
}
