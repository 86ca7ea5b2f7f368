// Band aperture correction: a band of the notch-filtered sensor signal, the difference between a
// light low-pass and a blend of two stronger ones, shaped by its sharpening curve.
#pragma once

#include <vector>

#include "detail/qlApcCurveStep.h"

class qlcRAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 20;
    qlcRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    const qlApcCurveStep& Curve() const { return m_curve; }

    // A filter's sum times mul, divided by div (toward zero).
    struct Scaling {
        int32_t mul, div;
    };
    // The scalings of the three vertical filters: the narrow low-pass of plane 0, the wide one of
    // plane 1 by its mode (0, 1, 2) and the centre line of plane 2 (a factor only).
    struct Form {
        Scaling narrow;
        Scaling wide[3];
        int32_t centre;
    };

protected:
    qlcRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize, Form form);
    virtual int32_t ApplyCurve(int32_t first, int32_t last);
    const qlApcParamSet*& HeldSet() { return m_set; }

private:
    int32_t LowPassNarrow(int32_t first, int32_t last);
    int32_t SmoothRow0(int32_t first, int32_t last);
    int32_t LowPassWide(int32_t first, int32_t last);
    int32_t SmoothRow1(int32_t first, int32_t last);
    int32_t LowPassBase(int32_t first, int32_t last);
    int32_t BlendDetail(int32_t first, int32_t last);
    // The horizontal smoothing of a plane in place, every output from the values before it.
    int32_t SmoothRow(int32_t first, int32_t last, int plane, int modeWord);
    // The seven notch lines around line l; false when one is missing.
    bool NotchLines(int32_t l, const int32_t* n[7]) const;

    Form m_form;
    const qlApcParamSet* m_set = nullptr;
    qlApcCurveStep m_curve;
    std::vector<int32_t> m_before;
};
