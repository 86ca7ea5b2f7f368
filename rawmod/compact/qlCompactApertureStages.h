// The sharpening front end of the later compact generation, as the reference stages with this
// generation's scalings: the horizontal details divided by 16 and 4, the vertical detail of the
// notch-filtered plane divided by 8 and smoothed horizontally, the band detail's filters passing
// a flat signal at four times its level, each shaped by a 16-bit curve; and the brightness gain
// that keeps the sign of its detail and uses its table's gain as it stands.
#pragma once

#include "detail/qlcHAPC_Procs.h"
#include "detail/qlcRAPC_Procs.h"
#include "detail/qlcVAPC_Procs.h"
#include "detail/qlcY2BC_BcGainProcs.h"
#include "qlApcGainCurve16.h"

class qlcHAPC_ProcsCompact : public qlcHAPC_Procs {
public:
    qlcHAPC_ProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize);
    const qlApcCurveStep16& Curve16(int band) const { return band == 0 ? m_curve0 : m_curve1; }

protected:
    int32_t ApplyCurve0(int32_t first, int32_t last) override;
    int32_t ApplyCurve1(int32_t first, int32_t last) override;

private:
    qlApcCurveStep16 m_curve0;
    qlApcCurveStep16 m_curve1;
};

class qlcVAPC_ProcsCompact : public qlcVAPC_Procs {
public:
    qlcVAPC_ProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize);
    const qlApcCurveStep16& Curve16() const { return m_curve; }

protected:
    // (p[x-1] + 2 p[x] + p[x+1]) / 2 over columns F + 2 ... R' from the line as it was; 1 when
    // the set's smoothing word (+8) is not 6.
    int32_t ShapeDetail(int32_t first, int32_t last) override;
    int32_t ApplyCurve(int32_t first, int32_t last) override;

private:
    qlApcCurveStep16 m_curve;
};

class qlcRAPC_ProcsCompact : public qlcRAPC_Procs {
public:
    qlcRAPC_ProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize);
    const qlApcCurveStep16& Curve16() const { return m_curve; }

protected:
    int32_t ApplyCurve(int32_t first, int32_t last) override;

private:
    qlApcCurveStep16 m_curve;
};

// The table is the reference's (qlMakeBrightnessGainTable with the develop's second amount, the
// curve as the module's codec lists it); its lookup keeps the brightness index inside the table.
class qlcY2BC_BcGainProcsCompact : public qlcY2BC_BcGainProcs {
public:
    qlcY2BC_BcGainProcsCompact(const char* name, qlcImgLayout layout, int32_t sampleSize);
};
