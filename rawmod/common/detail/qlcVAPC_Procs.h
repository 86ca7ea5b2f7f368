// Vertical aperture correction: the vertical detail of the mixed luminance, of the type the
// sharpening parameter set names, shaped by its sharpening curve.
#pragma once

#include "detail/qlApcCurveStep.h"

class qlcVAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 23;
    qlcVAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    const qlApcCurveStep& Curve() const { return m_curve; }

private:
    int32_t MakeDetail(int32_t first, int32_t last);
    int32_t ApplyCurve(int32_t first, int32_t last);

    const qlApcParamSet* m_set = nullptr;
    qlApcCurveStep m_curve;
};
