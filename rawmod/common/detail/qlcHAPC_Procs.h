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

protected:
    // What the divisions of the two bands are: 8 and 2 here, other scalings in other generations.
    struct Form {
        int32_t sevenTapDivisor;
        int32_t threeTapDivisor;
    };
    qlcHAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form);
    // The curve steps of the two bands, on planes 0 and 1.
    virtual int32_t ApplyCurve0(int32_t first, int32_t last);
    virtual int32_t ApplyCurve1(int32_t first, int32_t last);
    const qlApcParamSet*& HeldSet() { return m_set; }

private:
    int32_t MakeDetail7(int32_t first, int32_t last);
    int32_t MakeDetail3(int32_t first, int32_t last);

    Form m_form;
    const qlApcParamSet* m_set = nullptr;
    qlApcCurveStep m_curve0;
    qlApcCurveStep m_curve1;
};
