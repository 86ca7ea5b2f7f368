// Horizontal aperture correction: the horizontal detail of the mixed luminance in two bands, a
// seven-tap one and a three-tap one of spacing two, each shaped by its sharpening curve.
#pragma once

#include "detail/qlApcCurveStep.h"

class qlcHAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 19;
    qlcHAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    const qlApcCurveStep& Curve(int band) const { return band == 0 ? m_curve0 : m_curve1; }

private:
    int32_t MakeDetail7(int32_t first, int32_t last);
    int32_t MakeDetail3(int32_t first, int32_t last);
    int32_t ApplyCurve0(int32_t first, int32_t last);
    int32_t ApplyCurve1(int32_t first, int32_t last);

    const qlApcParamSet* m_set = nullptr;
    qlApcCurveStep m_curve0;
    qlApcCurveStep m_curve1;
};
