/*
 * Turns a direction signal into two signed gains that weigh detail signals into two output planes,
 * and picks the kernels of the neighbouring filters from develop parameters. Each kernel selector
 * passes through settingOf, which refuses a value its 16-bit type cannot hold before the value is
 * narrowed. qlEC223FloatGainAFilterProc sorts its inputs by kind, works out one ramp for each
 * output plane and then goes through the columns, where the sign of the gain decides which detail
 * signal is used.
 */
#include "qlEC223AntiAlias.h"

#include <cmath>

#include "qlEC223Demosaic.h"
#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace ec223 {

namespace {

// A develop parameter as a kernel setting, or 96 when no kernel could have it.
int32_t settingOf(const qlcImgProc& stage, int32_t element, int32_t lowest, int32_t highest, int32_t* value)
{
    *value = qlDevelopParam(stage, element);
    return *value < lowest || *value > highest ? QL_RAW_BAD_SETTING : 0;
}

// Two gains a column: inlined into the line's loop.
[[gnu::always_inline]] inline int32_t qlRampGain(int32_t value, int32_t level,
                                                const qlEC223FloatGainAFilterProc::Ramp& ramp, bool levelOff)
{
    // Attenuation comes before the ramp, so at higher levels a stronger direction value is needed
    // to leave the dead zone. The factor is 1/2 up to level 16, falls in sixteenths to 1/4 at 32,
    // then more slowly to 1/8 at 64; at level 20 it is 7/16.
    int64_t v = value;
    if (!levelOff) {
        if (level <= 16)
            v = v / 2;
        else if (level <= 32)
            v = v * (8 - ((4 * int64_t(level) - 64) >> 4)) / 16;
        else
            v = v * (4 - ((2 * int64_t(level) - 64) >> 5)) / 16;
    }
    // With t = 10 and s = 4 the ramp has k = 2 and h = 26: a value of 10 gives 0, 18 gives 16, 26
    // and above give 32, and negative values mirror this.
    const int32_t t = ramp.t;
    const double k = ramp.k, h = ramp.h;
    const double dv = double(v);
    if (v >= 0)
        return dv <= t ? 0 : dv >= h ? 32 : qlTrunc(k * (dv - t));
    return dv >= -double(t) ? 0 : dv <= -h ? -32 : qlTrunc(k * (dv + t));
}

}  // namespace

int32_t qlEC223AFilterHokanHorProc::KernelChoice(uint16_t* choice) const
{
    int32_t v = 0;
    if (const int32_t s = settingOf(*this, kAfHokanSelect, 0, UINT16_MAX, &v))
        return s;
    *choice = uint16_t(v);
    return 0;
}

int32_t qlEC223VerLpfForAFilterProc::KernelSetting(int16_t* setting) const
{
    int32_t v = 0;
    if (const int32_t s = settingOf(*this, kVerLpfSelect, INT16_MIN, INT16_MAX, &v))
        return s;
    *setting = int16_t(v);
    return 0;
}

// Its own kind lets the A-filter below tell this low-pass from its other inputs.
qlEC223VerLpfForAFilterProc2::qlEC223VerLpfForAFilterProc2(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : ::qlcVerLpfForAFilterProc(name, layout, sampleSize, kKind, 0, 0)
{
}

int32_t qlEC223VerLpfForAFilterProc2::KernelSetting(int16_t* setting) const
{
    int32_t v = 0;
    if (const int32_t s = settingOf(*this, kVerLpf2Select, INT16_MIN, INT16_MAX, &v))
        return s;
    *setting = int16_t(v);
    return 0;
}

qlEC223FloatGainAFilterProc::qlEC223FloatGainAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2)
{
    m_kind = kKind;
}

// Works out the ramp anew on each call; ProcessLines prepares its two ramps once instead.
int32_t qlEC223FloatGainAFilterProc::Gain(int32_t value, int32_t level, int32_t t, int32_t s, bool levelOff)
{
    return Gain(value, level, RampOf(t, s), levelOff);
}

qlEC223FloatGainAFilterProc::Ramp qlEC223FloatGainAFilterProc::RampOf(int32_t t, int32_t s)
{
    // The ramp's slope as a double: 2^s of any sign stays defined.
    const double k = std::ldexp(32.0, -s);
    // h, where the gain reaches 32, equals t + 2^s. A negative s makes the ramp narrower than one
    // step, so the gain jumps from 0 at t to 32 at t + 1.
    return {t, k, (32.0 + t * k) / k};
}

int32_t qlEC223FloatGainAFilterProc::Gain(int32_t value, int32_t level, const Ramp& ramp, bool levelOff)
{
    return qlRampGain(value, level, ramp, levelOff);
}

int32_t qlEC223FloatGainAFilterProc::ProcessLines(int32_t first, int32_t last)
{
    // Exactly the five inputs of the path, each kind once, in slots 0 to 4.
    qlcImgProc *v2 = nullptr, *f = nullptr, *a = nullptr, *d = nullptr, *hokan = nullptr;
    // The slots may be filled in any order. A kind given twice overwrites its pointer and leaves
    // another one null, which the test after the loop catches.
    for (int slot = 0; slot < 5; ++slot) {
        qlcImgProc* in = Input(slot);
        if (!in)
            return QL_RAW_BAD_SETTING;
        qlcImgProc** to = in->Kind() == qlEC223VerLpfForAFilterProc2::kKind      ? &v2
                          : in->Kind() == 3                                      ? &f
                          : in->Kind() == 32                                     ? &a
                          : in->Kind() == qlEC223ThreePlaneMakeVHDiffProc::kKind ? &d
                          : in->Kind() == qlEC223ChoicePlanesHokanProc::kKind    ? &hokan
                                                                                 : nullptr;
        if (!to)
            return QL_RAW_BAD_SETTING;
        *to = in;
    }
    if (!v2 || !f || !a || !d || !hokan)
        return QL_RAW_BAD_SETTING;
    const bool levelOff = qlDevelopParam(*this, kAfLevelOff) == 1;
    const int32_t t0 = qlDevelopParam(*this, kAfGainThreshold0), s0 = qlDevelopParam(*this, kAfGainShift0);
    const int32_t t1 = qlDevelopParam(*this, kAfGainThreshold1), s1 = qlDevelopParam(*this, kAfGainShift1);
    const Ramp ramp0 = RampOf(t0, s0), ramp1 = RampOf(t1, s1);
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* V2 = v2->GetLineData(l, 0);
        const int32_t* F = f->GetLineData(l, 0);
        const int32_t* A = a->GetLineData(l, 0);
        const int32_t* D = d->GetLineData(l, 0);
        const int32_t* P4 = hokan->GetLineData(l, 4);
        int32_t* out0 = GetLineData(l, 0);
        int32_t* out1 = GetLineData(l, 1);
        if (!V2 || !F || !A || !D || !P4 || !out0 || !out1)
            return QL_RAW_MISSING;
        // The input and output lines must extend two columns past w.R.
        for (int32_t x = w.L; x <= w.R + 2; ++x) {
            const int32_t v = -D[x], level = P4[x] >> 8;
            // V2 is raised by 4 and A by 8 to match F. With F = 800, V2 = 210 and A = 95, smooth
            // is 40 and sharp is -40; a gain of 16 gives 20, a gain of -16 gives -20. The gain's
            // sign selects the signal and does not invert it.
            const int64_t smooth = 4 * int64_t(V2[x]) - F[x], sharp = 8 * int64_t(A[x]) - F[x];
            const auto detail = [&](int32_t g) { return int32_t(g > 0 ? g * smooth / 32 : -int64_t(g) * sharp / 32); };
            // The two planes differ just in dead zone and ramp width.
            out0[x] = detail(qlRampGain(v, level, ramp0, levelOff));
            out1[x] = detail(qlRampGain(v, level, ramp1, levelOff));
        }
    }
    return 0;
}

}  // namespace ec223
