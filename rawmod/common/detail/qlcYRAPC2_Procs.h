// Second stage of the luminance detail chain: the Laplacian of the low-passed luminance through
// the sharpening curve, weighted by brightness, and its excess over the main sharpening.
#pragma once

#include "colour/qlBrightnessGainTable.h"
#include "detail/qlApcCurveStep.h"

class qlcYRAPC2_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 40;
    qlcYRAPC2_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeNegGainTable();
    int32_t MakePosGainTable();

    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    const uint16_t* PosGainTable() const { return m_pos.get(); }
    const uint16_t* NegGainTable() const { return m_neg.get(); }
    const qlApcCurveStep& Curve() const { return m_curve; }

private:
    int32_t Laplacian(int32_t first, int32_t last);
    int32_t SharpeningCurve(int32_t first, int32_t last);
    int32_t BrightnessGain(int32_t first, int32_t last);
    int32_t Excess(int32_t first, int32_t last);

    qlApcCurveStep m_curve;
    qlTable<uint16_t> m_pos;
    qlTable<uint16_t> m_neg;
};

// The module table's records of the chain, by byte offset.
enum : int {
    QL_DETAIL_EXCESS_GAIN = 3020,
    QL_DETAIL_MAIN_GAIN = 3022,
    QL_DETAIL_KNEE = 3024,      // x1, y1, x2, y2
    QL_DETAIL_CURVE = 3032,     // qlApcGainCurve
    QL_DETAIL_GAIN_RECORD = 3048  // qlBrightnessGainRecord
};
