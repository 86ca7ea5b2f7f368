// The anti-alias filter path of the module: the framework's green stages with their kernels
// chosen by this module's develop parameters (and the notch on sixteen times the sample scale),
// and the module's own A-filter, which gives two detail planes from a direction gain computed
// for either sign.
#pragma once

#include "stages/qlcGreenStages.h"

namespace ec223 {

class qlEC223AFilterHokanHorProc : public ::qlcAFilterHokanHorProc {
public:
    using ::qlcAFilterHokanHorProc::qlcAFilterHokanHorProc;

protected:
    int32_t KernelChoice(uint16_t* choice) const override;
};

class qlEC223HpaiNotch : public ::qlcHpaiNotch {
public:
    using ::qlcHpaiNotch::qlcHpaiNotch;

protected:
    // (16 x weight x value) >> 1 with the framework's weights 2 and 1.
    int32_t OutputGain() const override { return 8; }
};

class qlEC223VerLpfForAFilterProc : public ::qlcVerLpfForAFilterProc {
public:
    using ::qlcVerLpfForAFilterProc::qlcVerLpfForAFilterProc;

protected:
    int32_t KernelSetting(int16_t* setting) const override;
};

class qlEC223VerLpfForAFilterProc2 : public ::qlcVerLpfForAFilterProc {
public:
    static constexpr int32_t kKind = 38;
    qlEC223VerLpfForAFilterProc2(const char* name, qlcImgLayout layout, int32_t sampleSize);

protected:
    int32_t KernelSetting(int16_t* setting) const override;
};

// Not the framework's A-filter: two output planes, and the gain computed in floating point for
// either sign in place of a 256-entry table.
class qlEC223FloatGainAFilterProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 33;
    qlEC223FloatGainAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The gain (-32 ... 32) of a direction value at a brightness level for the dead zone t and
    // the ramp width 2^s; levelOff: the value is taken without level attenuation.
    static int32_t Gain(int32_t value, int32_t level, int32_t t, int32_t s, bool levelOff);

    // The ramp of one (t, s) pair, worked out once for a whole line of gains.
    struct Ramp {
        int32_t t;
        double k, h;
    };
    static Ramp RampOf(int32_t t, int32_t s);
    static int32_t Gain(int32_t value, int32_t level, const Ramp& ramp, bool levelOff);
};

}  // namespace ec223
