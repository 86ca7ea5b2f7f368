// Sharpening of the reduced-size path: the Laplacian of the white-balanced green through the
// sharpening curve, then weighted by brightness into the sharpening signal that the main
// luminance adds.
#pragma once

#include "colour/qlBrightnessGainTable.h"
#include "detail/qlApcCurveStep.h"

class qlcPreAPCProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 47;
    qlcPreAPCProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakePosGainTable();
    int32_t MakeNegGainTable();
    qlcImgData* GetOutData1() const { return Plane(1); }
    const uint16_t* PosGainTable() const { return m_pos.get(); }
    const uint16_t* NegGainTable() const { return m_neg.get(); }
    const qlApcCurveStep& Curve() const { return m_curve; }

private:
    int32_t Laplacian(int32_t first, int32_t last);
    int32_t SharpeningCurve(int32_t first, int32_t last);
    int32_t BrightnessGain(int32_t first, int32_t last);
    int32_t MakeGainTable(qlTable<uint16_t>& table);

    qlApcCurveStep m_curve;
    qlTable<uint16_t> m_pos;
    qlTable<uint16_t> m_neg;
};
