// A-filter aperture correction: the A-filter stage's detail signal shaped by its sharpening curve.
#pragma once

#include "detail/qlApcCurveStep.h"

class qlcAAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 21;
    qlcAAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    const qlApcCurveStep& Curve() const { return m_curve; }

private:
    int32_t CopyAndCurve(int32_t first, int32_t last);

    const qlApcParamSet* m_set = nullptr;
    qlApcCurveStep m_curve;
};
