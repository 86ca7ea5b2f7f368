#include "detail/qlcPreY2BC_BcGainProcs.h"

#include "detail/qlDetailStage.h"

namespace {

constexpr int kGreenPlane = 4;

}  // namespace

qlcPreY2BC_BcGainProcs::qlcPreY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcPreY2BC_BcGainProcs::MakeGainTable(int16_t* table, const qlBrightnessGainCurve& record) const
{
    return qlMakeBrightnessGainTable(table, record, m_raw);
}

const qlApcParamSet* qlcPreY2BC_BcGainProcs::SelectSet() const
{
    return qlSelectApcParams(m_raw);
}

int32_t qlcPreY2BC_BcGainProcs::HoldGainTable()
{
    if (!m_set)
        m_set = SelectSet();
    if (!m_set)
        return QL_RAW_BAD_SETTING;
    if (!m_table) {
        if (!qlAllocTable(m_table, QL_BRIGHTNESS_CURVE_ENTRIES))
            return QL_RAW_NO_MEMORY;
        // Without the develop's amount the table keeps the record's default one.
        MakeGainTable(m_table.get(), qlBrightnessGainCurveOf(*m_set, qlSwitchesOf(m_raw).brightnessCurveInPairs));
    }
    return 0;
}

int32_t qlcPreY2BC_BcGainProcs::ProcessLines(int32_t first, int32_t last)
{
    if (const int32_t s = HoldGainTable())
        return s;
    qlcImgProc* balance = qlLastInputOfKind(*this, kKindPreWB);
    if (!balance || !qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* G = balance->GetLineData(l, kGreenPlane);
        int32_t* out = GetLineData(l, 1);
        if (!G || !out)
            return QL_RAW_MISSING;
        // The white balance limits green to 16383, so only the first 256 entries are read; a
        // green below zero (a negative gain) takes the first.
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x)
            out[x] = int32_t(m_table[size_t(qlClamp(G[x] >> 6, 0, QL_BRIGHTNESS_CURVE_ENTRIES - 1))]) * 8;
    }
    return 0;
}
