// The gain with which the sharpening stages scale their detail: a base gain by brightness, cut
// where the green gradients are strong for the brightness (edge detector) or the colour
// differences are large (colour detector), raised by a boost where the sensor is dark but
// busy, and multiplied by the false-colour and hue-window boost.
#pragma once

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

using qlcLG_F_DET1Proc = qlEC223KernelStage<qlEC223ExtraStage, kKindLG_F_DET1, 1, 2>;
template <>
int32_t qlcLG_F_DET1Proc::ProcessLines(int32_t first, int32_t last);

using qlcLG_F_DET2Proc = qlEC223KernelStage<qlEC223ExtraStage, kKindLG_F_DET2, 5, 1>;
template <>
int32_t qlcLG_F_DET2Proc::ProcessLines(int32_t first, int32_t last);

using qlcLG_F_DET3Proc = qlEC223MaximumOf<kKindLG_F_DET3, kKindLG_F_DET2>;

class qlcLG_C_DETProc : public qlEC223ExtraStage {
public:
    qlcLG_C_DETProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 1, kKindLG_C_DET)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The detector's gain in 1/32 for the weighted colour differences g and h (after the tables
    // were built by a call).
    int32_t ColourGain(int32_t g, int32_t h) const;

private:
    int32_t BuildTables();
    qlTable<int32_t> m_t1, m_t2, m_t3;
};

class qlcLG_BC_GAINProc : public qlEC223ExtraStage {
public:
    qlcLG_BC_GAINProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 1, kKindLG_BC_GAIN)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The base gain at level index k, once the table is built.
    int32_t BaseGain(int32_t k) const { return m_table ? m_table[k] : 0; }

private:
    void BuildTable();
    qlTable<int16_t> m_table;
};

// The brightness weighting of the edge and the colour detector: v by the level index k = L >> 6,
// falling with k; the colour detector's has one more branch, below 32.
int32_t qlLgLevelWeighted(int32_t v, int32_t k, bool colour);

}  // namespace ec223
