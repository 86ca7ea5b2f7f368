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

protected:
    // Where the vertical detail comes from and how the seven-line form is divided: plane 1 of
    // the luminance mix, by 4, here; other generations read another stage's plane.
    struct Form {
        int32_t sourceKind;
        int sourcePlane;
        int32_t sevenTapDivisor;
    };
    qlcVAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form);
    // A step between the detail and the curve (none here).
    virtual int32_t ShapeDetail(int32_t, int32_t) { return 0; }
    virtual int32_t ApplyCurve(int32_t first, int32_t last);
    const qlApcParamSet*& HeldSet() { return m_set; }

private:
    int32_t MakeDetail(int32_t first, int32_t last);

    Form m_form;
    const qlApcParamSet* m_set = nullptr;
    qlApcCurveStep m_curve;
};
